// Emitters on the manual clock: their cycle, births, motion, states, pool, templates and the
// quads both back ends draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "stage/core/Destroy.h"
#include "stage/core/Instantiate.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/effects/ParticleModule.h"
#include "stage/effects/ParticleSystem.h"
#include "stage/render/Camera.h"
#include "stage/render/Png.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/RenderTexture.h"
#include "stage/scene/ObjectFile.h"
#include "stage/time/App.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/Image.h"
#include "stage/ui/UiTypes.h"
#include "tests/support/TempDir.h"

namespace {
// Allocations made while `counting` is on (the frame of an emitter must make none).
std::atomic<bool> counting{false};
// Atomic, like the switch above, because the replaced operators serve the whole program and may
// run on any thread.
std::atomic<long> allocations{0};
}  // namespace

// Replaces the global operator for the whole test program, so allocations inside the engine and
// the standard library are counted too. A size of 0 becomes 1 because malloc(0) may return null,
// while new must return a usable pointer or throw.
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form reports failure by returning null, so it hands on malloc's result as it is.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
// Memory now comes from malloc, so both the plain and the sized delete must give it back with
// free; mixing in the library's own delete would be undefined.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace Stage;

namespace {

constexpr double kFrame = 0.1;

struct ParticleTest : ::testing::Test {
  App app;
  // Built from app, so it must stay declared after it. Tests read the draw list and the pixels of
  // the last frame through this reference.
  NullRenderBackend& screen = app.Module<RenderSystem>().UseNullBackend({.width = 200, .height = 200});
  ParticleTest() {
    RegisterEffectTypes();
    RegisterUiTypes();
  }

  // An emitter that only does what a test sets: no shape, no rate, long lives, not yet playing.
  static ParticleSystem& MakeEmitter(const std::string& name = "Sparks") {
    auto& object = SceneObject::Create(name);
    auto& system = object.AddComponent<ParticleSystem>();
    system.playOnAwake = false;
    system.shape.enabled = false;
    system.emission.rateOverTime = ParticleRange::Constant(0);
    // Far longer than the simulated time of a test, so no particle dies unless the test sets a
    // shorter life. Counts then equal births.
    system.startLifetime = ParticleRange::Constant(100);
    system.startSpeed = ParticleRange::Constant(0);
    system.Stop(ParticleStopBehavior::StopEmittingAndClear);  // it played on waking
    return system;
  }

  // An orthographic camera looking down +z at the origin, 20 pixels a unit on the 200×200 screen.
  static Camera& MakeCamera() {
    auto& object = SceneObject::Create("Camera");
    object.transform().setPosition({0, 0, -10});
    auto& camera = object.AddComponent<Camera>();
    camera.orthographic = true;
    // Half the height of the view: 10 units fill 200 pixels, which gives the 20 pixels a unit.
    camera.orthographicSize = 5;
    return camera;
  }

