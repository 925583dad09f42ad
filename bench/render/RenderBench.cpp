// The window back end against hand-written SDL on the same machine, software renderer under a
// virtual display: one frame of the game-play scene with 300 tiles beside the same textured
// quads drawn by a plain SDL loop; and an unchanged 200-character label beside one sprite per
// glyph from an atlas prepared ahead.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/levels/PlayScene.h"
#include "bench/support/BenchResults.h"
#include "stage/files/ReadFile.h"
#include "stage/log/Log.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/SdlRenderBackend.h"
#include "tests/support/VirtualDisplay.h"

using namespace Stage;

namespace {

const std::string kLevelPath = std::string(KORROW_SOURCE_DIR) + "/content/Assets/Res/3_level/5.txt";

// A display: the one there is, or a virtual one for the run.
struct Display {
  // Owned here, so a virtual display lives as long as the Display that started it. It stays null
  // when DISPLAY already names one.
  std::unique_ptr<Testing::VirtualDisplay> virtualDisplay;
  std::string error;
  Display() {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none, the same as an unset one.
    if (display && *display) return;
    if (!Testing::VirtualDisplay::Available()) {
      error = "no display and no Xvfb";
      return;
    }
    virtualDisplay = std::make_unique<Testing::VirtualDisplay>();
    if (!virtualDisplay->ok()) error = virtualDisplay->error();
  }
};

// The scene with level 5 (300 tiles) flown in, drawn into a 720 × 1280 software window.
struct Scene {
  Display display;
  Levels::ScratchFolder scratch;
  std::unique_ptr<Levels::PlayScene> scene;
  SdlRenderBackend* backend = nullptr;
  std::shared_ptr<const DrawList> frame;
  std::size_t textured = 0;
  // Must stay the last member. Members are initialised in the order they are declared, so Open,
  // which supplies this one's value, runs once the others exist. Declared earlier, the members
  // below it would be initialised after Open and lose what it had set.
  std::string error;

  Scene() : error(Open()) {}

