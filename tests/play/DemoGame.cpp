/*
 * Runs the demo game inside a test and plays it through its screen. The constructor builds the
 * content into a temporary folder and creates the app on a manual clock; Start then opens the
 * first scene and waits for the scripts, and has to come before the play helpers. Those helpers
 * find objects by name, turn their rects into screen points, send presses there and step frames
 * until the game reaches the wanted state. Failures come back as a text, false, null or an empty
 * result, so the calling test decides what to assert.
 */
#include "DemoGame.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

#include "apps/content/ContentBuild.h"
#include "apps/content/ScriptPack.h"
#include "apps/player/PlayerTypes.h"
#include "game/core/sim/PlayModel.h"
#include "game/core/sim/Solver.h"
#include "script/LuaManager.h"
#include "sound/SoundManager.h"
#include "stage/audio/AudioSystem.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/prefs/Prefs.h"
#include "stage/random/Random.h"
#include "stage/render/RenderSystem.h"
#include "stage/scene/ObjectFile.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/EventSystem.h"
#include "stage/ui/RectTransformUtility.h"
#include "stage/ui/Text.h"
#include "tests/support/Files.h"
#include "update/updater/Updater.h"

namespace fs = std::filesystem;
using Game::Korrow::Block;
using Game::Korrow::LevelManager;

namespace PlayTest {
namespace {

const fs::path kContent = fs::path(KORROW_SOURCE_DIR) / "content";

// Null as long as the scripts have not started; Start waits for it and Lua checks it.
Stage::Lua::State* GameLua() { return scriptExt::LuaManager::Instance().luaVm(); }

}  // namespace

// paths_ is made from dir_, so dir_ has to be constructed first. A constructor cannot return an
// error, so the first failure is kept in error_ for Start to report; scripts are packed only if
// the content was built.
DemoGame::DemoGame() : paths_(Stage::Paths::UnderRoot(dir_.path())) {
  Stage::Paths::SetCurrent(paths_);
  paths_.CreateWritableFolders();
  // The preferences are shared by the whole process, so a store left open by an earlier game must
  // not carry over into this one.
  Stage::Prefs::CloseShared();
  if (auto built = Content::BuildContent({kContent, paths_.contentDir, {}}); !built.error.empty())
    error_ = "the content did not build: " + built.error;
  else if (auto packed =
               Content::PackScripts({.source = kContent / "scripts", .out = paths_.contentDir, .progress = {}});
           !packed.error.empty())
    error_ = "the scripts did not pack: " + packed.error;
  // Has to precede the loading of scenes, whose files name their component types as text.
  Player::RegisterPlayerTypes();
  // The deals of a run, the same every time.
  Stage::Random::Seed(1);
  // Loads handed to other threads arrive in the next frame, however busy the machine is.
  app_ = std::make_unique<Stage::App>(Stage::AppOptions{.manualClock = true, .waitForDueWork = true});
  app_->Module<Stage::RenderSystem>().UseNullBackend({});
  (void)app_->Module<Stage::Input>();
  (void)app_->Module<Stage::EventSystem>();
}

DemoGame::~DemoGame() {
  // The app goes first, while its objects can still reach the preferences they may use on their
  // way out.
  app_.reset();
  Stage::Prefs::CloseShared();
}

std::string DemoGame::Start() {
  if (!error_.empty()) return error_;
  const fs::path boot = paths_.contentDir / "Boot.scene.json";
  auto opened = app_->scenes().LoadScene("Boot", boot.string(), Stage::SceneFileSource(boot.string()));
  // A frame of zero length lets the load finish, so that its error can be read, without moving
  // game time. The app's Step takes seconds, while the Step of this class takes a number of
  // frames.
  app_->Step(0);
  if (!opened->error.empty()) return "the first scene did not open: " + opened->error;
  // Both are needed: the manager object can be in the scene before the Lua state exists.
  if (!RunUntil([] { return Stage::SceneObject::Find("GameManager") && GameLua(); }))
    return "the scripts did not start";
  Step(2);
  return {};
}

std::string DemoGame::Screenshot(const std::filesystem::path& file) {
  return app_->Module<Stage::RenderSystem>().SaveScreenshot(file);
}

LevelManager* DemoGame::manager() { return LevelManager::Instance(); }

// Returns an empty string on success and the error text otherwise.
std::string DemoGame::Lua(std::string_view code) {
  Stage::Lua::State* lua = GameLua();
  if (!lua) return "no Lua state";
  return lua->Run(code) ? std::string() : lua->lastError();
}

// Passes the value through a global as text, so any type can be read: the expression 1 + 1 gives
// "2" and an unset name gives "nil". An error text is returned in place of the value.
std::string DemoGame::LuaValue(std::string_view expression) {
  if (auto error = Lua("_test_value = tostring(" + std::string(expression) + ")"); !error.empty()) return error;
  return GameLua()->GetGlobal<std::string>("_test_value").value_or("?");
}

void DemoGame::Step(int frames) {
  for (int i = 0; i < frames; ++i) app_->Step(kFrame);
}

// The condition is tested before each frame, so one that already holds costs no frame, and again
// after the last, so a limit of 3 allows three frames and up to four tests. It can be called twice
// in the same state and should have no side effects.
bool DemoGame::RunUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit && !done(); ++i) {
    app_->Step(kFrame);
    // Gives loader threads a chance to run between frames.
    std::this_thread::yield();
  }
  return done();
}

