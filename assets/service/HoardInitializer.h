#pragma once
// The asset package's own bootstrap component: initialises the asset service and loads
// "Splash" or a named launch scene. It installs no logger and leaves frame rate and tweens.
#include <string>
#include <vector>

#include "assets/manifest/ManifestRecords.h"
#include "stage/core/Behaviour.h"

namespace hoard {

class Initializer final : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "hoard.Initializer";
  static void Reflect(Stage::TypeBuilder<Initializer>& t);

  bool splash = false;
  bool loggable = false;
  VerifyBy verifyBy = VerifyBy::CRC;
  std::string downloadURL;
  bool development = false;
  bool dontDestroyOnLoad = true;
  std::string launchScene;
  std::vector<std::string> searchPaths;
  std::vector<std::string> patches4Init;
  bool updateAll = false;

  void Start() override;
  void Update() override;
  // An authoring hook the running game never calls.
  void EditorInit();
};

}  // namespace hoard
