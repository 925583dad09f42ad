/*
 * Brings a headless app to a playable game scene: modules and component types first, then the
 * asset service, the tile art and the scene. The two waits go through StepUntil, and the first
 * stage that fails ends the call with its text.
 */
#include "game/core/sim/GamePlayScene.h"

#include <optional>

#include "assets/service/Assets.h"
#include "game/core/manager/GameTypes.h"
#include "game/core/manager/LevelManager.h"
#include "game/core/sim/PlayClock.h"
#include "stage/input/Input.h"
#include "stage/render/RenderSystem.h"
#include "stage/ui/EventSystem.h"
#include "stage/ui/UiTypes.h"

namespace Game::Korrow::Sim {
namespace {

constexpr const char* kGameScene = "Assets/Scenes/Game.scene.json";

// Checks `done` before each frame and once more at the end, so it must bear repeated calls. The
// default limit of 200000 frames at 1/64 s is 3125 s of game time.
template <class F>
bool StepUntil(Stage::App& app, F done, int limit = 200000) {
  for (int i = 0; i < limit && !done(); ++i) app.Step(kSimFrame);
  return done();
}

}  // namespace

std::string OpenGamePlayScene(Stage::App& app) {
  app.Module<Stage::RenderSystem>().UseNullBackend({.width = 1080, .height = 1920});
  (void)app.Module<Stage::Input>();
  (void)app.Module<Stage::EventSystem>();
  Stage::RegisterUiTypes();
  RegisterGameTypes();

  // No value means no answer yet; an empty string means success.
  std::optional<std::string> started;
  hoard::Assets::Initialize([&](const std::string& error) { started = error; });
  if (!StepUntil(app, [&] { return started.has_value(); }) || !started->empty())
    return "the asset service did not start on the content: " + started.value_or("no answer");
  auto basic = hoard::Assets::LoadBundle("basic");
  if (!basic || !basic->error().empty())
    return "the tile art did not load: " + (basic ? basic->error() : std::string("no request"));
  auto scene = hoard::Assets::LoadSceneAsync(kGameScene, false);
  if (!StepUntil(app, [&] { return scene->isDone() && LevelManager::Instance(); }) || !scene->error().empty())
    return std::string("the game-play scene did not load: ") +
           (scene->error().empty() ? "no level manager" : scene->error());
  return {};
}

}  // namespace Game::Korrow::Sim