// Press and release lie in different frames, so the game sees the pointer down in one and up in
// the next. The point is not checked here.
void DemoGame::TapAt(Stage::Vector2 point) {
  input().Press(point.x, point.y);
  Step();
  input().Release(point.x, point.y);
  Step();
}

namespace {

// The camera that draws the object's canvas; null for overlays.
const Stage::Camera* CameraOf(const Stage::SceneObject& object) {
  if (auto* canvas = object.GetComponentInParent<Stage::Canvas>()) return canvas->rootCanvas().eventCamera();
  return nullptr;
}

// The centre of a rect on screen, as the camera of its root canvas sees it.
Stage::Vector2 CentreOnScreen(const Stage::SceneObject& object) {
  const Stage::RectTransform* rect = object.rectTransform();
  // A negative point stands for "nowhere on screen"; TapButton relies on that.
  if (!rect) return {-1, -1};
  const auto corners = rect->GetWorldCorners();
  // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 50) and (300, 150)
  // give (200, 100).
  const Stage::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
  return Stage::RectTransformUtility::WorldToScreenPoint(CameraOf(object), centre);
}

// Taking the smaller coordinate and the absolute difference keeps the size positive for a mirrored
// object: x values of 300 and 100 give x = 100 and width 200. Only two corners are used, so the
// result fits rects that are not rotated.
Stage::Rect RectOnScreen(const Stage::SceneObject& object) {
  const Stage::RectTransform* rect = object.rectTransform();
  if (!rect) return {};
  const auto corners = rect->GetWorldCorners();
  const Stage::Camera* camera = CameraOf(object);
  const Stage::Vector2 lo = Stage::RectTransformUtility::WorldToScreenPoint(camera, corners[0]);
  const Stage::Vector2 hi = Stage::RectTransformUtility::WorldToScreenPoint(camera, corners[2]);
  return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)};
}

// An empty path gives the root as Find returns it. A child must be active in the hierarchy, so one
// below a switched-off parent counts as absent too.
const Stage::SceneObject* FindActive(std::string_view root, std::string_view path) {
  const Stage::SceneObject* object = Stage::SceneObject::Find(root);
  if (object && !path.empty()) {
    const Stage::Transform* child = object->transform().Find(path);
    object = child && child->sceneObject().activeInHierarchy() ? &child->sceneObject() : nullptr;
  }
  return object;
}

}  // namespace

Stage::Vector2 DemoGame::ScreenPointOf(std::string_view root, std::string_view path) {
  const Stage::SceneObject* object = FindActive(root, path);
  return object ? CentreOnScreen(*object) : Stage::Vector2{-1, -1};
}