  // Frames of kFrame, the last one shorter.
  void Run(double seconds) {
    // Run(0.55) makes five steps of 0.1 and one of 0.05. The small margin absorbs rounding left by
    // the repeated subtraction, so Run(0.2) makes two steps and not a third of almost no length.
    for (; seconds > kFrame + 1e-9; seconds -= kFrame) app.Step(kFrame);
    if (seconds > 1e-9) app.Step(seconds);
  }
};

TEST_F(ParticleTest, TheCycleBearsParticlesByRateBurstsAndDelay) {
  // One emitter setup, the seconds to run it, and the state expected then. Emitting and playing
  // differ: an emitter past its cycle bears nothing more but still plays while particles live.
  struct Case {
    const char* name;
    bool loop;
    float duration, delay, rate;
    std::vector<ParticleBurst> bursts;
    double after;
    int count;
    bool emitting;
    bool playing;
  };
  // Times fall between births, so rounding cannot change a count: 0.55 s at 10 a second lies
  // between the fifth and the sixth. With a delay of 0.5, a run of 0.85 leaves 0.35 s of births,
  // so 3. A burst of 30 at 0.25 in a looping cycle of 1 s fires at 0.25, 1.25 and 2.25, so 90 by
  // 2.35. Three cycles of 4, 0.2 s apart, give 12.
  const Case cases[] = {
      {"rate half way", false, 1, 0, 10, {}, 0.55, 5, true, true},
      {"rate ends with the cycle", false, 1, 0, 10, {}, 1.55, 10, false, true},
      {"rate goes on looping", true, 1, 0, 10, {}, 2.55, 25, true, true},
      {"inside the delay", false, 1, 0.5f, 10, {}, 0.45, 0, false, true},
      {"after the delay", false, 1, 0.5f, 10, {}, 0.85, 3, true, true},
      {"burst not yet", false, 1, 0, 0, {{.time = 0.25f, .count = 30}}, 0.2, 0, true, true},
      {"burst once", false, 1, 0, 0, {{.time = 0.25f, .count = 30}}, 1.55, 30, false, true},
      {"burst each loop", true, 1, 0, 0, {{.time = 0.25f, .count = 30}}, 2.35, 90, true, true},
      {"burst cycles",
       false,
       1,
       0,
       0,
       {{.time = 0, .count = 4, .cycles = 3, .repeatInterval = 0.2f}},
       1.05,
       12,
       false,
       true},
      // The cycle ran out with no particle left: the play has ended.
      {"burst never", false, 1, 0, 0, {{.time = 0, .count = 4, .probability = 0}}, 1.05, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem& system = MakeEmitter(c.name);
    system.loop = c.loop;
    system.duration = c.duration;
    system.startDelay = ParticleRange::Constant(c.delay);
    system.emission.rateOverTime = ParticleRange::Constant(c.rate);
    system.emission.bursts = c.bursts;
    system.Play();
    Run(c.after);
    EXPECT_EQ(system.particleCount(), c.count);
    EXPECT_EQ(system.isEmitting(), c.emitting);
    EXPECT_EQ(system.isPlaying(), c.playing);
    // Each case makes its own emitter, so the finished one is dropped before the next.
    Destroy(system.sceneObject());
  }
}

TEST_F(ParticleTest, ACycleThatDoesNotLoopStopsPlayingWithItsLastParticle) {
  ParticleSystem& system = MakeEmitter();
  system.loop = false;
  system.duration = 1;
  // Births come every 0.1 s until 1.0, so at 1.05 those born from 0.7 on still live and keep the
  // system playing. The last dies at 1.45, before the second check at 1.55.
  system.startLifetime = ParticleRange::Constant(0.45f);
  system.emission.rateOverTime = ParticleRange::Constant(10);
  system.Play();
  Run(1.05);
  EXPECT_TRUE(system.isPlaying());
  EXPECT_GT(system.particleCount(), 0);
  Run(0.5);
  EXPECT_EQ(system.particleCount(), 0);
  EXPECT_FALSE(system.isPlaying());
  EXPECT_TRUE(system.isStopped());
  system.Play();  // a new cycle from its start
  // Births at 0.1, 0.2 and 0.3 of the new cycle. Had the old cycle's time been kept, it would
  // already be over and bear none.
  Run(0.35);
  EXPECT_TRUE(system.isPlaying());
  EXPECT_EQ(system.particleCount(), 3);
}

TEST_F(ParticleTest, PauseHoldsEverythingStopLetsParticlesLiveOutOrClearsThem) {
  ParticleSystem& system = MakeEmitter();
  system.loop = true;
  system.startSpeed = ParticleRange::Constant(10);
  system.startLifetime = ParticleRange::Constant(1);
  system.emission.rateOverTime = ParticleRange::Constant(10);
  system.Play();
  Run(0.55);
  ASSERT_EQ(system.particleCount(), 5);
  const Vector3 first = system.particles()[0].position;

  system.Pause();
  // The pause outlasts every life: were ages still running, all five particles would have died by
  // 1.5 s. The unchanged count and position show that age, motion and births are all held.
  Run(1.0);
  EXPECT_TRUE(system.isPaused());
  EXPECT_FALSE(system.isPlaying());
  EXPECT_EQ(system.particleCount(), 5);
  EXPECT_EQ(system.particles()[0].position, first);
  EXPECT_NEAR(system.time(), 0.55f, 1e-4f);

  system.Play();  // goes on where it was
  // The cycle goes from 0.55 to 0.75, adding the births at 0.6 and 0.7 to the five there were. The
  // paused second does not count.
  Run(0.2);
  EXPECT_TRUE(system.isPlaying());
  EXPECT_NEAR(system.time(), 0.75f, 1e-4f);
  EXPECT_EQ(system.particleCount(), 7);

  system.Stop();  // no more births; the living finish their second
  EXPECT_TRUE(system.isStopped());
  EXPECT_FALSE(system.isEmitting());
  // Now 1.25 s of cycle time: the particles born at 0.1 and 0.2 have used up their second, the
  // other five have not.
  Run(0.5);
  EXPECT_GT(system.particleCount(), 0);
  EXPECT_LT(system.particleCount(), 7);
  // At 1.85 s even the particle born at 0.7 is gone, as it died at 1.7.
  Run(0.6);
  EXPECT_EQ(system.particleCount(), 0);

  system.Play();
  Run(0.35);
  ASSERT_EQ(system.particleCount(), 3);
  system.Clear();  // particles go, the cycle goes on
  EXPECT_EQ(system.particleCount(), 0);
  // From 0.35 to 0.55 come the births at 0.4 and 0.5. Clear did not set the cycle's time back, or
  // only the birth at 0.1, and perhaps 0.2, would be due.
  Run(0.2);
  EXPECT_EQ(system.particleCount(), 2);
  system.Stop(ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(system.particleCount(), 0);
  EXPECT_TRUE(system.isStopped());
}

TEST_F(ParticleTest, ParticlesFlyFallAndFollowTheirEmitterOnlyInLocalSpace) {
  ParticleSystem& local = MakeEmitter("Local");
  ParticleSystem& world = MakeEmitter("World");
  world.simulationSpace = ParticleSimulationSpace::World;
  for (ParticleSystem* s : {&local, &world}) {
    s->startSpeed = ParticleRange::Constant(10);  // straight up without a shape
    s->gravityModifier = 1;
    s->transform().setPosition({3, 0, 0});
    s->Play();
    // The rate is 0, so this is the only particle of each emitter and particles()[0] is surely it.
    s->Emit(1);
  }
  Run(0.5);
  // Up at 10 a second less half of g t²; the frame steps land within a quarter unit of it.
  const float rise = 10 * 0.5f - 0.5f * ParticleSystem::kGravity * 0.25f;
  EXPECT_NEAR(local.particles()[0].position.y, rise, 0.3f);
  EXPECT_NEAR(local.particles()[0].position.x, 0, 1e-5f);  // its own space
  EXPECT_NEAR(world.particles()[0].position.y, rise, 0.3f);
  EXPECT_NEAR(world.particles()[0].position.x, 3, 1e-5f);  // the world's

  // Both emitters move after the flight. The local particle has to be drawn at the new x of -2,
  // while the world one stays at 3, where it was born.
  for (ParticleSystem* s : {&local, &world}) s->transform().setPosition({-2, 0, 0});
  Camera& camera = MakeCamera();
  // Draws a new frame with the moved emitters and the new camera, yet is too short to move the
  // particles measurably.
  app.Step(1e-6);
  const DrawList& frame = screen.lastFrame();
  const DrawItem* l = frame.Find("Local");
  const DrawItem* w = frame.Find("World");
  ASSERT_NE(l, nullptr);
  ASSERT_NE(w, nullptr);
  const float localX = camera.WorldToScreenPoint({-2, 0, 0}).x;
  const float worldX = camera.WorldToScreenPoint({3, 0, 0}).x;
  // Corners 0 and 2 lie opposite each other, so their mean is the quad's centre. At 20 pixels a
  // unit around the middle at 100, x = -2 shows at 60 and x = 3 at 160.
  EXPECT_NEAR((l->vertices[0].screen.x + l->vertices[2].screen.x) / 2, localX, 0.01f);
  EXPECT_NEAR((w->vertices[0].screen.x + w->vertices[2].screen.x) / 2, worldX, 0.01f);
}

TEST_F(ParticleTest, ColourAndSizeChangeOverALifeAsTheQuadsShow) {
  MakeCamera();
  ParticleSystem& system = MakeEmitter();
  system.startLifetime = ParticleRange::Constant(2);
  system.startSize = ParticleRange::Constant(2);  // 40 pixels
  system.startColor = {1, 1, 1, 1};
  // Red and opaque at birth, blue and transparent at death. A quarter of the way the blend is 0.75
  // red, 0.25 blue and 0.75 alpha.
  system.colorOverLifetime = {.enabled = true, .color = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}}};
  // Keys are blended in a straight line: a quarter of a life lies halfway between 1 at 0 and 0.5
  // at 0.5, so the factor is 0.75 and the 40 pixels become 30.
  system.sizeOverLifetime = {.enabled = true, .size = {{0, 1}, {0.5f, 0.5f}, {1, 0}}};
  system.Play();
  system.Emit(1);
  Run(0.5);  // a quarter of its life
  const DrawItem* item = screen.lastFrame().Find("Sparks");
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->kind, DrawKind::Quads);
  ASSERT_EQ(item->vertices.size(), 4u);
  const Color c = item->vertices[0].color;
  EXPECT_NEAR(c.r, 0.75f, 1e-3f);
  EXPECT_NEAR(c.b, 0.25f, 1e-3f);
  EXPECT_NEAR(c.a, 0.75f, 1e-3f);
  EXPECT_NEAR(item->vertices[3].screen.x - item->vertices[0].screen.x, 40 * 0.75f, 1e-3f);
  EXPECT_NEAR(item->vertices[1].screen.y - item->vertices[0].screen.y, 40 * 0.75f, 1e-3f);
  // Without the changes: the start values.
  system.colorOverLifetime.enabled = false;
  system.sizeOverLifetime.enabled = false;
  app.Step(1e-6);
  // Looked up again because the earlier pointer belongs to the draw list of the frame before.
  item = screen.lastFrame().Find("Sparks");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->vertices[0].color, Color::white());
  EXPECT_NEAR(item->vertices[3].screen.x - item->vertices[0].screen.x, 40, 1e-3f);
}

