/*
 * Start loads the scene at once when delay is zero or negative, and otherwise schedules LoadScene
 * by its name, so that string must stay equal to the one Reflect registers.
 */
#include "framework/bootstrap/SceneLoaderBehaviour.h"

#include "assets/service/Assets.h"

namespace Game::Gadget {

void SceneLoaderBehaviour::Reflect(Stage::TypeBuilder<SceneLoaderBehaviour>& t) {
  t.Base<Stage::Behaviour>()
      .Field("scene", &SceneLoaderBehaviour::scene)
      .Field("delay", &SceneLoaderBehaviour::delay)
      .Method("LoadScene", &SceneLoaderBehaviour::LoadScene);
}

void SceneLoaderBehaviour::Start() {
  if (delay > 0)
    Invoke("LoadScene", static_cast<double>(delay));
  else
    LoadScene();
}

void SceneLoaderBehaviour::LoadScene() { (void)hoard::Assets::LoadSceneAsync(scene, false); }

}  // namespace Game::Gadget