  // Returns an empty string on success and otherwise the reason, which the benchmarks pass on
  // through WorkDone. It stops at the first failure, so `frame` and `backend` may still be null
  // whenever the error is not empty.
  std::string Open() {
    if (!display.error.empty()) return display.error;
    if (auto built = Levels::BuildPlayContent(Levels::DefaultContentFolder(), scratch.path() / "content");
        !built.empty())
      return built;
    scene = std::make_unique<Levels::PlayScene>(scratch.path() / "content", scratch.path() / "worker");
    if (!scene->error().empty()) return scene->error();
    std::string windowError;
    auto window = SdlWindow::Open({.softwareRenderer = true}, windowError);
    if (!window) return windowError;
    auto& render = scene->app().Module<RenderSystem>();
    render.drawFrames = true;
    // The render system takes ownership and `backend` is a borrowed pointer to the same object,
    // valid while the scene keeps that back end. The cast relies on SetBackend returning the one
    // it was given.
    backend = &static_cast<SdlRenderBackend&>(render.SetBackend(std::make_unique<SdlRenderBackend>(std::move(window))));
    std::string readError;
    const auto text = Files::ReadWholeText(kLevelPath, readError);
    if (!text) return readError;
    auto level = Game::Korrow::LevelData::LoadFromJson(*text);
    if (!level) return level.error();
    auto* manager = scene->manager();
    if (!manager->LoadData(*level, 10, 0)) return "level 5 did not load";
    bool ready = false;
    // The listener is added before LevelStart, so a signal sent from within that call is not
    // missed.
    const auto token = manager->onReady.Add([&] { ready = true; });
    manager->LevelStart();
    // At 1/60 s a step, 2000 steps allow about 33 seconds of game time for the tiles to arrive, so
    // a level that does not get ready ends in an error and not an endless loop.
    for (int i = 0; i < 2000 && !ready; ++i) scene->app().Step(1.0 / 60);
    // The listener refers to the local `ready`, so it has to go before Open returns, on the
    // failing path too.
    manager->onReady.Remove(token);
    if (!ready) return "the tiles did not fly in";
    scene->app().Step(1.0 / 60);
    // A copy, taken from a frame stepped after the tiles were ready. Being shared and const, it
    // gives both frame benchmarks the same unchanging quads.
    frame = std::make_shared<const DrawList>(render.lastFrame());
    for (const auto& item : frame->items)
      if (item.texture) ++textured;
    return {};
  }
};

Scene& Shared() {
  // Made on first use and deliberately not deleted, so the window, its renderer and the display
  // last until the process ends. Both frame benchmarks and both label benchmarks draw through it.
  static Scene* shared = [] {
    Log::SetEchoToStandardError(false);
    return new Scene();
  }();
  return *shared;
}

void BM_Korrow_GamePlayFrame_300Tiles(benchmark::State& state) {
  Scene& s = Shared();
  if (!BenchSupport::WorkDone(state, s.error.empty(), s.error)) return;
  // Presents the captured frame again without stepping the app, so game logic is not in the time.
  for (auto _ : state) s.backend->Present(s.frame);
  state.counters["quads"] = static_cast<double>(s.frame->items.size());
}

// The same quads by hand: each texture uploaded once, one copy a quad into a screen texture,
// shown in the window.
void BM_Reference_SdlLoop_SameQuads(benchmark::State& state) {
  Scene& s = Shared();
  if (!BenchSupport::WorkDone(state, s.error.empty(), s.error)) return;
  SDL_Renderer* renderer = s.backend->window().renderer();
  struct Quad {
    SDL_Texture* texture;
    SDL_Rect src;
    SDL_FRect dst;
    SDL_Color colour;
  };
  std::vector<Quad> quads;
  // Pairs each asset with its SDL texture, so that quads sharing an asset share one upload. The
  // linear search is done while preparing, outside the timed loop. This list owns the SDL
  // textures; the quads borrow them.
  std::vector<std::pair<const Texture2D*, SDL_Texture*>> uploaded;
  for (const auto& item : s.frame->items) {
    if (!item.texture) continue;
    SDL_Texture* texture = nullptr;
    for (auto& [asset, t] : uploaded)
      if (asset == item.texture.get()) texture = t;
    if (!texture) {
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, item.texture->width(),
                                  item.texture->height());
      // The pitch is in bytes, four to a pixel: a texture 256 wide has rows of 1024.
      SDL_UpdateTexture(texture, nullptr, item.texture->pixels().data(), item.texture->width() * 4);
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      uploaded.emplace_back(item.texture.get(), texture);
    }
    const auto tw = static_cast<float>(item.texture->width()), th = static_cast<float>(item.texture->height());
    const auto h = static_cast<float>(s.frame->height);
    // The source is the uv rectangle scaled to pixels: u 0.5 on a 256-wide texture starts at 128.
    // Screen y grows upwards in the frame but downwards in SDL, so the top edge is the height less
    // corner 1's y: 900 in a 1280-high frame becomes 380. Colours go from 0..1 to 0..255,
    // truncated, so 0.5 becomes 127.
    quads.push_back({texture,
                     {static_cast<int>(item.uv.x * tw), static_cast<int>(item.uv.y * th),
                      static_cast<int>(item.uv.width * tw), static_cast<int>(item.uv.height * th)},
                     {item.screen[0].x, h - item.screen[1].y, item.screen[2].x - item.screen[0].x,
                      item.screen[1].y - item.screen[0].y},
                     {static_cast<Uint8>(item.color.r * 255), static_cast<Uint8>(item.color.g * 255),
                      static_cast<Uint8>(item.color.b * 255), static_cast<Uint8>(item.color.a * 255)}});
  }
  SDL_Texture* target =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, s.frame->width, s.frame->height);
  for (auto _ : state) {
    SDL_SetRenderTarget(renderer, target);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    for (const Quad& q : quads) {
      // The tint is state of the texture, not of the copy, and quads may share a texture, so it is
      // set again before each one.
      SDL_SetTextureColorMod(q.texture, q.colour.r, q.colour.g, q.colour.b);
      SDL_SetTextureAlphaMod(q.texture, q.colour.a);
      SDL_RenderCopyF(renderer, q.texture, &q.src, &q.dst);
    }
    // A null target means the window. The finished picture is then copied over the whole of it and
    // shown.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, target, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
  state.counters["quads"] = static_cast<double>(quads.size());
  // The renderer belongs to the shared scene and lives on, so textures made here are freed by
  // hand.
  SDL_DestroyTexture(target);
  for (auto& [asset, t] : uploaded) SDL_DestroyTexture(t);
}

// A 200-character label, the same every frame.
const std::string kLabel = [] {
  // The sentence has 31 characters: six copies give 186, the seventh 217, and the cut to 200 ends
  // the label in the middle of "alike".
  std::string text;
  while (text.size() < 200) text += "Tap three alike to clear them. ";
  return text.substr(0, 200);
}();