TEST_F(ParticleTest, ThePoolHoldsAtMostMaxParticlesAndAFrameAllocatesNothing) {
  ParticleSystem& system = MakeEmitter();
  system.maxParticles = 50;
  system.shape.enabled = true;
  system.startSpeed = ParticleRange{1, 3};
  system.startLifetime = ParticleRange{0.2f, 0.6f};
  system.emission.rateOverTime = ParticleRange::Constant(300);
  // One burst of 80 alone asks for more than the 50 places, so the first frame fills the pool and
  // the surplus births are dropped.
  system.emission.bursts = {{.time = 0, .count = 80, .cycles = 0, .repeatInterval = 0.1f}};
  system.Play();
  // Fills the pool before counting starts, so memory taken once on the first frame is not held
  // against the later ones.
  app.Step(kFrame);
  EXPECT_EQ(system.particleCount(), 50);
  // Births and deaths every frame from now on, all inside the pool.
  int most = 0;
  allocations = 0;
  counting = true;
  // Three seconds against lives of 0.2 to 0.6 s, so the pool's places are reused many times over.
  for (int frame = 0; frame < 30; ++frame) {
    // Calls the emitter directly and not through app.Step, so only its own work is counted and not
    // that of the renderer or other modules.
    system.Simulate(static_cast<float>(kFrame));
    most = std::max(most, system.particleCount());
  }
  // Switched off before the checks, since the test library may allocate while it compares and
  // reports.
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(most, 50);
  EXPECT_GT(system.particleCount(), 0);
}

