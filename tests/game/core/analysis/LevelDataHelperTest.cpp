/*
 * Drives the level authoring tool through a real scene tree and checks what it exports, previews
 * and refuses. Most tests build tiles with At, have LoadData turn them into layer and tile
 * objects, edit those objects directly, then call Export or CalculateMask and read the result from
 * tool.levelData or the tile images. In an exported tile, w counts the tiles lying over it and c
 * lists the tiles it lies over. The expected numbers rest on tiles 100 wide and on layers numbered
 * by their order under the root. Each test gets its own fixture, so scene edits don't carry over.
 */
#include <gtest/gtest.h>

#include "game/core/analysis/LevelDataHelper.h"
#include "game/core/level/LevelCheck.h"
#include "stage/core/Destroy.h"
#include "stage/core/RectTransform.h"
#include "stage/log/Log.h"
#include "stage/random/Random.h"
#include "stage/time/App.h"

using namespace Game::Korrow;
using Stage::Vector3;

namespace {

// One picture for each of the first `count` layers, each named by its layer.
LayerSprites LayerPictures(int count) {
  LayerSprites sprites;
  for (int l = 0; l < count; ++l) {
    // The texture's name is the one ShownSprite later reads back from the sprite, so "layer0" on a
    // tile proves which entry of the list it was given. The four bytes are the single RGBA pixel.
    auto texture = std::make_shared<Stage::Texture2D>("layer" + std::to_string(l),
                                                      Stage::ImageData{1, 1, std::vector<std::uint8_t>(4, 255)});
    sprites.push_back(Stage::Sprite::Covering(texture));
  }
  return sprites;
}

// Members initialise in declaration order, and that order matters: the app comes before any scene
// object, and root before tool, which dereferences the component MakeRoot put there.
struct AuthoringTest : ::testing::Test {
  static constexpr int kLayers = 6;
  Stage::App app;
  Stage::SceneObject& tileTemplate = MakeTemplate();
  Stage::SceneObject& root = MakeRoot();
  LevelDataHelper& tool = *root.GetComponent<LevelDataHelper>();

