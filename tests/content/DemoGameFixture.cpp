/*
 * Runs the demo game inside the test process and plays it one frame at a time. The content is
 * built once into a folder the suite shares, while saves and prefs go to a folder of the test's
 * own that outlives a restart. Start sets the paths, makes the app, loads the boot scene and steps
 * until Lua reports the title open. From there a test finds a rect with Widget, turns it into a
 * screen point and presses there through the app's input, which is followed by a frame so the game
 * can react.
 */
#include "tests/content/DemoGameFixture.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "apps/content/ContentBuild.h"
#include "apps/content/ScriptPack.h"
#include "apps/player/PlayerTypes.h"
#include "script/LuaManager.h"
#include "sound/SoundManager.h"
#include "stage/audio/AudioSystem.h"
#include "stage/core/SceneObject.h"
#include "stage/prefs/Prefs.h"
#include "stage/render/RenderSystem.h"
#include "stage/scene/ObjectFile.h"
#include "stage/ui/RectTransformUtility.h"
#include "ui/views/UIManager.h"
#include "update/updater/Updater.h"

namespace ContentTest {

namespace fs = std::filesystem;

namespace {

// Thirty calls of Frame make one second of game time, however long they really take.
constexpr double kFrameSeconds = 1.0 / 30;

// A failed ASSERT leaves Build at once, so the scripts are not packed after a content build that
// reported an error.
void Build(const fs::path& source, const fs::path& out) {
  const auto built = Content::BuildContent({source, out, {}});
  ASSERT_EQ(built.error, "");
  const auto packed = Content::PackScripts({.source = source / "scripts", .out = out, .progress = {}});
  ASSERT_EQ(packed.error, "");
}

}  // namespace

void DemoGameFixture::SetUpTestSuite() {
  Player::RegisterPlayerTypes();
  shared = std::make_unique<Testing::TempDir>();
  builtContent = shared->path() / "content";
  Build(fs::path(KORROW_SOURCE_DIR) / "content", builtContent);
}

void DemoGameFixture::TearDownTestSuite() { shared.reset(); }

void DemoGameFixture::SetUp() {
  ASSERT_TRUE(fs::exists(builtContent / "main")) << "the suite's content was not built";
  content = builtContent;
}

void DemoGameFixture::TearDown() { Stop(); }

// Call it before Start, which reads `content`, and once per test: the copy has no overwrite
// option, so fs::copy throws on files already there.
void DemoGameFixture::UseChangedContent(const std::function<void(const fs::path& source)>& change) {
  const fs::path source = dir / "changed-source";
  fs::copy(fs::path(KORROW_SOURCE_DIR) / "content", source, fs::copy_options::recursive);
  change(source);
  content = dir / "changed-content";
  Build(source, content);
}

void DemoGameFixture::Start() {
  // The root is the same at each Start of a test, which is how saves survive Restart; only the
  // content folder is replaced by the built one.
  paths = Stage::Paths::UnderRoot(dir.path());
  paths.contentDir = content;
  Stage::Paths::SetCurrent(paths);
  paths.CreateWritableFolders();
  // Shared prefs do not belong to the app object, so they are closed here too, before the new app
  // can use any left open under other paths.
  Stage::Prefs::CloseShared();
  // As the player's fixed clock: work handed to other threads is waited for frame by frame.
  app = std::make_unique<Stage::App>(Stage::AppOptions{.manualClock = true, .waitForDueWork = true});
  app->Module<Stage::RenderSystem>().UseNullBackend({.width = 720, .height = 1280});
  const fs::path boot = content / "Boot.scene.json";
  auto opened = app->scenes().LoadScene("Boot", boot.string(), Stage::SceneFileSource(boot.string()));
  // The load's result is read only after a step; a step of zero seconds gives the load its turn
  // without moving game time.
  app->Step(0);
  ASSERT_EQ(opened->error, "");
  ASSERT_TRUE(RunUntil([this] { return LuaTrue("require('app.menu.title').isOpen()"); }))
      << "the title did not open: " << LuaValue("require('app.menu.title').isOpen()");
}

void DemoGameFixture::Stop() {
  if (!app) return;
  // The app goes first, so the prefs are still open while the scripts' Exit runs.
  app.reset();
  Stage::Prefs::CloseShared();
}

void DemoGameFixture::Restart() {
  Stop();
  Start();
}

void DemoGameFixture::Frame() { app->Step(kFrameSeconds); }

void DemoGameFixture::Frames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

// `done` is asked before each frame and once more at the end, so a condition already true costs no
// frame, but it is called twice and must not change what it tests. The default cap of 3000 frames
// is 100 seconds of game time.
bool DemoGameFixture::RunUntil(const std::function<bool()>& done, int frames) {
  for (int i = 0; i < frames && !done(); ++i) {
    Frame();
    std::this_thread::yield();
  }
  return done();
}

void DemoGameFixture::Lua(std::string_view code) {
  Stage::Lua::State* lua = scriptExt::LuaManager::Instance().luaVm();
  ASSERT_TRUE(lua) << "the game has no Lua state";
  ASSERT_TRUE(lua->Run(code, "test")) << lua->lastError();
}

// Failures come back as text instead of failing the test, so RunUntil can keep polling a module
// that is not ready yet: "(error) ..." is simply not "true". The global `__probe` is overwritten
// by each call.
std::string DemoGameFixture::LuaValue(std::string_view expression) {
  Stage::Lua::State* lua = scriptExt::LuaManager::Instance().luaVm();
  if (!lua) return "(no state)";
  if (!lua->Run("__probe = tostring(" + std::string(expression) + ")", "probe")) return "(error) " + lua->lastError();
  return lua->GetGlobal<std::string>("__probe").value_or("(none)");
}

// The view's name is matched as a prefix among the active children of the layer's root, and the
// search goes on to the next match when `path` is not in the first. An empty path gives the view
// itself. Only the view must be active; the widget found may be hidden.
Stage::RectTransform* DemoGameFixture::Widget(int layer, std::string_view view, std::string_view path) const {
  const auto* manager = Framework::UI::UIManager::Instance();
  if (!manager || layer < 0 || layer >= static_cast<int>(manager->_roots.size())) return nullptr;
  const Stage::Transform* root = manager->_roots[static_cast<std::size_t>(layer)].m_root.get();
  if (!root) return nullptr;
  for (int i = 0; i < root->childCount(); ++i) {
    const Stage::Transform& shown = root->GetChild(i);
    if (!shown.sceneObject().activeInHierarchy() || !shown.sceneObject().name().starts_with(view)) continue;
    const Stage::Transform* found = path.empty() ? &shown : shown.Find(path);
    if (found) return found->sceneObject().rectTransform();
  }
  return nullptr;
}

Stage::Vector2 DemoGameFixture::ScreenPoint(const Stage::RectTransform& rect, Stage::Vector2 where) const {
  // The corners go bottom-left, top-left, top-right, bottom-right.
  const auto corners = rect.GetWorldCorners();
  const Stage::Vector3 bottomLeft = corners[0], topRight = corners[2];
  // Each axis is interpolated on its own, which fits a rect that is not rotated: with corners at x
  // 100 and 300, a `where.x` of 0.25 gives 150.
  const Stage::Vector3 world{bottomLeft.x + (topRight.x - bottomLeft.x) * where.x,
                             bottomLeft.y + (topRight.y - bottomLeft.y) * where.y, bottomLeft.z};
  const Stage::Camera* camera = nullptr;
  // The camera is that of the layer root the rect sits under; it stays null when no root holds it.
  if (const auto* manager = Framework::UI::UIManager::Instance())
    for (const auto& root : manager->_roots)
      if (root.m_root && rect.transform().IsChildOf(*root.m_root)) camera = root.m_camera.get();
  return Stage::RectTransformUtility::WorldToScreenPoint(camera, world);
}

// The point is worked out before the press and `rect` is not read again, so the press may close
// the view it belongs to.
void DemoGameFixture::Tap(const Stage::RectTransform& rect, Stage::Vector2 where) {
  const Stage::Vector2 at = ScreenPoint(rect, where);
  auto& input = app->Module<Stage::Input>();
  input.Press(at.x, at.y);
  Frame();
  input.Release(at.x, at.y);
  Frame();
}

void DemoGameFixture::Drag(const Stage::RectTransform& rect, Stage::Vector2 from, Stage::Vector2 to, int steps) {
  auto& input = app->Module<Stage::Input>();
  // Both ends are fixed before the press, so a list that scrolls under the finger does not bend
  // the path. From 0.2 to 0.8 in 6 steps the finger stops at 0.3, 0.4 and so on up to 0.8, 8
  // frames with press and release.
  const Stage::Vector2 start = ScreenPoint(rect, from), end = ScreenPoint(rect, to);
  input.Press(start.x, start.y);
  Frame();
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    input.Move(start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t);
    Frame();
  }
  input.Release(end.x, end.y);
  Frame();
}

void DemoGameFixture::Tap(int layer, std::string_view view, std::string_view path, Stage::Vector2 where) {
  const Stage::RectTransform* rect = Widget(layer, view, path);
  ASSERT_TRUE(rect) << "no " << path << " in an open " << view;
  Tap(*rect, where);
}

}  // namespace ContentTest