TEST_F(ParticleTest, TemplatesCarryEveryEmitterValueAndClonesCopyThem) {
  const char* text = R"({"name": "Burst", "components": [{"type": "ParticleSystem", "fields": {
      "duration": 0.5, "loop": false, "playOnAwake": false,
      "startDelay": {"min": 0.1, "max": 0.3}, "startLifetime": {"min": 1, "max": 1},
      "startColor": {"r": 1, "g": 0.8, "b": 0, "a": 1}, "gravityModifier": 2, "simulationSpace": "World",
      "maxParticles": 600,
      "emission": {"enabled": true, "rateOverTime": {"min": 0, "max": 0},
                   "bursts": [{"time": 0, "count": 500}]},
      "shape": {"shapeType": "Circle", "radius": 0.5},
      "colorOverLifetime": {"enabled": true, "color": [{"time": 0, "color": {"r": 1, "g": 1, "b": 1, "a": 1}},
                                                       {"time": 1, "color": {"r": 1, "g": 1, "b": 1, "a": 0}}]},
      "sizeOverLifetime": {"enabled": true, "size": [{"time": 0, "value": 1}, {"time": 1, "value": 0.2}]},
      "sortingOrder": 5}}]})";
  auto read = ReadTemplate(text, "Burst.template.json");
  ASSERT_TRUE(read) << read.error();
  // The object read from text belongs to no scene yet; Add takes it over and returns the reference
  // that Instantiate copies from.
  SceneObject& burst = Scenes().activeScene().Add(std::move(*read));
  const SceneObject& copy = Instantiate(burst);
  // A const reference gives both addresses in the loop's list the same type, which a braced list
  // needs.
  const SceneObject& original = burst;
  for (const SceneObject* object : {&original, &copy}) {
    const auto* s = object->GetComponent<ParticleSystem>();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->duration, 0.5f);
    EXPECT_FALSE(s->loop);
    // For a range the multiplier is its upper end: 0.3 out of 0.1 to 0.3.
    EXPECT_FLOAT_EQ(s->startDelay.multiplier(), 0.3f);
    EXPECT_EQ(s->startColor, (Color{1, 0.8f, 0, 1}));
    EXPECT_EQ(s->simulationSpace, ParticleSimulationSpace::World);
    EXPECT_EQ(s->maxParticles, 600);
    ASSERT_EQ(s->emission.bursts.size(), 1u);
    EXPECT_EQ(s->emission.bursts[0].count, 500);
    EXPECT_EQ(s->shape.shapeType, ParticleShapeType::Circle);
    ASSERT_EQ(s->colorOverLifetime.color.size(), 2u);
    EXPECT_FLOAT_EQ(s->colorOverLifetime.color[1].color.a, 0);
    ASSERT_EQ(s->sizeOverLifetime.size.size(), 2u);
    EXPECT_FLOAT_EQ(s->sizeOverLifetime.size[1].value, 0.2f);
    EXPECT_EQ(s->sortingOrder, 5);
    // playOnAwake is false in the template, so neither the original nor its clone may start on
    // entering the scene.
    EXPECT_FALSE(s->isPlaying());
  }
  // The misspelt key is on purpose. Reading must fail and name it, since a key silently skipped
  // would leave the burst without the count its author wrote.
  auto bad = ReadTemplate(R"({"name": "B", "components": [{"type": "ParticleSystem",
      "fields": {"emission": {"bursts": [{"time": 0, "cuont": 5}]}}}]})",
                          "Bad.template.json");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("cuont"), std::string::npos) << bad.error();
}

