// The game player: boots the engine in a window (or headless), opens the first scene and runs
// the game's frames.
#include <iostream>
#include <string_view>
#include <vector>

#include "apps/player/ConsoleLines.h"
#include "apps/player/PlayerOptions.h"
#include "apps/player/PlayerSession.h"
#include "apps/player/PlayerTypes.h"
#include "apps/player/StopSignals.h"
#include "stage/console/Console.h"
#include "stage/log/Log.h"
#include "stage/lua/ApiStubs.h"
#include "stage/paths/Paths.h"
#include "stage/random/Random.h"
#include "stage/scene/ObjectFile.h"
#include "stage/time/App.h"
#include "stage/time/Time.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  Player::PlayerOptions options;
  if (auto error = Player::ParsePlayerOptions(args, options); !error.empty()) {
    std::cerr << "player: " << error << "\n\n" << Player::kPlayerUsage;
    // Exit code 2 stands for a request or setup that cannot be used, 1 for work that failed after
    // that.
    return 2;
  }
  if (options.help) {
    std::cout << Player::kPlayerUsage;
    return 0;
  }
  Stage::Paths paths;
  try {
    paths = Stage::Paths::FromCommandLine(argc, argv);
    // Folders given relative to where the player starts; URLs and later look-ups need them whole.
    for (auto* folder : {&paths.dataDir, &paths.contentDir, &paths.cacheDir, &paths.appDataDir})
      *folder = std::filesystem::absolute(*folder);
    paths.CreateWritableFolders();
    // Published only once the folders are absolute and made, since later code reads the paths
    // through Current.
    Stage::Paths::SetCurrent(paths);
  } catch (const std::exception& e) {
    std::cerr << "player: " << e.what() << '\n';
    return 2;
  }
  // Seeding comes before the registrations, the app and the scene, so random numbers drawn by any
  // of them already follow the given seed.
  if (options.seed) Stage::Random::Seed(*options.seed);
  Player::RegisterPlayerTypes();
  // Writing the stubs needs the registrations above but no app or window, so this request ends the
  // program here.
  if (!options.luaApi.empty()) {
    if (auto error = Stage::Lua::WriteApiStubsFile(options.luaApi); !error.empty()) {
      std::cerr << "player: " << error << '\n';
      return 1;
    }
    std::cout << "wrote the Lua API stubs to " << options.luaApi << '\n';
    return 0;
  }

  // A relative scene path is taken from the content folder, not from the folder the player was
  // started in.
  const std::filesystem::path firstScene = std::filesystem::path(options.firstScene).is_absolute()
                                               ? std::filesystem::path(options.firstScene)
                                               : paths.contentDir / options.firstScene;
  // A replay steps the manual clock by the recorded frame lengths.
  const bool manual = options.fixedClock || !options.replay.empty();
  Stage::App app(Stage::AppOptions{.manualClock = manual, .waitForDueWork = manual});
  Player::PlayerSession session(app, options);
  if (!session.error().empty()) {
    std::cerr << "player: " << session.error() << '\n';
    return 2;
  }
  // A stop asked for by a signal takes effect once the frame has run whole.
  Player::InstallStopSignals();
  // The hook only asks the app to quit; the loops below test that request before each further
  // step.
  app.AddHook(Stage::FramePhase::Render, [&app] {
    if (Player::StopRequested()) app.Quit();
  });
  // The Input hook keeps a reference to this object, so it has to stay alive for as long as the
  // app is stepped.
  Player::ConsoleLines consoleLines(options.consoleLines);
  app.AddHook(Stage::FramePhase::Input, [&app, &consoleLines] { consoleLines.Pump(app.Module<Stage::Console>()); });
  // Two stems take off two extensions: "main.scene.json" gives the scene name "main".
  auto opened = app.scenes().LoadScene(firstScene.stem().stem().string(), firstScene.string(),
                                       Stage::SceneFileSource(firstScene.string()));
  // A step of zero length lets the load run without moving time on; its error is read only
  // afterwards.
  app.Step(0);
  if (!opened->error.empty()) {
    std::cerr << "player: cannot open the first scene: " << opened->error << '\n';
    return 1;
  }
  // Counting starts at 1 because the opening step used up a frame: a limit of 10 allows nine more
  // steps here. A negative limit means none, and the end of the recording stops the loop in either
  // case.
  if (Stage::InputReplay* replay = session.replay()) {
    // The first recorded frame was the opening step above.
    for (std::int64_t i = 1; !replay->done() && (options.frames < 0 || i < options.frames) && !app.quitRequested(); ++i)
      app.Step(replay->nextDelta());
  } else if (options.fixedClock) {
    // A target rate of 0 or below falls back to 30 frames a second. The count starts at 0 here, so
    // a limit of 10 gives ten steps besides the opening one.
    const double interval = 1.0 / (Stage::Time::targetFrameRate() > 0 ? Stage::Time::targetFrameRate() : 30);
    for (std::int64_t i = 0; (options.frames < 0 || i < options.frames) && !app.quitRequested(); ++i)
      app.Step(interval);
  } else {
    app.Run(options.frames);
  }
  if (Player::StopRequested()) Stage::Log::Info("player: stopping on a signal");
  // Reached after a stop by signal too, so the screenshot and recording asked for are still
  // written.
  if (auto error = session.Finish(); !error.empty()) {
    std::cerr << "player: " << error << '\n';
    return 1;
  }
  // Console lines that found no command are only warned about; the exit code stays 0.
  for (const auto& line : consoleLines.waiting())
    Stage::Log::Warning("player: the console line \"" + line + "\" never ran: no such command");
  Stage::Log::Info("player: ran " + std::to_string(Stage::Time::frameCount()) + " frames; active scene \"" +
                   app.scenes().activeScene().name() + "\"");
  return 0;
}
