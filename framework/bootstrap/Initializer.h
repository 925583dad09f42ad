#pragma once
// The bootstrap component of the first scene: configures the asset service, installs the file
// logger, sets up tweens and the frame rate, logs the environment, initialises the asset
// service and then loads the splash scene.
#include <memory>
#include <string>
#include <vector>

#include "assets/manifest/ManifestRecords.h"
#include "framework/logging/LogExecutor.h"
#include "stage/core/Behaviour.h"

namespace Game {

class Initializer final : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "Game.Initializer";
  static void Reflect(Stage::TypeBuilder<Initializer>& t);

  bool development = false;
  bool useEditorUpdate = true;
  bool loggable = false;
  std::string splashScene;
  // Off when another component of the start-up scene (the content updater) loads the next one.
  bool loadSplashScene = true;
  hoard::VerifyBy verifyBy = hoard::VerifyBy::CRC;
  std::vector<std::string> patches4Init;
  bool updateAll = false;
  int targetFrameRate = 30;

  void Start() override;
  void Update() override;
  // An authoring hook the running game never calls.
  void EditorInit();

 private:
  // Never set: the logger made at start-up is held only by the debugger.
  std::shared_ptr<Framework::Debugger::LogExecutor> _logExecutor;
};

}  // namespace Game