TEST_F(ParticleTest, AnEmitterUnderACanvasDrawsWithItsCameraBetweenTheCanvasesAround) {
  Camera& camera = MakeCamera();
  // Makes a canvas at the given order, seen by the shared camera, with one image named after it,
  // so the draw list can be searched for "MidImage" and the like.
  auto make = [&](const char* name, int order) -> Canvas& {
    auto& object = SceneObject::Create(name);
    auto& canvas = object.AddComponent<Canvas>();
    canvas.renderMode = RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = Ref<Camera>(camera);
    canvas.planeDistance = 10;
    canvas.sortingOrder = order;
    auto& image = SceneObject::Create(std::string(name) + "Image", object.transform()).AddComponent<Image>();
    image.rectTransform()->setSizeDelta({50, 50});
    return canvas;
  };
  make("Low", 0);
  Canvas& mid = make("Mid", 100);
  make("High", 200);
  ParticleSystem& system = MakeEmitter();
  system.transform().SetParent(&mid.transform(), false);
  system.Play();
  system.Emit(3);
  app.Step(kFrame);
  const DrawList& frame = screen.lastFrame();
  const int at = frame.IndexOf("Sparks");
  ASSERT_GE(at, 0);
  // Three images and one item for the emitter: its three particles share a single item.
  EXPECT_EQ(frame.items.size(), 4u);  // drawn once, by the canvas's camera only
  EXPECT_GT(at, frame.IndexOf("MidImage"));
  EXPECT_LT(at, frame.IndexOf("HighImage"));
  system.sortingOrder = -1;  // counted from the canvas's order: under its graphics
  app.Step(kFrame);
  // Order -1 under a canvas of 100 puts the emitter below that canvas's image but still far above
  // the canvas of order 0.
  EXPECT_LT(screen.lastFrame().IndexOf("Sparks"), screen.lastFrame().IndexOf("MidImage"));
  EXPECT_GT(screen.lastFrame().IndexOf("Sparks"), screen.lastFrame().IndexOf("LowImage"));
  // Deactivated: gone with its particles.
  system.sceneObject().SetActive(false);
  app.Step(kFrame);
  // IndexOf answers -1 for a name that was not drawn.
  EXPECT_EQ(screen.lastFrame().IndexOf("Sparks"), -1);
  EXPECT_EQ(system.particleCount(), 0);
}

