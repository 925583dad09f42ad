/*
 * Checks an atlas that maps names to sprites, filled by hand or read from a data file, and a
 * component that swaps a graphic's material. The atlas tests compare sprite pointers, so they
 * prove which object is returned and not merely that one is. Log lines are captured to show that a
 * repeated name is reported.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/time/App.h"
#include "stage/ui/Image.h"
#include "tests/support/LogCapture.h"
#include "ui/atlas/AtlasData.h"
#include "ui/atlas/UIMatReplacer.h"

using namespace Framework;

namespace {

std::shared_ptr<Stage::Sprite> Picture(const char* name) {
  // The buffer must match the picture: 4 x 4 pixels of 4 bytes each make 64.
  auto texture = std::make_shared<Stage::Texture2D>(name, Stage::ImageData{4, 4, std::vector<std::uint8_t>(64, 255)});
  return Stage::Sprite::Covering(texture);
}

TEST(AtlasDataTest, ASecondSpriteOfOneNameIsLoggedAndWins) {
  UI::Atlas::AtlasData atlas;
  atlas.name = "block02";
  const ::Testing::LogCapture log;
  const auto first = Picture("a");
  const auto second = Picture("b");
  atlas.AddSprite("0", first);
  atlas.AddSprite("1", Picture("c"));
  EXPECT_TRUE(log.lines().empty());
  atlas.AddSprite("0", second);
  const auto lines = log.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "block02已经拥有了该0图片,"), 1);
  EXPECT_EQ(atlas.GetSprite("0"), second);
  // The repeated name replaced its entry instead of adding one, so the three calls leave the names
  // 0 and 1.
  EXPECT_EQ(atlas.AtlasObjDic.Count(), 2u);
  EXPECT_EQ(atlas.GetSprite("7"), nullptr);
  atlas.AddSprite("2", nullptr);
  EXPECT_EQ(atlas.GetSprite("2"), nullptr) << "a sprite that is gone reads as none";
}

TEST(AtlasDataTest, ReadsFromADataFileWithSpritesByPath) {
  const auto sprite = Picture("tile");
  Stage::JsonReadOptions options;
  // An empty return string means the asset was found; other text is the error. The lambda captures
  // the sprite by reference, so the sprite has to live until the read is over.
  options.resolveAsset = [&](std::string_view path, const Stage::ValueType&, Stage::AssetValue& out) -> std::string {
    if (path != "Assets/tiles/0.png") return "no asset " + std::string(path);
    out.asset = sprite;
    out.path = std::string(path);
    return {};
  };
  std::string error;
  // The dictionary is stored as two parallel arrays, the key at one position belonging to the
  // value at the same position.
  auto asset = Stage::DataAsset::Read(
      Stage::Json::parse(
          R"({"type": "AtlasData", "data": {"AtlasObjDic": {"_keys": ["0"], "_values": ["Assets/tiles/0.png"]}}})"),
      "tiles", options, error);
  ASSERT_TRUE(asset) << error;
  const auto atlas = UI::Atlas::AtlasData::Of(asset);
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->name, "tiles");
  EXPECT_EQ(atlas->GetSprite("0"), sprite);
  EXPECT_EQ(UI::Atlas::AtlasData::Of(nullptr), nullptr);
}

TEST(UIMatReplacerTest, SwitchesItsGraphicBetweenTheEffectAndTheDefault) {
  Stage::App app;
  auto& object = Stage::SceneObject::Create("Tile");
  auto& replacer = object.AddComponent<UIExt::UIMatReplacer>();
  replacer.mat = std::make_shared<Stage::Material>("Glow", "UI/Glow", 3000);
  replacer.EnableEffect(true);  // no graphic: nothing happens
  auto& image = object.AddComponent<Stage::Image>();
  EXPECT_EQ(image.material, nullptr);
  replacer.graphic = image;
  replacer.EnableEffect(true);
  EXPECT_EQ(image.material, replacer.mat);
  // Switching off clears the material to null, and rendering then falls back to the default one.
  replacer.EnableEffect(false);
  EXPECT_EQ(image.material, nullptr);
  EXPECT_EQ(image.materialForRendering(), Stage::Graphic::defaultMaterial());
}

}  // namespace
