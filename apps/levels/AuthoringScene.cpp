/*
 * Builds a small scene in memory so that the level tool can run outside the game. The constructor
 * starts the app, makes a tile template and a root, and hands the template to the root's helper,
 * which tool_ then refers to. ToolFor gives that helper one sprite per layer and returns it, so it
 * has to be called for a level before the level is loaded.
 */
#include "apps/levels/AuthoringScene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "apps/levels/Preview.h"
#include "framework/Const.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/ui/Image.h"

namespace Levels {

// The play-time tile is 100 x 100 on a 1080 x 1920 board; the tool needs only its shape.
AuthoringScene::AuthoringScene() : app_(std::make_unique<Stage::App>()) {
  auto& tile = Stage::SceneObject::Create("Block");
  tile.AddComponent<Stage::RectTransform>().setSizeDelta({100, 100});
  tile.AddComponent<Stage::Image>();
  tile.setTag(std::string(Framework::Const::BLOCK));
  tile.SetActive(true);

  auto& root = Stage::SceneObject::Create("LevelRoot");
  root.AddComponent<Stage::RectTransform>().setSizeDelta({1080, 1920});
  auto& helper = root.AddComponent<Game::Korrow::LevelDataHelper>();
  helper.blockTemplate = tile;
  tool_ = helper;
}

AuthoringScene::~AuthoringScene() = default;

Game::Korrow::LevelDataHelper& AuthoringScene::ToolFor(const Game::Korrow::LevelData& level) {
  // Starts at -1 so that a level without tiles gives 0 layers and no sprites; a highest layer of 3
  // gives 4.
  std::int32_t highest = -1;
  for (const auto& b : level.b) highest = std::max(highest, b.l);
  const int layers = std::min(highest + 1, kMostLayers);
  // A flat picture per layer colour, shared by every layer of that colour.
  std::array<std::shared_ptr<Stage::Sprite>, kLayerColors> colours;
  Game::Korrow::LayerSprites sprites;
  for (int l = 0; l < layers; ++l) {
    auto& sprite = colours[static_cast<std::size_t>(l % kLayerColors)];
    if (!sprite) {
      const Stage::Color c = LayerColor(l);
      // Clamping first keeps the result within a byte; 0.5 becomes 127.5 and rounds to 128.
      auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      sprite = Stage::Sprite::Covering(
          std::make_shared<Stage::Texture2D>("layer colour " + std::to_string(l % kLayerColors),
                                             Stage::ImageData{1, 1, {channel(c.r), channel(c.g), channel(c.b), 255}}));
    }
    sprites.push_back(sprite);
  }
  if (Game::Korrow::LevelDataHelper* helper = tool_.get()) helper->sprites = std::move(sprites);
  return tool();
}

}  // namespace Levels