// A camera drawing into a texture draws the particles it sees there and nowhere else; the
// screen's cameras and overlays draw theirs on the screen only.
TEST_F(ParticleTest, ParticlesShowInTheTextureOfTheCameraThatSeesThemAndOnlyThere) {
  enum class Place { World, TextureCanvas, Overlay };
  struct Case {
    const char* name;
    Place place;
    bool inTexture;
  };
  const Case cases[] = {
      {"in the world before the texture's camera", Place::World, true},
      {"under a canvas of the texture's camera", Place::TextureCanvas, true},
      {"under an overlay canvas", Place::Overlay, false},
  };
  const Color magenta{1, 0, 1, 1};
  // An exact match is enough, because neither background has this colour and the particle is drawn
  // opaque in it.
  const auto lit = [&](Color c) { return c == magenta; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen's camera looks at the origin; the texture's, 100 units to the right, sees
    // 10 units across on 50 pixels. A particle before it sits in the texture's middle.
    Camera& onScreen = MakeCamera();
    onScreen.backgroundColor = {0, 0, 0, 1};
    Camera& eye = MakeCamera();
    eye.transform().setPosition({100, 0, -10});
    eye.backgroundColor = {0, 0, 0.5f, 1};
    // 10 units on 50 pixels make 5 pixels a unit. The 2-unit quad in the world case covers about
    // pixels 20 to 30, so (25, 25) is lit and (40, 40) is not.
    eye.targetTexture = std::make_shared<RenderTexture>(50, 50, 0);
    ParticleSystem& system = MakeEmitter();
    system.startColor = magenta;
    // Everything the case creates, to be destroyed at its end. The emitter stands before the
    // canvas added later, so a child goes before its parent and no pointer here outlives its
    // object.
    std::vector<SceneObject*> made{&onScreen.sceneObject(), &eye.sceneObject(), &system.sceneObject()};
    switch (c.place) {
      case Place::World:
        system.startSize = ParticleRange::Constant(2);
        system.transform().setPosition({100, 0, 0});
        break;
      case Place::TextureCanvas:
      case Place::Overlay: {
        auto& object = SceneObject::Create("Canvas");
        made.push_back(&object);
        auto& canvas = object.AddComponent<Canvas>();
        // The overlay case leaves the canvas's render mode as it was created and gives it no
        // camera.
        if (c.place == Place::TextureCanvas) {
          canvas.renderMode = RenderMode::ScreenSpaceCamera;
          canvas.worldCamera = Ref<Camera>(eye);
          canvas.planeDistance = 5;
        }
        app.Step(kFrame);  // the canvas takes its place and size
        system.startSize = ParticleRange::Constant(10);
        system.transform().SetParent(&object.transform(), false);
        // The canvas's middle; for the overlay that is (100, 100), so 75 pixels down and left
        // brings it where the texture's middle would be if the overlay drew there.
        system.transform().setLocalPosition(c.place == Place::Overlay ? Vector3{-75, -75, 0} : Vector3{});
        break;
      }
    }
    system.Play();
    system.Emit(1);
    app.Step(kFrame);
    const RgbaImage shot = screen.Capture();
    EXPECT_EQ(lit(eye.targetTexture->GetPixel(25, 25)), c.inTexture);
    // The opposite of the texture check: the overlay's particle must be here, and the other two
    // must not leak onto the screen. The screen's camera sees x from -5 to 5 only, far from the
    // particle at 100.
    EXPECT_EQ(lit(shot.ColorAt(25, 25)), !c.inTexture) << "where the texture's camera would put it on the screen";
    if (c.inTexture) {
      EXPECT_FALSE(lit(eye.targetTexture->GetPixel(40, 40))) << "a quad of its size, not the whole texture";
      const Testing::TempDir dir;
      ASSERT_EQ(WritePng(ToRgbaImage(*eye.targetTexture), dir / "texture.png"), "");
      // Keeps a copy of each picture in the folder this variable names, with the case's number in
      // the file name. A copy that fails to be written does not fail the test.
      if (const char* keep = std::getenv("KORROW_KEEP_SHOTS"))
        (void)WritePng(ToRgbaImage(*eye.targetTexture),
                       std::filesystem::path(keep) /
                           ("particles-in-texture-" + std::to_string(static_cast<int>(c.place)) + ".png"));
    }
    // Removed at once and not at a later frame, so the next case does not draw with this one's
    // cameras and particles.
    for (SceneObject* object : made) DestroyImmediate(*object);
  }
}