  // A tile whose picture is an image on a child, as the play-time tile has it.
  static Stage::SceneObject& MakeTemplate() {
    auto& tile = Stage::SceneObject::Create("Tile");
    tile.AddComponent<Stage::RectTransform>().setSizeDelta({100, 100});
    tile.setTag("Block");
    Stage::SceneObject::Create("Icon", tile.transform()).AddComponent<Stage::Image>();
    return tile;
  }
  static Stage::SceneObject& MakeRoot() {
    auto& object = Stage::SceneObject::Create("LevelRoot");
    object.AddComponent<Stage::RectTransform>().setSizeDelta({1080, 1920});
    object.AddComponent<LevelDataHelper>().sprites = LayerPictures(kLayers);
    return object;
  }
  // What the tile shows: its image's picture and tint.
  static const Stage::Image* ImageOf(const BlockHelper* tile) {
    return tile ? tile->sceneObject().GetComponentInChildren<Stage::Image>(true) : nullptr;
  }
  // A null tile, a missing image and an image without a sprite all give "(none)", so a broken tile
  // fails a comparison instead of crashing the test.
  static std::string ShownSprite(const BlockHelper* tile) {
    const Stage::Image* image = ImageOf(tile);
    return image && image->sprite ? image->sprite->name() : "(none)";
  }
  static Stage::Color ShownColor(const BlockHelper* tile) {
    const Stage::Image* image = ImageOf(tile);
    // Clear is neither the grey nor the white the tests expect, so a missing image can't pass for
    // either state.
    return image ? image->color : Stage::Color::clear();
  }
  // Leaves id, c and w at their defaults; the export fills them in.
  static BlockData At(int layer, int x, int y, int angle = 0) { return {.p = {x, y}, .a = angle, .l = layer}; }
  // Loads before exporting, so each call starts from the given tiles and not from an earlier
  // scene. The checks are EXPECT because ASSERT can't be used in a function that returns a value.
  LevelData Exported(std::vector<BlockData> tiles, CoverageMethod method = CoverageMethod::Grid) {
    LevelData level;
    level.b = std::move(tiles);
    EXPECT_TRUE(tool.LoadData(level));
    EXPECT_TRUE(tool.Export("1", method));
    return tool.levelData;
  }
  // Looks the layer up by its current sibling index, so after a reorder the same number means a
  // different object.
  Stage::Transform& Layer(int i) { return root.transform().GetChild(i); }
};

TEST_F(AuthoringTest, AStackOfThreeCoversDownwardsNearestFirst) {
  const LevelData level = Exported({At(0, 0, 0), At(1, 0, 0), At(2, 0, 0)});
  ASSERT_EQ(level.b.size(), 3u);
  EXPECT_EQ(level.b[0].w, 2);
  EXPECT_EQ(level.b[1].w, 1);
  EXPECT_EQ(level.b[2].w, 0);
  // The top tile lists both tiles below it, not just the one it touches: layer 1 first, then layer
  // 0.
  EXPECT_EQ(level.b[2].c, (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(level.b[1].c, (std::vector<std::int32_t>{0}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(level.b[static_cast<std::size_t>(i)].id, i);
}

TEST_F(AuthoringTest, TilesOfOneLayerNeverCoverEachOther) {
  // The two tiles on layer 0 are 10 apart and overlap almost fully, yet neither covers the other.
  // The layer 1 tile is at least 290 from both.
  const LevelData level = Exported({At(0, 0, 0), At(0, 10, 0), At(1, 300, 0)});
  for (const auto& b : level.b) {
    EXPECT_EQ(b.w, 0);
    EXPECT_TRUE(b.c.empty());
  }
}

TEST_F(AuthoringTest, GreyPreviewMarksCoveredTilesOnly) {
  LevelData level;
  level.b = {At(0, 0, 0), At(0, 400, 0), At(1, 0, 0)};
  ASSERT_TRUE(tool.LoadData(level));
  ASSERT_TRUE(tool.CalculateMask());
  const auto& tiles = tool.AllBlocks();
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(ShownColor(tiles[0].get()), Stage::Color::grey());
  EXPECT_EQ(ShownColor(tiles[1].get()), Stage::Color::white());
  EXPECT_EQ(ShownColor(tiles[2].get()), Stage::Color::white());
  EXPECT_EQ(ShownSprite(tiles[0].get()), "layer0");
  EXPECT_EQ(ShownSprite(tiles[2].get()), "layer1");

  // Uncovered again: the same tile's graphic goes back to white.
  Layer(1).GetChild(0).setLocalPosition({800, 0, 0});
  // With the upper tile at 800, the nearest lower tile is 400 away, so nothing is covered. There
  // is no reload in between, so the mask itself has to reset the earlier grey.
  ASSERT_TRUE(tool.CalculateMask());
  EXPECT_EQ(ShownColor(tiles[0].get()), Stage::Color::white());
}

TEST_F(AuthoringTest, SortingShowsEachTileItsNewLayersPicture) {
  LevelData level;
  level.b = {At(0, 0, 0), At(1, 0, 0), At(1, 300, 0)};
  ASSERT_TRUE(tool.LoadData(level));
  Layer(1).SetSiblingIndex(0);  // the upper layer moved to the bottom
  ASSERT_TRUE(tool.Export("1"));
  // Layer(0) is now the former upper layer. Its tile was loaded with "layer1", so the export must
  // have swapped the picture.
  EXPECT_EQ(ShownSprite(Layer(0).GetChild(0).sceneObject().GetComponent<BlockHelper>()), "layer0");
  EXPECT_EQ(ShownSprite(Layer(1).GetChild(0).sceneObject().GetComponent<BlockHelper>()), "layer1");
}

TEST_F(AuthoringTest, ExportSortsEachLayerIntoColumnsAndSnapsToTheStep) {
  struct Case {
    std::vector<BlockData> layer0;
    std::vector<Vector2Int> exported;
  };
  const Case cases[] = {
      // Within 50 in x: one column, the higher first.
      {{At(0, 0, 0), At(0, 40, 200)}, {{50, 200}, {0, 0}}},
      // 75 apart: left to right.
      {{At(0, 75, 200), At(0, 0, 0)}, {{0, 0}, {75, 200}}},
  };
  // The step is 25. In the first case x = 40 is 1.6 steps, which rounds to 2 and exports as 50; in
  // the second, 75 is exactly 3 steps and stays.
  for (const auto& c : cases) {
    std::vector<BlockData> tiles = c.layer0;
    // Sits on the second layer, so it exports after the layer 0 tiles and the loop below, which
    // compares only those, never reaches it.
    tiles.push_back(At(1, 2000, 0));
    const LevelData level = Exported(tiles);
    for (std::size_t i = 0; i < c.exported.size(); ++i) EXPECT_EQ(level.b[i].p, c.exported[i]) << i;
  }
  // Positions between steps: 37.5 snaps to 50, 12.5 to 0 (halves to the even step).
  LevelData level;
  level.b = {At(0, 0, 0), At(1, 0, 0), At(1, 500, 0)};
  ASSERT_TRUE(tool.LoadData(level));
  // Half steps have to be set on the transforms, because the positions in BlockData are whole
  // numbers. 37.5 is 1.5 steps and goes to 2; 12.5 is 0.5 and goes to 0.
  Layer(1).GetChild(0).setLocalPosition({37.5f, 12.5f, 0});
  // 512.5 is 20.5 steps and goes to the even 20, giving 500; -37.5 is -1.5 steps and goes to -2,
  // giving -50.
  Layer(1).GetChild(1).setLocalPosition({512.5f, -37.5f, 0});
  ASSERT_TRUE(tool.Export("1"));
  EXPECT_EQ(tool.levelData.b[1].p, (Vector2Int{50, 0}));
  EXPECT_EQ(tool.levelData.b[2].p, (Vector2Int{500, -50}));
}

TEST_F(AuthoringTest, AnglesExportInWholeDegreesFromZeroTo360) {
  const LevelData level = Exported({At(0, 0, 0), At(0, 500, 0, 45), At(1, 1000, 0, -90)});
  EXPECT_EQ(level.b[0].a, 0);
  EXPECT_EQ(level.b[1].a, 45);
  EXPECT_EQ(level.b[2].a, 270);
}

TEST_F(AuthoringTest, RotatedTilesCoverByTheirTurnedBoxes) {
  // 110 apart: square boxes miss, a box turned by 45 degrees reaches over.
  EXPECT_EQ(Exported({At(0, 0, 0), At(1, 110, 0)}).b[0].w, 0);
  // Two upright tiles reach 50 + 50 = 100, short of 110. Turned by 45 degrees, one reaches about
  // 70.7 along x, and 50 + 70.7 = 120.7 passes it.
  EXPECT_EQ(Exported({At(0, 0, 0), At(1, 110, 0, 45)}).b[0].w, 1);
}

TEST_F(AuthoringTest, TheCommandExportsOnlyWholeGroupsOfThree) {
  LevelData level;
  for (int i = 0; i < 10; ++i) level.b.push_back(At(i / 5, i * 100, 0));
  level.difficulty = 7;
  ASSERT_TRUE(tool.LoadData(level));
  EXPECT_FALSE(tool.Export());
  // The refused export leaves levelData as loaded. The group check belongs to the call without an
  // id: other tests export two or five tiles with Export("1").
  EXPECT_EQ(tool.levelData, level);

  Layer(1).GetChild(0).sceneObject().SetActive(false);  // 9 active tiles
  tool.levelId = 12;
  EXPECT_TRUE(tool.Export());
  // The inactive tile is left out of the count of three but is still exported, so all 10 are in
  // the result.
  EXPECT_EQ(tool.levelData.b.size(), 10u);
}

TEST_F(AuthoringTest, BothCoverageMethodsExportTheSameLevel) {
  Stage::Random::Seed(11);
  std::vector<BlockData> tiles;
  // Gives 180 tiles. Each layer is shifted 25 further in x, so neighbouring layers overlap partly
  // as well as exactly, and every position already lies on the export step.
  for (int layer = 0; layer < 6; ++layer)
    for (int i = 0; i < 30; ++i)
      tiles.push_back(At(layer, Stage::Random::Range(-6, 6) * 50 + layer * 25, Stage::Random::Range(-8, 8) * 50,
                         Stage::Random::Range(0, 3) == 0 ? Stage::Random::Range(0, 360) : 0));
  const LevelData grid = Exported(tiles, CoverageMethod::Grid);
  const LevelData allPairs = Exported(tiles, CoverageMethod::AllPairs);
  EXPECT_EQ(grid, allPairs);
  EXPECT_TRUE(CheckLevel(grid).empty());
  // The sum of w is the number of covering pairs. Without this bound, two exports that found no
  // cover at all would also compare equal.
  int covered = 0;
  for (const auto& b : grid.b) covered += b.w;
  EXPECT_GT(covered, 100);
}

TEST_F(AuthoringTest, ExportingAgainAfterEditsGivesWhatAFreshExportGives) {
  // A stack of three and its neighbours; the second export runs on what the first left.
  LevelData level;
  level.b = {At(0, 0, 0), At(0, 100, 0), At(0, 300, 0), At(1, 0, 0), At(1, 250, 0), At(2, 50, 0)};
  ASSERT_TRUE(tool.LoadData(level));
  ASSERT_TRUE(tool.Export("1"));
  // The top tile at 50 spans 0 to 100: it overlaps id 3 on layer 1, then ids 0 and 1 on layer 0.
  // Id 4 starts at 200 and is missed.
  ASSERT_EQ(tool.levelData.b[5].c, (std::vector<std::int32_t>{3, 0, 1}));

  Layer(2).GetChild(0).setLocalPosition({300, 0, 0});           // the top tile moves onto the other column
  Layer(1).GetChild(1).setLocalPosition({900, 0, 0});           // and its old neighbour away from everything
  // No frame is stepped before the export, so the tile has to be gone at once. The ids after it
  // move down by one.
  Stage::DestroyImmediate(Layer(0).GetChild(0).sceneObject());  // one tile fewer
  ASSERT_TRUE(tool.Export("1", CoverageMethod::Grid));
  const LevelData again = tool.levelData;
  ASSERT_TRUE(tool.Export("1", CoverageMethod::AllPairs));
  EXPECT_EQ(again, tool.levelData);
  ASSERT_EQ(again.b.size(), 5u);
  EXPECT_EQ(again.b[4].c, (std::vector<std::int32_t>{1}));  // the tile at 300 on layer 0
  // This tile is at 0 and the one below at 100, so their edges meet at 50. Touching doesn't count
  // as covering.
  EXPECT_TRUE(again.b[2].c.empty());
  EXPECT_TRUE(again.b[3].c.empty());
  EXPECT_EQ(again.b[1].w, 1);
  // The first export gave this tile, at 100, a w of 1 from the top tile. Zero here shows that
  // counts start afresh.
  EXPECT_EQ(again.b[0].w, 0);
}

TEST_F(AuthoringTest, LoadingBuildsNamedLayersAndTiles) {
  const std::string text =
      R"({"difficulty":6,"b":[{"id":0,"p":{"x":-100,"y":50},"a":30,"l":0,"w":1},{"id":1,"c":[0],"p":{"x":-100,"y":50},"l":1},)"
      R"({"id":2,"p":{"x":300,"y":0},"l":1}]})";
  // The level id is taken from the name; the scene is built only by LoadFromTextAsset.
  tool.SetLevelJsonSrc("17", text);
  EXPECT_EQ(tool.levelId, 17);
  ASSERT_TRUE(tool.LoadFromTextAsset());
  ASSERT_EQ(root.transform().childCount(), 2);
  EXPECT_EQ(Layer(0).sceneObject().name(), "layer_0");
  EXPECT_EQ(Layer(1).sceneObject().name(), "layer_1");
  ASSERT_EQ(Layer(1).childCount(), 2);
  const Stage::Transform& tile = Layer(0).GetChild(0);
  EXPECT_EQ(tile.sceneObject().name(), "block");
  EXPECT_EQ(tile.sceneObject().tag(), "Untagged");
  EXPECT_EQ(tile.localPosition(), (Vector3{-100, 50, 0}));
  EXPECT_NEAR(tile.localEulerAngles().z, 30, 1e-3);
  EXPECT_NE(tile.sceneObject().GetComponent<Stage::RectTransform>(), nullptr);
  EXPECT_EQ(ShownColor(tool.AllBlocks()[0].get()), Stage::Color::grey());  // the load previews

  // A non-empty return is the error text. Here b is a number where a list is needed.
  EXPECT_NE(tool.LoadFromText("{\"b\":7}"), "");
  EXPECT_EQ(root.transform().childCount(), 2);  // bad text loses nothing

  LayerHelper& top = tool.AddEmptyLayer();
  EXPECT_EQ(top.sceneObject().name(), "layer_2");
  ASSERT_NE(top.AddBlock(), nullptr);
  // A tile added by hand takes its layer number from the layer it is added to.
  EXPECT_EQ(top.transform().GetChild(0).sceneObject().GetComponent<BlockHelper>()->Data().l, 2);
  tool.Clear();
  EXPECT_EQ(root.transform().childCount(), 0);
}

TEST_F(AuthoringTest, ABrokenSceneStopsAtTheTile) {
  LevelData level;
  level.b = {At(0, 0, 0), At(1, 0, 0), At(1, 200, 0)};
  ASSERT_TRUE(tool.LoadData(level));
  // A child without a BlockHelper makes both the export and the preview fail, rather than being
  // skipped.
  Stage::SceneObject::Create("stray", Layer(1));
  EXPECT_FALSE(tool.Export("1"));
  EXPECT_FALSE(tool.CalculateMask());

  struct Case {
    const char* what;
    int pictures;
    bool image;
    const char* error;
  };
  // With one picture the layer 0 tile still builds, so the error names layer 1. Its id is 0
  // because At sets none.
  const Case cases[] = {
      {"one picture, two layers", 1, true,
       "tile \"block\" (id 0) on layer 1: the layer has no preview picture (1 set)"},
      {"no pictures at all", 0, true, "tile \"block\" (id 0) on layer 0: the layer has no preview picture (0 set)"},
      {"a tile without an image", kLayers, false, "tile \"block\" (id 0) on layer 0: the tile has no image"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    const auto token = Stage::Log::Subscribe([&](std::string_view text, std::string_view, Stage::LogLevel kind) {
      if (kind == Stage::LogLevel::Error) errors.emplace_back(text);
    });
    tool.sprites = LayerPictures(c.pictures);
    auto& tile = Stage::SceneObject::Create("Tile");
    tile.AddComponent<Stage::RectTransform>();
    if (c.image) tile.AddComponent<Stage::Image>();
    tool.blockTemplate = tile;
    EXPECT_FALSE(tool.LoadData(level)) << c.what;
    // Comes before the assertions: a failing ASSERT returns from the test, and the handler holds a
    // reference to this iteration's errors.
    Stage::Log::Unsubscribe(token);
    ASSERT_FALSE(errors.empty()) << c.what;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the message may go on after it.
    EXPECT_EQ(errors.back().rfind(c.error, 0), 0u) << c.what << ": " << errors.back();
  }
  // The tile's layer lost its picture after the load: sorting stops there.
  tool.sprites = LayerPictures(kLayers);
  // The last case left a template without an image, with which every load would fail.
  tool.blockTemplate = tileTemplate;
  ASSERT_TRUE(tool.LoadData(level));
  BlockHelper* upper = Layer(1).GetChild(1).sceneObject().GetComponent<BlockHelper>();
  ASSERT_TRUE(upper);
  // Shortens the list held by the tile while the tool's own stays full. Only index 0 remains, and
  // this tile is on layer 1.
  upper->sprites.resize(1);
  EXPECT_FALSE(tool.Export("1"));

  // A tile whose graphic went after the load: the preview stops there.
  ASSERT_TRUE(tool.LoadData(level));
  BlockHelper* lower = Layer(0).GetChild(0).sceneObject().GetComponent<BlockHelper>();
  ASSERT_TRUE(lower);
  // Removes just the image component; the tile and its BlockHelper stay in the layer.
  Stage::DestroyImmediate(*lower->sceneObject().GetComponentInChildren<Stage::Image>(true));
  EXPECT_FALSE(tool.CalculateMask());
}

TEST_F(AuthoringTest, TrialDealOfTheLayersAsTheyAre) {
  LevelData level;
  level.difficulty = 3;
  // Nine tiles per layer at the same nine positions, so each upper tile lies exactly over a lower
  // one, and the total of 18 divides by three.
  for (int i = 0; i < 18; ++i) level.b.push_back(At(i / 9, (i % 9) * 100, 0));
  ASSERT_TRUE(tool.LoadData(level));
  const DealResult deal = tool.TrialDeal(0);
  ASSERT_EQ(deal.error, "");
  ASSERT_EQ(deal.labels.size(), 2u);
  EXPECT_EQ(deal.labels[1].size(), 9u);
  EXPECT_EQ(tool.CalculateSecDifficulty(), -1);
  EXPECT_EQ(tool.CalculateDifficulty(9, -1), 2);
}

TEST_F(AuthoringTest, LayersStayInPlace) {
  LevelData level;
  level.b = {At(0, 0, 0), At(1, 0, 0), At(1, 100, 0)};
  ASSERT_TRUE(tool.LoadData(level));
  Layer(0).setLocalPosition({40, 40, 0});
  // One frame is enough to put the layer back at the origin.
  app.Step(0.02);
  EXPECT_EQ(Layer(0).localPosition(), Vector3::zero());
}

}  // namespace
