#include "apps/levels/AuthoringScene.h"

#include "framework/Const.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"

namespace Levels {

// The play-time tile is 100 x 100 on a 1080 x 1920 board; the tool needs only its shape.
AuthoringScene::AuthoringScene() : app_(std::make_unique<Stage::App>()) {
  auto& tile = Stage::SceneObject::Create("Block");
  tile.AddComponent<Stage::RectTransform>().setSizeDelta({100, 100});
  tile.setTag(std::string(Framework::Const::BLOCK));
  tile.SetActive(true);

  auto& root = Stage::SceneObject::Create("LevelRoot");
  root.AddComponent<Stage::RectTransform>().setSizeDelta({1080, 1920});
  auto& helper = root.AddComponent<Game::Korrow::LevelDataHelper>();
  helper.blockTemplate = tile;
  tool_ = helper;
}

AuthoringScene::~AuthoringScene() = default;

}  // namespace Levels
