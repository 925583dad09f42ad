/*
 * Takes whole levels through set-up, fly-in, play, victory, failure, restart and teardown, and
 * checks what the manager, the bar, the tile pool and the events show at each stage. A level's
 * tiles come out of the pool, are dealt types, fly in layer by layer, and go back to the pool when
 * their group is eliminated or the level is reset. Handlers run in the order they were bound, so
 * whether a test binds before or after Load, which prepares the manager, can change what it sees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "GameScene.h"
#include "game/core/board/BlockPool.h"
#include "game/core/level/LevelCheck.h"
#include "stage/core/Destroy.h"
#include "stage/random/Random.h"
#include "stage/time/Time.h"

using namespace Game::Korrow;
using namespace GameTest;

namespace {

int CountIn(const std::vector<int>& types, int type) {
  return static_cast<int>(std::count(types.begin(), types.end(), type));
}

// A player who finishes runs already in the bar first, then starts types with enough free tiles.
Block* PickTile(GameScene& game) {
  const auto free = game.FreeTiles();
  if (free.empty()) return nullptr;
  const auto bar = game.BarTypes();
  std::map<int, int> freeCount;
  for (Block* tile : free) ++freeCount[tile->type];
  Block* best = free.front();
  int bestScore = -1;
  for (Block* tile : free) {
    const int inBar = CountIn(bar, tile->type);
    // Tiles already in the bar outweigh free ones: two in the bar and one free give 21, one in the
    // bar and three free give 13, none in the bar and three free give 3. Capping the free count at
    // 3 keeps it below the weight of a single bar tile. On a tie the earlier tile stays.
    const int score = inBar * 10 + std::min(freeCount[tile->type], 3);
    if (score > bestScore) bestScore = score, best = tile;
  }
  return best;
}

TEST(LevelFlowTest, FixtureLevelsKeepEveryRule) {
  // The other tests build on these files, so a broken fixture shows up here under its own name.
  for (const char* name : {"level6.txt", "level15.txt", "level30.txt"})
    EXPECT_TRUE(CheckLevel(FixtureLevel(name)).empty()) << name;
}

TEST(LevelFlowTest, ALevelIsPlayedToVictoryByTappingFreeTiles) {
  // Seeded before the level is dealt, so the deal is the same in every run and the simple player
  // above can be relied on to clear it in 30 taps.
  Stage::Random::Seed(7);
  GameScene game;
  LevelManager& manager = game.manager();
  int loaded = 0, victories = 0, failures = 0, groups = 0, pressed = 0, groupsAtVictory = -1;
  manager.onLoadData.Add([&] { ++loaded; });
  manager.BindVictoryEvent([&] { ++victories, groupsAtVictory = groups; });
  manager.BindPressBlockEvent([&] { ++pressed; });
  ASSERT_TRUE(game.Load("level30.txt", 4));
  manager.BindFailedEvent([&] { ++failures; });
  // Bound after Load, hence behind the manager's own counter. On the tenth group the counter
  // raises the victory first, while groups still stands at 9.
  manager.BindEliminateEvent([&](int) { ++groups; });
  EXPECT_EQ(loaded, 1);
  // 30 tiles in groups of three.
  EXPECT_EQ(manager.GetTotalEliminateCount(), 10);
  game.FlyIn();

  int taps = 0;
  while (victories == 0 && taps < 60) {
    Block* tile = PickTile(game);
    if (!tile) {
      // Nothing to tap yet, so a frame passes without counting as a tap.
      game.Step();
      continue;
    }
    game.TapAndLand(*tile);
    ++taps;
    EXPECT_FALSE(tile->IsOnDeck()) << "a tap on a free tile sends it to the bar";
  }
  game.Settle();
  EXPECT_EQ(taps, 30);
  EXPECT_EQ(pressed, 30);
  EXPECT_EQ(victories, 1);
  EXPECT_EQ(groupsAtVictory, 9) << "the counter runs after script handlers bound before Prepare; ours was bound after";
  EXPECT_EQ(groups, 10);
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(manager.BlockDic().empty());
  EXPECT_TRUE(game.bar().IsEmpty());
  // The last group leaves the manager's books at once but returns to the pool only after its
  // shrink, so some frames have to pass before counting.
  game.RunFor(0.5);
  EXPECT_EQ(BlockPool::Instance().Count(), 30u) << "eliminated tiles are back in the pool after their shrink";
}

TEST(LevelFlowTest, ABarOfSevenDifferentTypesFailsAndTapsGoOn) {
  GameScene game;
  LevelManager& manager = game.manager();
  int failures = 0, victories = 0;
  ASSERT_TRUE(game.Load("level30.txt", 9));
  manager.BindFailedEvent([&] { ++failures; });
  manager.BindVictoryEvent([&] { ++victories; });
  game.FlyIn();
  auto free = game.FreeTiles();
  ASSERT_GE(free.size(), 8u);
  // Eight different types, so no group can form and the bar just fills: six tiles leave one place,
  // the seventh takes it and fails the level, the eighth finds none. All are free from the start,
  // so no tap depends on another.
  for (int i = 0; i < 8; ++i) free[static_cast<std::size_t>(i)]->SetType(i);
  for (int i = 0; i < 6; ++i) game.TapAndLand(*free[static_cast<std::size_t>(i)]);
  game.Settle();
  EXPECT_EQ(failures, 0);
  game.Tap(*free[6]);
  game.Settle();
  EXPECT_EQ(failures, 1) << "judged when the seventh lands";
  EXPECT_EQ(manager.GetUsedCount(), 7);
  game.Tap(*free[7]);  // refused by the bar: the tile stays where it is
  game.Settle();
  EXPECT_TRUE(free[7]->IsOnDeck());
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(victories, 0);
}

TEST(LevelFlowTest, LayersFlyInFromTheSidesOnTheStepsOfTheClock) {
  GameScene game;
  LevelManager& manager = game.manager();
  ASSERT_TRUE(game.Load("level15.txt", 3));
  ASSERT_EQ(manager.LayerList().size(), 5u);
  // Before the fly-in each layer waits 1500 units off its place, the sides taken in turn.
  std::vector<Stage::Vector3> offsets;
  for (const auto& layer : manager.LayerList()) {
    const Block& tile = *layer.BlockList().front();
    offsets.push_back(tile.transform().localPosition() - tile.OriginPos());
  }
  const std::vector<Stage::Vector3> sides{{-1500, 0, 0}, {0, -1500, 0}, {1500, 0, 0}, {0, 1500, 0}};
  // The side of the first layer is not fixed, so it is looked up and the others are counted on
  // from it. If layer 0 starts at side 2, the five layers take sides 2, 3, 0, 1, 2.
  const auto first = std::find(sides.begin(), sides.end(), offsets[0]);
  ASSERT_NE(first, sides.end());
  for (std::size_t i = 0; i < offsets.size(); ++i)
    EXPECT_EQ(offsets[i], sides[(static_cast<std::size_t>(first - sides.begin()) + i) % 4]) << "layer " << i;

  std::vector<double> flyIns;
  double ready = -1;
  const double start = Stage::Time::time();
  manager.BindBlockFlyInEvent([&] { flyIns.push_back(Stage::Time::time() - start); });
  manager.BindReadyEvent([&] { ready = Stage::Time::time() - start; });
  manager.LevelStart();
  const Block& top = *manager.LayerList()[4].BlockList().front();
  bool landedEarly = false;
  double topLanded = -1;
  // Ends with the ready event, or after 3 s of game time if it never comes.
  while (ready < 0 && Stage::Time::time() - start < 3) {
    game.Step();
    const bool home = top.transform().localPosition() == top.OriginPos();
    if (home && topLanded < 0) topLanded = Stage::Time::time() - start;
    // One frame of leeway before 1.3 s, the moment at which the top layer is due.
    if (home && Stage::Time::time() - start < 1.3 - kFrame) landedEarly = true;
  }
  ASSERT_EQ(flyIns.size(), 5u);
  // The event for layer k comes at 0.2 * (k + 1), so for the top layer, 4, at 1.0 s.
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(flyIns[k], 0.2 * static_cast<double>(k + 1), kFrame) << k;
  // The top layer is home at 1.3 s, which is four steps of 0.2 s and a flight of 0.5 s; its event
  // above falls while it is still in the air. Ready follows one step later, at 1.5 s.
  EXPECT_NEAR(topLanded, 0.2 * 4 + 0.5, kFrame);
  EXPECT_FALSE(landedEarly);
  EXPECT_NEAR(ready, 0.2 * 5 + 0.5, kFrame);
  // Once landed, only uncovered tiles are lit.
  for (const auto& [id, tile] : manager.BlockDic())
    EXPECT_EQ(tile->graphic.graphic->color, tile->IsTopObj() ? tile->graphic.activeColor : tile->graphic.inactiveColor);
}

TEST(LevelFlowTest, ASmallerLevelAfterALargerOneStillStepsThroughEveryLayerObject) {
  GameScene game;
  LevelManager& manager = game.manager();
  ASSERT_TRUE(game.Load("level15.txt", 3));
  // The manager is prepared already, so the second level is set up directly after a reset.
  manager.ResetValues();
  ASSERT_TRUE(manager.LoadData(FixtureLevel("level30.txt"), 4, 0));
  int flyIns = 0;
  manager.BindBlockFlyInEvent([&] { ++flyIns; });
  game.FlyIn();
  // The five layer objects of the larger level remain and each takes its step, although the new
  // level uses only layers 0 to 2.
  EXPECT_EQ(flyIns, 5);
  EXPECT_EQ(manager.MaxLayer(), 2);
}

TEST(LevelFlowTest, RestartAfterAFailureGivesTheSameLayoutANewDealAndNoLoadEvent) {
  Stage::Random::Seed(11);
  GameScene game;
  LevelManager& manager = game.manager();
  int loaded = 0, flyIns = 0;
  manager.onLoadData.Add([&] { ++loaded; });
  ASSERT_TRUE(game.Load("level30.txt", 6));
  game.FlyIn();
  std::map<int, int> before;
  // Types are noted by id, since after the restart a record may be served by a different tile
  // object.
  for (const auto& [id, tile] : manager.BlockDic()) before[id] = tile->type;
  auto free = game.FreeTiles();
  for (std::size_t i = 0; i < 3; ++i) game.TapAndLand(*free[i]);
  game.Settle();
  const std::size_t pooled = BlockPool::Instance().Count();
  manager.BindBlockFlyInEvent([&] { ++flyIns; });
  manager.ReStart();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(BlockPool::Instance().Count(), pooled) << "all 30 went back and came out again";
  ASSERT_EQ(manager.BlockDic().size(), 30u);
  EXPECT_TRUE(game.bar().IsEmpty());
  bool differs = false;
  for (const auto& [id, tile] : manager.BlockDic()) {
    const BlockData& record = tile->Data();
    // In this fixture a tile's id is also its place in b, which makes the lookup by id possible.
    EXPECT_EQ(record, FixtureLevel("level30.txt").b[static_cast<std::size_t>(id)]);
    // Covers lifted by the three taps must be there again.
    EXPECT_EQ(tile->Weight(), record.w);
    differs = differs || before[id] != tile->type;
  }
  EXPECT_TRUE(differs) << "a new deal";
  // Nobody calls LevelStart here: the restart begins the fly-in itself, with one event for each of
  // the three layers.
  game.RunFor(2);
  EXPECT_EQ(flyIns, 3);
}

TEST(LevelFlowTest, ResetReturnsEveryBoardTileToThePoolOnce) {
  GameScene game;
  LevelManager& manager = game.manager();
  ASSERT_TRUE(game.Load("level30.txt", 4));
  // The pool counts idle tiles, so it is empty while all 30 are on the board.
  EXPECT_EQ(BlockPool::Instance().Count(), 0u);
  manager.ResetValues();
  EXPECT_EQ(BlockPool::Instance().Count(), 30u);
  manager.ResetValues();
  EXPECT_EQ(BlockPool::Instance().Count(), 30u) << "a second reset releases nothing again";
  // Restarting works after a reset as well: the manager still knows the level it was last given.
  manager.ReStart();
  EXPECT_EQ(BlockPool::Instance().Count(), 0u) << "the same tiles serve again";
  // A reused tile must hang under the layer of its new record, not under the one it had before.
  for (const auto& layer : manager.LayerList())
    for (const auto& tile : layer.BlockList()) EXPECT_EQ(tile->transform().parent(), layer.Transform());
}

// Tiles come back from the pool for other records: each must take the turn and the children
// of its new record only, whatever it had before, also when the ids lie far apart.
TEST(LevelFlowTest, ReusedTilesTakeTheTurnAndChildrenOfTheirNewRecord) {
  GameScene game;
  LevelManager& manager = game.manager();
  manager.Prepare();
  // Sets a level up, compares every tile with its record and resets, so the next call gets the
  // same tiles back from the pool. An assertion that fails in here ends this call only.
  auto check = [&](const LevelData& level) {
    ASSERT_TRUE(manager.LoadData(level, 4, 0));
    ASSERT_EQ(manager.BlockDic().size(), level.b.size());
    for (const BlockData& record : level.b) {
      const Block& tile = *manager.BlockDic().at(record.id);
      // Compared exactly, so the expected turn is normalized as well.
      EXPECT_EQ(tile.transform().localRotation(),
                Stage::Quaternion::Euler({0, 0, static_cast<float>(record.a)}).Normalized())
          << "id " << record.id;
      std::vector<std::int32_t> children;
      for (const auto& child : tile.Children()) children.push_back(child->ID());
      EXPECT_EQ(children, record.c) << "id " << record.id;
    }
    manager.ResetValues();
  };
  LevelData turned = FixtureLevel("level30.txt");
  // Turns of 0, 30, 60 and 90 degrees in rotation.
  for (std::size_t i = 0; i < turned.b.size(); ++i) turned.b[i].a = static_cast<std::int32_t>(i % 4) * 30;
  LevelData far = FixtureLevel("level30.txt");
  for (auto& tile : far.b) {
    // Spreads ids 0 to 29 from -1000000000 to 1030000029. The product reaches 2030000029, still
    // within 32 bits; an id above 30 would overflow. The children get the same mapping, so the
    // links between tiles stay intact.
    tile.id = tile.id * 70000001 - 1000000000;
    for (auto& child : tile.c) child = child * 70000001 - 1000000000;
  }
  // The order matters: turned tiles must first lose their turn to the plain level, then serve far
  // ids, then take turns again.
  check(turned);
  check(FixtureLevel("level30.txt"));
  check(far);
  check(turned);
  EXPECT_TRUE(manager.BlockDic().empty());
}

// The tiles' handlers reach the manager directly: a manager destroyed mid-level, with a group
// still shrinking, must take them all back, so later taps and landings reach nothing freed.
TEST(LevelFlowTest, AManagerDestroyedMidLevelLeavesItsTilesNoHandlerOfItsOwn) {
  GameScene game;
  LevelManager& manager = game.manager();
  ASSERT_TRUE(game.Load("level30.txt", 4));
  game.FlyIn();
  // These references are held across the manager's end, to show that the tiles themselves live on.
  std::vector<Stage::Ref<Block>> tiles;
  for (const auto& [id, tile] : manager.BlockDic()) tiles.emplace_back(tile);
  auto free = game.FreeTiles();
  ASSERT_GE(free.size(), 5u);
  // The first three make a group of type 0. The rest are of type 1, so the later single tap cannot
  // complete anything.
  for (std::size_t i = 0; i < free.size(); ++i) free[i]->SetType(i < 3 ? 0 : 1);
  for (std::size_t i = 0; i < 3; ++i) game.TapAndLand(*free[i]);
  ASSERT_EQ(manager.BlockDic().size(), 27u) << "a group eliminated, its tiles still shrinking";
  // From here on the manager must not be touched, so the test goes on with the tile pointers
  // collected before; FreeTiles would ask the manager.
  Stage::DestroyImmediate(manager);
  for (const auto& ref : tiles) {
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->OnPress.empty());
    EXPECT_TRUE(ref->OnDeck.empty());
    EXPECT_TRUE(ref->OnDestroy.empty());
  }
  game.RunFor(0.5);  // the group finishes shrinking and goes back to the pool
  game.TapAndLand(*free[3]);
  EXPECT_FALSE(free[3]->IsOnDeck()) << "the bar still takes taps";
  // Sent home directly, as there is no manager left to call Back on.
  free[3]->BackToOriginPos();
  game.RunFor(1);
  EXPECT_TRUE(free[3]->IsOnDeck());
}

TEST(LevelFlowTest, PreparingTwiceKeepsOnePictureMappingAndOneCounter) {
  GameScene game;
  LevelManager& manager = game.manager();
  manager.Prepare();
  const BlockSpriteGenerator* generator = manager.SpriteGenerator();
  ASSERT_NE(generator, nullptr);
  manager.Prepare();
  EXPECT_EQ(manager.SpriteGenerator(), generator);
  ASSERT_TRUE(manager.AtlasRequest());
  EXPECT_EQ(manager.AtlasRequest()->error(), "");
  ASSERT_TRUE(manager.LoadData(FixtureLevel("level6.txt"), 2, 0));
  // Raises the bar's event by hand. Had the second Prepare bound the counter again, this one group
  // would count as two.
  game.bar().eliminateAction.Invoke(1);
  EXPECT_EQ(manager.EliminateCount(), 1) << "one group counted once";
}

TEST(LevelFlowTest, DealtLabelsComeInMultiplesOfThreeAndShowTheirPictures) {
  for (int seed = 1; seed <= 4; ++seed) {
    Stage::Random::Seed(static_cast<std::uint64_t>(seed));
    GameScene game;
    // Odd seeds play with a second difficulty of -1, even ones with 1, so both signs are covered.
    ASSERT_TRUE(game.Load("level30.txt", 5, seed % 2 ? -1 : 1));
    std::map<int, int> counts;
    for (const auto& [id, tile] : game.manager().BlockDic()) {
      ++counts[tile->type];
      EXPECT_TRUE(tile->graphic.graphic->sprite) << "label " << tile->type << " has a picture";
    }
    // Groups go by threes, so a label dealt any other number of times would leave tiles that can
    // never be cleared.
    for (const auto& [label, count] : counts) EXPECT_EQ(count % 3, 0) << "label " << label;
    // The deal has used up all it set aside; a remainder would mean labels without a tile.
    for (const int left : game.manager().Pool().TypeList()) EXPECT_EQ(left, 0);
  }
}

struct DifficultyCase {
  int given;
  int used;
  bool warned;
};

class DifficultyTest : public ::testing::TestWithParam<DifficultyCase> {};

TEST_P(DifficultyTest, DifficultyOutsideThePicturesIsBroughtToTheNearestEnd) {
  GameScene game;
  // Opened before the level is loaded, since the warning is logged during set-up.
  LogCapture log;
  ASSERT_TRUE(game.Load("level30.txt", GetParam().given));
  EXPECT_EQ(game.manager().Difficulty(), GetParam().used);
  EXPECT_EQ(log.Has("is outside 1..27"), GetParam().warned);
  for (const auto& [id, tile] : game.manager().BlockDic()) {
    EXPECT_GE(tile->type, 0);
    // Types run from 0 to one below the difficulty in use: given 0, the level is played at 1 and
    // every tile has type 0.
    EXPECT_LT(tile->type, GetParam().used);
    EXPECT_TRUE(tile->graphic.graphic->sprite);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DifficultyTest,
                         ::testing::Values(DifficultyCase{0, 1, true}, DifficultyCase{-5, 1, true},
                                           DifficultyCase{1, 1, false}, DifficultyCase{27, 27, false},
                                           DifficultyCase{28, 27, true}, DifficultyCase{100, 27, true}));

struct BrokenLevel {
  const char* name;
  std::function<void(LevelData&)> breakIt;
  const char* rule;  // the start of the log line's rule text
  const char* tile;  // the tile it names
};

class BrokenLevelTest : public ::testing::TestWithParam<BrokenLevel> {};

TEST_P(BrokenLevelTest, SetUpRefusesNamingTheTileAndTheRuleAndTakesNoTile) {
  GameScene game;
  LevelManager& manager = game.manager();
  manager.Prepare();
  // A good level is set up and reset first to put tiles into the pool. With an empty pool the
  // count would be 0 before and after, and a tile taken by mistake would not show.
  ASSERT_TRUE(manager.LoadData(FixtureLevel("level6.txt"), 2, 0));
  manager.ResetValues();
  const std::size_t pooled = BlockPool::Instance().Count();
  int loaded = 0;
  // Added after the good load, so it counts the refused one alone.
  manager.onLoadData.Add([&] { ++loaded; });
  LevelData level = FixtureLevel("level30.txt");
  // Changes a fresh copy of the fixture, so the cases do not affect one another.
  GetParam().breakIt(level);
  LogCapture log;
  EXPECT_FALSE(manager.LoadData(level, 4, 0));
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(BlockPool::Instance().Count(), pooled) << "every tile stays in the pool";
  EXPECT_TRUE(manager.BlockDic().empty());
  for (const auto& layer : manager.LayerList()) EXPECT_EQ(layer.GetBlockCount(), 0);
  // Rule and tile have to stand in the same log line; finding them in two separate lines is not
  // enough.
  bool named = false;
  for (const auto& line : log.lines())
    named =
        named || (line.find(GetParam().rule) != std::string::npos && line.find(GetParam().tile) != std::string::npos);
  EXPECT_TRUE(named) << GetParam().name;
}

// Ids run from 0 to 29. Giving place 5 the id 3 makes two of them, child 99 names none, and
// swapping the first and last records puts a top tile ahead of the lower layers.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLevelTest,
    ::testing::Values(
        BrokenLevel{"duplicate id", [](LevelData& l) { l.b[5].id = 3; }, "rule 1", "id 3"},
        BrokenLevel{"child naming no tile", [](LevelData& l) { l.b[20].c.push_back(99); }, "rule 2", "id 20"},
        BrokenLevel{"layers out of order", [](LevelData& l) { std::swap(l.b[0], l.b[29]); }, "rule 4", "tile #"},
        BrokenLevel{"one layer",
                    [](LevelData& l) {
                      // Leaves the first twelve records, still a multiple of three, so that the
                      // count of tiles is no reason to refuse.
                      l.b.resize(12);
                      // The tiles that lay on these are gone, so their weights have to be 0 to
                      // match.
                      for (auto& b : l.b) b.w = 0;
                    },
                    "rule 5", "two layers"}),
    [](const auto& param) {
      std::string name = param.param.name;
      // Test names may hold letters, digits and underscores, but no spaces.
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(LevelFlowTest, ABackgroundReplacesThePreviousOneAndLetsItGo) {
  GameScene game;
  LevelManager& manager = game.manager();
  manager.LoadBackground("Assets/Res/0_basic/0_atlas/object/block02/block02_3");
  // Kept by the test so that its count can still be read after the manager has let the request go.
  auto first = manager.BackgroundRequest();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->error(), "");
  EXPECT_EQ(first->refCount, 1);
  ASSERT_TRUE(manager.background);
  EXPECT_TRUE(manager.background->texture);
  manager.LoadBackground("Assets/Res/0_basic/0_atlas/object/block02/block02_4");
  EXPECT_EQ(first->refCount, 0) << "released before the second is requested";
  EXPECT_NE(manager.BackgroundRequest(), first);
  // The picture on screen must be the one from the new request, not a leftover of the first.
  EXPECT_EQ(manager.background->texture,
            std::dynamic_pointer_cast<Stage::Texture2D>(manager.BackgroundRequest()->asset));
}

}  // namespace