TEST_F(ParticleTest, AFrameOfAFiveHundredParticleBurstShowsOnTheNullBackEnd) {
  // The camera still sees 10 units of height, so a unit is now 40 pixels.
  screen.SetScreen({.width = 400, .height = 400});
  Camera& camera = MakeCamera();
  camera.backgroundColor = {0.05f, 0.05f, 0.15f, 1};
  ParticleSystem& system = MakeEmitter("Burst");
  system.shape = {.enabled = true, .shapeType = ParticleShapeType::Circle, .radius = 0.2f};
  // In 0.25 s these speeds carry particles 0.5 to 1.5 units, before gravity and the starting
  // radius of 0.2. That spreads them roughly 20 to 68 pixels from the centre.
  system.startSpeed = ParticleRange{2, 6};
  system.startSize = ParticleRange{0.1f, 0.3f};
  system.startLifetime = ParticleRange{1, 2};
  system.startColor = {1, 0.85f, 0.2f, 1};
  system.gravityModifier = 0.3f;
  system.loop = false;
  system.duration = 1;
  system.emission.bursts = {{.time = 0, .count = 500}};
  system.colorOverLifetime = {.enabled = true, .color = {{0, {1, 1, 1, 1}}, {1, {1, 0.3f, 0.1f, 0}}}};
  system.Play();
  // Shorter than the shortest life of 1 s, so all 500 are still there. At most a quarter of a life
  // has passed, so the fading alpha is still at least 0.75.
  Run(0.25);
  ASSERT_EQ(system.particleCount(), 500);
  const Testing::TempDir dir;
  const auto path = dir / "burst.png";
  // The picture goes through a PNG and is read back, so the checks below cover saving as well as
  // drawing.
  ASSERT_EQ(app.Module<RenderSystem>().SaveScreenshot(path), "");
  RgbaImage image;
  ASSERT_EQ(ReadPng(path, image), "");
  // The particles spread around the centre in a ring, warm against the dark ground.
  int warm = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Color c = image.ColorAt(x, y);
      // Bright red that clearly exceeds blue. The background, with red 0.05 and blue 0.15, fails
      // both conditions.
      if (c.r > 0.5f && c.r > c.b + 0.2f) ++warm;
    }
  EXPECT_GT(warm, 2000);
  // Far outside the burst, so it must still show the background; otherwise a picture filled with
  // warm colour would pass.
  const Color corner = image.ColorAt(2, 2);
  EXPECT_LT(corner.r, 0.1f);
  // Each quarter of the ring holds particles.
  for (const auto& [x, y] : {std::pair{250, 200}, std::pair{150, 200}, std::pair{200, 250}, std::pair{200, 150}}) {
    // Each sample is a square of 41 by 41 pixels centred 50 pixels from the middle, so it spans
    // distances of 30 to 70 along its axis, where the flying particles are. A burst going to one
    // side only would leave a square dark.
    int lit = 0;
    for (int dy = -20; dy <= 20; ++dy)
      for (int dx = -20; dx <= 20; ++dx)
        if (image.ColorAt(x + dx, y + dy).r > 0.5f) ++lit;
    EXPECT_GT(lit, 50) << x << "," << y;
  }
  if (std::getenv("KORROW_KEEP_TEST_FILES")) std::printf("burst frame: %s\n", path.c_str());
}

}  // namespace