Stage::Rect DemoGame::ScreenRectOf(std::string_view root, std::string_view path) {
  const Stage::SceneObject* object = FindActive(root, path);
  return object ? RectOnScreen(*object) : Stage::Rect{};
}

Stage::Rect DemoGame::ScreenRectOf(const Stage::SceneObject& object) { return RectOnScreen(object); }

bool DemoGame::Showing(std::string_view root) { return Stage::SceneObject::Find(root) != nullptr; }

// True means that the tap was sent, not that the button took it: something lying above it may have
// caught the press.
bool DemoGame::TapButton(std::string_view root, std::string_view path) {
  const Stage::Vector2 point = ScreenPointOf(root, path);
  if (point.x < 0) return false;
  TapAt(point);
  return true;
}

Stage::Vector2 DemoGame::ScreenPointOf(const Block& tile) { return CentreOnScreen(tile.sceneObject()); }

// Waits until the bar is at rest, so the next look at the board does not catch a tile in flight.
void DemoGame::TapTile(const Block& tile) {
  TapAt(ScreenPointOf(tile));
  Settle();
}

// The bar is at rest when it is not rearranging and no tile in it has a move left. Without a
// manager or a bar there is nothing to wait for. If the frame limit runs out, the method returns
// all the same.
void DemoGame::Settle() {
  RunUntil([] {
    const LevelManager* m = manager();
    if (!m || !m->clearBar) return true;
    if (m->clearBar->IsRearranging()) return false;
    for (const auto& ref : m->clearBar->CurrentList())
      if (const Block* tile = ref.get(); tile && tile->blockMover.HasMove()) return false;
    return true;
  });
  Step(2);
}

// Searches the deck only, so a tile that has gone to the bar gives null.
Block* DemoGame::Tile(std::int32_t id) {
  if (const LevelManager* m = manager())
    for (const auto& ref : m->DeckBlocks())
      if (Block* tile = ref.get(); tile && tile->ID() == id) return tile;
  return nullptr;
}

// The pointers are plain ones into the live board; they should be fetched again once tiles may
// have been destroyed.
std::vector<Block*> DemoGame::FreeTiles() {
  std::vector<Block*> free;
  if (const LevelManager* m = manager())
    for (const auto& ref : m->DeckBlocks())
      if (Block* tile = ref.get(); tile && tile->IsTopObj() && tile->IsInteractable()) free.push_back(tile);
  return free;
}

// Matches the number shown on the item, not its place in the list, and skips inactive items. A
// missing list or content object ends in null, as the loop then does not run.
const Stage::SceneObject* DemoGame::LevelItem(int n) {
  const Stage::SceneObject* list = Stage::SceneObject::Find("view_level_select");
  const Stage::Transform* content = list ? list->transform().Find("List/Content") : nullptr;
  for (int i = 0; content && i < content->childCount(); ++i) {
    const Stage::Transform& item = content->GetChild(i);
    const Stage::Transform* number = item.Find("Number");
    const auto* label = number ? number->sceneObject().GetComponent<Stage::Text>() : nullptr;
    if (item.sceneObject().activeSelf() && label && label->text == std::to_string(n)) return &item.sceneObject();
  }
  return nullptr;
}

bool DemoGame::WaitForTheBoard() {
  // One free tile is enough to show that the deal has begun; the fixed run after it lets the
  // remaining tiles land.
  if (!RunUntil([] { return Showing("view_play_hud") && !FreeTiles().empty(); })) return false;
  RunFor(2.5);  // the fly-in of up to seven layers
  return true;
}

std::string DemoGame::PlayTheFirstLevel() {
  if (!RunUntil([] { return Showing("view_title"); })) return "no title";
  if (!TapButton("view_title", "Play")) return "no play button on the title";
  return PlayFromTheList(1);
}

