/*
 * Plays the bar of a loaded level frame by frame and checks where tiles line up, when three of a
 * type vanish, when the bar fails and how far it widens. Tests set the type of free board tiles
 * and then either land them one after another or insert them and stop time in mid-flight to look
 * at the bar. The bar reports back through actions, whose listeners in the fixture keep running
 * totals, so expected numbers count from SetUp on. Order in the bar is settled at insertion, while
 * groups and failure are settled on landing, and several tests depend on that difference.
 */
#include <gtest/gtest.h>

#include "GameScene.h"

using namespace Game::Korrow;
using namespace GameTest;

namespace {

// The tests compare these values for equality alone. Their numeric order has no effect on the bar:
// adding A to {B, A, C} gives {B, A, A, C}, not a sorted row.
constexpr int A = 20, B = 21, C = 22, D = 23;

// The bar of the game-play scene, fed with free tiles of a flown-in level.
struct ClearBarTest : ::testing::Test {
  GameScene game;
  // Refers into game, so game has to stay declared above it: members are initialised in
  // declaration order.
  ClearBar& bar = game.bar();
  // Taken once in SetUp and not refreshed. An index used earlier still names the same tile, which
  // may be in the bar by now, so tests go on to unused indices.
  std::vector<Block*> free;
  int groups = 0, failures = 0, changes = 0;
  std::vector<int> middles;