std::shared_ptr<DrawList> LabelFrame() {
  auto list = std::make_shared<DrawList>();
  list->width = 720;
  list->height = 1280;
  DrawItem label;
  label.kind = DrawKind::Text;
  // The corners run bottom left, top left, top right, bottom right, with y upwards: a box 680 wide
  // and 500 high. The glyph-sprite benchmark repeats its left and top edges as numbers, so move
  // both together.
  label.screen = {Vector2{20, 400}, Vector2{20, 900}, Vector2{700, 900}, Vector2{700, 400}};
  label.text = kLabel;
  label.fontSize = 28;
  label.alignment = TextAnchor::UpperLeft;
  list->items.push_back(label);
  return list;
}

void BM_Korrow_UnchangedLabel_200Chars(benchmark::State& state) {
  Scene& s = Shared();
  if (!BenchSupport::WorkDone(state, s.error.empty(), s.error)) return;
  auto frame = LabelFrame();
  s.backend->Present(frame);  // the glyphs and the layout are made once
  // The same frame object on each pass, so its text and box do not change between calls.
  for (auto _ : state) s.backend->Present(frame);
}

// The glyphs as sprites of an atlas made ahead, one copy a character, at the same places.
void BM_Reference_GlyphSprites_200Chars(benchmark::State& state) {
  Scene& s = Shared();
  if (!BenchSupport::WorkDone(state, s.error.empty(), s.error)) return;
  SDL_Renderer* renderer = s.backend->window().renderer();
  GlyphCache glyphs;
  TextLayoutCache texts(glyphs);
  auto frame = LabelFrame();
  // Laying out the label fills the fresh glyph cache, so this has to come before the page is read.
  const TextLayout layout = texts.Get(frame->items[0]);
  // Just the first page becomes the atlas, so the label's glyphs must all lie on it. The reference
  // points into `glyphs`, and at() throws if there is no page.
  const GlyphPage& page = glyphs.pages().at(0);
  // White pixels with the coverage as alpha: a coverage of 128 becomes 255, 255, 255, 128, so
  // blending draws the soft edges.
  std::vector<std::uint8_t> rgba(page.coverage.size() * 4, 255);
  for (std::size_t i = 0; i < page.coverage.size(); ++i) rgba[i * 4 + 3] = page.coverage[i];
  SDL_Texture* atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, GlyphPage::kSize,
                                         GlyphPage::kSize);
  SDL_UpdateTexture(atlas, nullptr, rgba.data(), GlyphPage::kSize * 4);
  SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
  SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, 720, 1280);
  // The label's top left corner in SDL's downward coordinates: x 20, and 1280 - 900 = 380 from the
  // top. Glyph positions are added to it.
  const int originX = 20, originTop = 1280 - 900;
  for (auto _ : state) {
    SDL_SetRenderTarget(renderer, target);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const PlacedGlyph& g : layout.glyphs) {
      // Source and target have the same size, so glyphs are copied without scaling.
      const SDL_Rect src{g.u, g.v, g.width, g.height};
      const SDL_Rect dst{originX + g.x, originTop + g.y, g.width, g.height};
      SDL_RenderCopy(renderer, atlas, &src, &dst);
    }
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, target, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
  SDL_DestroyTexture(target);
  SDL_DestroyTexture(atlas);
}

// main looks the results up by these function names, so a renamed benchmark needs its string
// changed there too.
BENCHMARK(BM_Korrow_GamePlayFrame_300Tiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference_SdlLoop_SameQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Korrow_UnchangedLabel_200Chars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference_GlyphSprites_200Chars)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::Results reporter;
  // On failure the program ends with status 1 before a comparison is printed.
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  std::printf("\nThe window back end (software renderer, virtual display) against plain SDL\n");
  reporter.PrintRatio("game-play frame, 300 tiles, vs the same quads", "BM_Korrow_GamePlayFrame_300Tiles",
                      "BM_Reference_SdlLoop_SameQuads", 1, 1.3);
  reporter.PrintRatio("unchanged 200-char label vs glyph sprites", "BM_Korrow_UnchangedLabel_200Chars",
                      "BM_Reference_GlyphSprites_200Chars", 1, 1.2);
  benchmark::Shutdown();
  // The exit status comes from the reporter, once both ratios have been handed to it.
  return reporter.Finish();
}