std::string DemoGame::PlayFromTheList(int n) {
  if (!RunUntil([n] { return Showing("view_level_select") && LevelItem(n); })) return "no level select";
  RunFor(0.5);
  // Looked up again after the pause, since the list may have changed its items in the meantime.
  const Stage::SceneObject* item = LevelItem(n);
  if (!item || !item->activeInHierarchy()) return "the level is not on the screen";
  TapAt(CentreOnScreen(*item));
  if (!WaitForTheBoard()) return "no board";
  if (Showing("view_level_select") || Showing("view_title")) return "the menus stayed open over the play screen";
  return {};
}

// Rebuilds the present position in the rule model and lets the solver find the taps that win from
// there, so it also works in the middle of a game. The result holds tile ids in tapping order,
// ready for Tile. It is empty when there is no board, the model cannot be built or no win was
// found.
std::vector<std::int32_t> DemoGame::WinningTaps(int level) {
  auto data = Game::Korrow::LevelData::LoadFromJson(
      Testing::ReadFile(kContent / "Assets/Res/3_level" / (std::to_string(level) + ".txt")));
  const LevelManager* m = manager();
  if (!data || !m || !m->clearBar) return {};
  // What the board and the bar hold now, by tile number in file order.
  std::map<std::int32_t, const Block*> live;
  for (const auto& ref : m->DeckBlocks())
    if (const Block* tile = ref.get()) live[tile->ID()] = tile;
  // Keeps the order of the bar, which the map, sorted by id, would lose.
  std::vector<std::int32_t> barIds;
  for (const auto& ref : m->clearBar->CurrentList())
    if (const Block* tile = ref.get()) live[tile->ID()] = tile, barIds.push_back(tile->ID());
  std::vector<std::int32_t> types;
  std::vector<bool> onBoard;
  for (const auto& record : data->b) {
    const auto it = live.find(record.id);
    // A tile gone in a group no longer plays: any type stands for it.
    types.push_back(it == live.end() ? 0 : it->second->type);
    // Both lists run parallel to the records of the file. With records 1, 2 and 3, of which 3 is
    // gone, the third entries become type 0 and false.
    onBoard.push_back(it != live.end() && it->second->IsOnDeck());
  }
  std::string error;
  auto model = Game::Korrow::Sim::PlayModel::Build(*data, types, m->clearBar->ClearCount(), error);
  if (!model) return {};
  std::vector<int> barTiles;
  // The model counts tiles by its own index, so ids are translated on the way in and back again
  // for the result.
  for (const std::int32_t id : barIds) barTiles.push_back(model->TileOfId(id));
  model->SetState(onBoard, barTiles);
  const auto solved = Game::Korrow::Sim::Solve(*model, 2'000'000);
  std::vector<std::int32_t> ids;
  // Any other answer, such as a search that ended without a decision, leaves the list empty.
  if (solved.answer == Game::Korrow::Sim::SolveAnswer::Winnable)
    for (const int tile : solved.taps) ids.push_back(model->TileId(tile));
  return ids;
}

// Plays badly on purpose until the failure view opens. It gives up when the board is missing, no
// tile is free or 64 taps were not enough.
bool DemoGame::FillTheBar() {
  for (int taps = 0; taps < 64; ++taps) {
    if (Showing("view_play_failure")) return true;
    const LevelManager* m = manager();
    if (!m || !m->clearBar) return false;
    // Counts the types in the bar; a type not held reads as 0. With two of type 5 and one of type
    // 7 in the bar, and 5, 7 and 9 free, the tile of type 9 is tapped.
    std::map<std::int32_t, int> inBar;
    for (const auto& ref : m->clearBar->CurrentList())
      if (const Block* tile = ref.get()) ++inBar[tile->type];
    auto free = FreeTiles();
    if (free.empty()) return false;
    // The tile whose type the bar holds least of: no group forms while one of those is free.
    const auto pick = std::min_element(free.begin(), free.end(),
                                       [&](const Block* a, const Block* b) { return inBar[a->type] < inBar[b->type]; });
    TapTile(**pick);
    // Leaves the failure view time to open before the next round looks for it.
    RunFor(0.5);
  }
  return Showing("view_play_failure");
}

}  // namespace PlayTest