  void SetUp() override {
    ASSERT_TRUE(game.Load("level30.txt", 4));
    game.FlyIn();
    free = game.FreeTiles();
    // The highest fixed index in the tests is 8, which needs nine free tiles.
    ASSERT_GE(free.size(), 9u);
    bar.eliminateAction.Add([&](int middle) { ++groups, middles.push_back(middle); });
    bar.failedAction.Add([&] { ++failures; });
    bar.blockChangedAction.Add([&] { ++changes; });
  }
  Block& Tile(std::size_t i, int type) {
    free[i]->SetType(type);
    return *free[i];
  }
  // Uses up free[0] to free[n-1] for n types and waits for each landing before the next tap.
  // Callers add further tiles from index n on.
  void Land(const std::vector<int>& types) {
    for (std::size_t i = 0; i < types.size(); ++i) game.TapAndLand(Tile(i, types[i]));
  }
};

struct InsertCase {
  std::vector<int> bar;
  int added;
  std::vector<int> after;
};

class InsertOrderTest : public ClearBarTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertOrderTest, ATileJoinsTheFirstRunOfItsTypeOnTheRight) {
  Land(GetParam().bar);
  // The order is read straight after the insertion, before the tile has landed. Index 8 stays
  // clear of the tiles used by Land, at most three here.
  bar.Insert(Tile(8, GetParam().added));
  EXPECT_EQ(game.BarTypes(), GetParam().after);
  game.Settle();
  // Every tile sits on its slot and draws with that slot's material.
  for (std::size_t i = 0; i < bar.CurrentList().size(); ++i) {
    const Block& tile = *bar.CurrentList()[i];
    EXPECT_EQ(tile.transform().localPosition(), bar.SlotPosition(static_cast<int>(i)));
    ASSERT_TRUE(tile.graphic.graphic->material);
    // Draw order follows the slot: slot 0 expects 3051 and slot 3 expects 3054. A tile pushed to
    // the right must therefore get new material settings along with its new position.
    EXPECT_EQ(tile.graphic.graphic->material->renderQueue(), 3051 + static_cast<int>(i));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertOrderTest,
                         ::testing::Values(InsertCase{{A, B, C}, B, {A, B, B, C}},
                                           InsertCase{{A, B, C}, D, {A, B, C, D}}, InsertCase{{}, A, {A}},
                                           InsertCase{{B, A, C}, A, {B, A, A, C}},
                                           InsertCase{{B, B, C}, C, {B, B, C, C}}));

TEST_F(ClearBarTest, AGroupGoesOnceAllThreeHaveLandedAndTheGapClosesAfterAPause) {
  Land({A, B, B, C});
  EXPECT_EQ(changes, 4);
  // Land used indices 0 to 3. The new B enters at slot 3 and pushes C to slot 4, so the run of B
  // covers slots 1 to 3 and its middle is 2.
  Block& last = Tile(5, B);
  bar.Insert(last);
  EXPECT_EQ(game.BarTypes(), (std::vector<int>{A, B, B, B, C}));
  Block& c = *bar.CurrentList()[4];
  game.RunUntil([&] { return !last.IsMoving(); });
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(middles, (std::vector<int>{2}));
  EXPECT_EQ(changes, 5) << "removing a group raises no block change";
  EXPECT_EQ(game.BarTypes(), (std::vector<int>{A, C}));
  // C is already second in the list here but still stands at slot 4, because list and positions
  // are updated at different times.
  const Stage::Vector3 slot4 = bar.SlotPosition(4);
  // Stops one frame short of the pause. The next two frames step across its end, so C has begun to
  // slide without having arrived.
  game.RunFor(0.25 - kFrame);
  EXPECT_EQ(c.transform().localPosition(), slot4) << "waits a quarter second";
  game.RunFor(2 * kFrame);
  EXPECT_NE(c.transform().localPosition(), slot4);
  game.RunFor(0.2);
  EXPECT_EQ(c.transform().localPosition(), bar.SlotPosition(1));
  EXPECT_TRUE(bar.IsRearranging()) << "the second pause";
  game.RunFor(0.25);
  EXPECT_FALSE(bar.IsRearranging());
  EXPECT_EQ(failures, 0);
}

// A run makes a group only once all three of its tiles have landed, whichever landing asks.
struct FlightCase {
  const char* what;
  std::vector<int> landed;  // before the two flights
  int far;                  // flies from the far side of the board
  int near;                 // flies from close to the bar and lands first
  std::vector<int> whileFlying;
  std::vector<int> after;  // once the far one has landed
  // GoogleTest finds this overload through the argument's type and prints the case name in place
  // of the raw bytes of the struct.
  friend void PrintTo(const FlightCase& c, std::ostream* out) { *out << c.what; }
};

class FlightTest : public ClearBarTest, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(FlightTest, ARunWithATileStillFlyingMakesNoGroupUntilItLands) {
  const FlightCase& c = GetParam();
  Land(c.landed);
  const std::size_t n = c.landed.size();
  const Stage::Vector3 slot = bar.SlotPosition(static_cast<int>(n));
  // Sorts by falling distance from the first empty slot, which puts the farthest tile at n and the
  // nearest at the end. The first n tiles are left out because they are already in the bar.
  std::sort(free.begin() + static_cast<std::ptrdiff_t>(n), free.end(), [&](Block* a, Block* b) {
    return (a->transform().localPosition() - slot).Magnitude() > (b->transform().localPosition() - slot).Magnitude();
  });
  Block& far = Tile(n, c.far);
  Block& near = Tile(free.size() - 1, c.near);
  bar.Insert(far);
  bar.Insert(near);
  game.RunUntil([&] { return !near.IsMoving(); });
  // The case proves something only while the far tile is still in the air when the near one lands,
  // so this stops the test otherwise.
  ASSERT_TRUE(far.IsMoving());
  EXPECT_EQ(groups, 0);
  EXPECT_EQ(game.BarTypes(), c.whileFlying);
  game.RunUntil([&] { return !far.IsMoving(); });
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(game.BarTypes(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlightTest,
    ::testing::Values(FlightCase{"the third lands before the second", {B}, B, B, {B, B, B}, {}},
                      FlightCase{"another type lands while the third flies", {A, A}, A, B, {A, A, A, B}, {B}}));

TEST_F(ClearBarTest, SevenLandedTilesWithoutAGroupFail) {
  // With the C below, the bar holds two A, two B, two C and one D: seven tiles and no group of
  // three.
  Land({A, B, C, D, A, B});
  EXPECT_EQ(failures, 0);
  game.TapAndLand(Tile(6, C));
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(bar.CanInsert());
  bar.Insert(Tile(7, D));
  EXPECT_EQ(bar.GetUsedCount(), 7) << "refused: no event, no movement";
  EXPECT_EQ(changes, 7);
  EXPECT_TRUE(free[7]->IsOnDeck());
}

TEST_F(ClearBarTest, AGroupStillLandingLeavesRoomForAnEighthTile) {
  // Two each of A, C and D fill six slots. The A added next completes a group in flight, so 7 - 3
  // = 4 tiles count against the limit and an eighth may enter.
  Land({A, C, D, A, C, D});
  bar.Insert(Tile(6, A));
  ASSERT_EQ(bar.GetUsedCount(), 7);
  EXPECT_TRUE(bar.CanInsert()) << "the three A are about to vanish: 4 tiles count";
  bar.Insert(Tile(7, B));
  EXPECT_EQ(bar.GetUsedCount(), 8);
}

TEST_F(ClearBarTest, TheBarWidensToNineSlotsAndNoFurther) {
  LogCapture log;
  EXPECT_EQ(bar.ClearCount(), 7);
  // Two calls take the count from 7 to 9. The third changes nothing and writes the log line
  // checked below.
  bar.ExpandCount();
  bar.ExpandCount();
  bar.ExpandCount();
  EXPECT_EQ(bar.ClearCount(), 9);
  EXPECT_EQ(log.Count("不能再拓展了"), 1);
  bar.Reset();
  EXPECT_EQ(bar.ClearCount(), 9) << "a reset keeps the widened count";
}

TEST_F(ClearBarTest, QueriesOnTheBar) {
  EXPECT_EQ(bar.GetRightBlock(), nullptr);
  EXPECT_EQ(changes, 0) << "nothing to take back, nothing raised";
  EXPECT_EQ(bar.GetLeftBlock(), nullptr);
  EXPECT_EQ(bar.GetSameTypeBlock(), -1);
  Land({A, A, B, B});
  EXPECT_EQ(bar.GetSameTypeBlock(), A);
  EXPECT_EQ(bar.GetTypeCount(B), 2);
  EXPECT_EQ(bar.GetTypeCount(C), -1);
  EXPECT_TRUE(bar.HaveEnoughSpace());
  EXPECT_EQ(bar.GetLeftBlock()->type, A);
  // Takes the tile out of the bar, unlike GetLeftBlock: four landings and this removal make the 5
  // changes expected below.
  Block* right = bar.GetRightBlock();
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->type, B);
  EXPECT_EQ(changes, 5);
  right->BackToOriginPos();
  // Takes out the other B as well, leaving {A, A}, so the B landed next gives {A, A, B}.
  bar.GetRightBlock()->BackToOriginPos();
  game.Settle();
  game.TapAndLand(Tile(5, B));
  EXPECT_EQ(game.BarTypes(), (std::vector<int>{A, A, B}));
  EXPECT_EQ(bar.GetSameTypeBlock(), A);
  bar.Reset();
  EXPECT_TRUE(bar.IsEmpty());
}

TEST_F(ClearBarTest, ASlotChangeDuringTheFlightLandsOnTheNewSlotAndStillChecks) {
  Land({A, A});
  Block& b = Tile(2, B);
  bar.Insert(b);
  ASSERT_TRUE(b.IsMoving());
  EXPECT_FALSE(b.IsInteractable()) << "no taps while flying";
  bar.Insert(Tile(3, A));  // joins the A run: B slides from slot 2 to slot 3 mid-flight
  game.RunUntil([&] { return !b.IsMoving(); });
  EXPECT_EQ(b.transform().localPosition(), bar.SlotPosition(3));
  // Once B has landed, the three A vanish and B closes the gap from slot 3 to slot 0.
  game.Settle();
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(game.BarTypes(), (std::vector<int>{B}));
  EXPECT_EQ(bar.CurrentList()[0]->transform().localPosition(), bar.SlotPosition(0));
}

}  // namespace
