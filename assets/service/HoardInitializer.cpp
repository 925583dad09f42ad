/*
 * Copies the settings held on this component into the asset service, starts the service and then
 * opens the first scene. Start writes the settings before calling Initialize, because they have to
 * be in place by then. The scene is requested from the completion callback, and only when no error
 * came back.
 */
#include "assets/service/HoardInitializer.h"

#include "assets/names/R.h"
#include "assets/service/Assets.h"
#include "stage/core/Destroy.h"
#include "stage/log/Log.h"

namespace hoard {

void Initializer::Reflect(Stage::TypeBuilder<Initializer>& t) {
  t.Base<Stage::Behaviour>()
      .Field("splash", &Initializer::splash)
      .Field("loggable", &Initializer::loggable)
      .Field("verifyBy", &Initializer::verifyBy)
      .Field("downloadURL", &Initializer::downloadURL)
      .Field("development", &Initializer::development)
      .Field("dontDestroyOnLoad", &Initializer::dontDestroyOnLoad)
      .Field("launchScene", &Initializer::launchScene)
      .Field("searchPaths", &Initializer::searchPaths)
      .Field("patches4Init", &Initializer::patches4Init)
      .Field("updateAll", &Initializer::updateAll);
}

void Initializer::Start() {
  if (dontDestroyOnLoad) Stage::KeepAlive(sceneObject());
  Assets::updateAll() = updateAll;
  Assets::downloadURL() = downloadURL;
  Assets::verifyBy() = verifyBy;
  Assets::searchPaths() = searchPaths;
  Assets::patches4Init() = patches4Init;
  // The scene name is chosen and copied now, so the callback needs nothing from this component
  // later. With splash set, launchScene is ignored.
  Assets::Initialize([scene = splash ? std::string("Splash") : launchScene](const std::string& error) {
    if (!error.empty())
      Stage::Log::Error(error);
    else
      (void)Assets::LoadSceneAsync(R::GetScene(scene), false);
  });
}

// Copied at every update, so switching the field while running takes effect.
void Initializer::Update() { Assets::loggable() = loggable; }

void Initializer::EditorInit() {
  Assets::development() = development;
  Assets::loggable() = loggable;
}

}  // namespace hoard
