/*
 * Checks the aids offered during a level: taking the last tile back, completing a group,
 * rearranging the board, retrying, and the test whether a move is left. Most tests load and fly in
 * the same 30-tile level, then overwrite tile types by hand, so that the outcome follows from
 * those types and not from the random deal. Tiles get into the bar by taps, the aid is called on
 * the manager, and its effect is read from the bar, the deck list and the bound events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "GameScene.h"
#include "stage/random/Random.h"
#include "stage/time/Time.h"

using namespace Game::Korrow;
using namespace GameTest;

namespace {

// All above the types 0 to 3 that a deal at difficulty 4 gives, so an untouched tile cannot join a
// group by chance. A and B must stay neighbours: EliminateTest computes deck places from their
// difference.
constexpr int A = 20, B = 21, C = 22, D = 23, E = 24, F = 25, X = 26;

// A flown-in level whose tiles the test gives types of its own.
struct AidsTest : ::testing::Test {
  GameScene game;
  // Both references are bound from game, which therefore has to be declared first.
  LevelManager& manager = game.manager();
  ClearBar& bar = game.bar();

  void SetUp() override {
    Stage::Random::Seed(3);
    ASSERT_TRUE(game.Load("level30.txt", 4));
    game.FlyIn();
  }
  // Copies the pointers, so a test can still reach the same tiles after the manager's list has
  // changed.
  std::vector<Block*> Deck() {
    std::vector<Block*> tiles;
    for (const auto& ref : manager.DeckBlocks()) tiles.push_back(ref.get());
    return tiles;
  }
  // Puts free tiles of these types into the bar through taps, and lets them land.
  void FillBar(const std::vector<int>& types) {
    // The list is taken once, before the first tap, so tiles uncovered on the way are not used.
    // Three equal types would form a group and leave the bar. A failed assertion here leaves this
    // helper, not the calling test.
    auto free = game.FreeTiles();
    ASSERT_GE(free.size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
      free[i]->SetType(types[i]);
      game.TapAndLand(*free[i]);
    }
    game.Settle();
  }
  std::vector<int> DeckTypes() {
    std::vector<int> types;
    for (Block* tile : Deck()) types.push_back(tile->type);
    return types;
  }
};

TEST_F(AidsTest, BackSendsTheLastTileHomeWhereItCoversItsChildrenAgain) {
  EXPECT_FALSE(manager.Back()) << "an empty bar";
  Block* tile = game.FreeTiles().back();
  ASSERT_FALSE(tile->Children().empty());
  int changed = 0;
  manager.BindBlockChanged([&] { ++changed; });
  game.Tap(*tile);
  game.Settle();
  Block& child = *tile->Children().front();
  const int uncovered = child.Weight();
  EXPECT_TRUE(manager.Back());
  // Bound before the tap, so the count covers the tap and the take-back.
  EXPECT_EQ(changed, 2);
  EXPECT_TRUE(tile->IsOnDeck());
  EXPECT_EQ(manager.DeckBlocks().back().get(), tile) << "listed last";
  EXPECT_FALSE(tile->IsInteractable()) << "takes taps once home";
  game.RunUntil([&] { return !tile->blockMover.HasMove(); });
  EXPECT_EQ(tile->transform().localPosition(), tile->OriginPos());
  EXPECT_TRUE(tile->IsInteractable());
  // The tap had lifted one cover from the child; the tile lying on it again adds that one back.
  EXPECT_EQ(child.Weight(), uncovered + 1);
  EXPECT_TRUE(bar.IsEmpty());
}

TEST_F(AidsTest, BackTurnsAFlyingTileWhoseArrivalIsNeverReported) {
  auto free = game.FreeTiles();
  for (int i = 0; i < 2; ++i) {
    free[static_cast<std::size_t>(i)]->SetType(A);
    game.Tap(*free[static_cast<std::size_t>(i)]);
  }
  game.Settle();
  // Two A already rest in the bar, so this third one would complete a group if its arrival were
  // still reported. The extra second after settling gives such a late report time to show up.
  free[2]->SetType(A);
  int groups = 0;
  manager.BindEliminateEvent([&](int) { ++groups; });
  game.Tap(*free[2]);
  ASSERT_TRUE(free[2]->IsMoving());
  EXPECT_TRUE(manager.Back());
  game.Settle();
  game.RunFor(1);
  EXPECT_EQ(groups, 0);
  EXPECT_EQ(game.BarTypes(), (std::vector<int>{A, A}));
  EXPECT_EQ(free[2]->transform().localPosition(), free[2]->OriginPos());
}

struct EliminateCase {
  const char* name;
  std::vector<int> bar;
  bool answer;
  std::vector<int> after;  // the bar once the insertions have landed, before any group goes
};

class EliminateTest : public AidsTest, public ::testing::WithParamInterface<EliminateCase> {};

TEST_P(EliminateTest, BringsTheTilesAGroupNeeds) {
  FillBar(GetParam().bar);
  // Board tiles of the types the case asks for, the last listed being the ones to go.
  auto deck = Deck();
  for (int type : {A, B}) {
    // A goes to deck places 0 to 2 and B to places 3 to 5.
    for (int k = 0; k < 3; ++k) deck[static_cast<std::size_t>(k + (type - A) * 3)]->SetType(type);
  }
  int changed = 0;
  manager.BindBlockChanged([&] { ++changed; });
  int groups = 0;
  manager.BindEliminateEvent([&](int) { ++groups; });
  EXPECT_EQ(manager.Eliminate(), GetParam().answer);
  // The difference in length is the number of tiles brought in: 2, 1 and 0 for the three cases.
  // One change report is expected per tile.
  const std::size_t inserted = GetParam().after.size() - GetParam().bar.size();
  EXPECT_EQ(changed, static_cast<int>(inserted));
  // Read before another frame runs: the bar's list already holds the new tiles, while a completed
  // group has not gone yet.
  EXPECT_EQ(game.BarTypes(), GetParam().after);
  // A tile may be fetched from under others, where it was dimmed; in the bar it has to be lit.
  for (const auto& ref : bar.CurrentList()) EXPECT_EQ(ref->graphic.graphic->color, ref->graphic.activeColor);
}

// The bar has seven places. With three tiles in it, the two A missing for the leftmost type fit (3
// + 2 = 5). With six in it two would not fit, so the pair of B gets its one tile (6 + 1 = 7). Six
// different types need two each, and nothing is done.
INSTANTIATE_TEST_SUITE_P(
    Cases, EliminateTest,
    ::testing::Values(EliminateCase{"two_more_for_the_leftmost", {A, B, B}, true, {A, A, A, B, B}},
                      EliminateCase{
                          "one_more_for_a_pair_when_short_of_room", {A, B, B, C, D, E}, true, {A, B, B, B, C, D, E}},
                      EliminateCase{"nothing_when_no_pair_and_no_room", {A, B, C, D, E, F}, false, {A, B, C, D, E, F}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(AidsTest, EliminateOnAnEmptyBarSendsAGroupOfATopLayerType) {
  for (Block* tile : Deck()) tile->SetType(B);
  // This level has layers 0 to 2, so index 2 is the top one, and it alone holds type A.
  for (const auto& ref : manager.LayerList()[2].BlockList()) ref->SetType(A);
  int groups = 0;
  manager.BindEliminateEvent([&](int) { ++groups; });
  EXPECT_TRUE(manager.Eliminate());
  EXPECT_EQ(game.BarTypes(), (std::vector<int>{A, A, A}));
  game.Settle();
  EXPECT_EQ(groups, 1);
}

TEST_F(AidsTest, InsertingMoreThanTheBoardHoldsWarnsPerMissingTile) {
  for (Block* tile : Deck()) tile->SetType(B);
  FillBar({C});
  LogCapture log;
  // One C lies in the bar and the board is all B, so both missing tiles are warned about; the
  // answer is true all the same.
  EXPECT_TRUE(manager.Eliminate());
  EXPECT_EQ(log.Count("block为空！检查是否传入的数量是错误的"), 2);
  EXPECT_EQ(game.BarTypes(), (std::vector<int>{C}));
}

TEST_F(AidsTest, RearrangeMovesThePiecesAGroupNeedsToTheLastBoardTiles) {
  // Board A, B, X, C, X, … and one X in the bar: the X helper needs two.
  FillBar({X});
  auto deck = Deck();
  const std::size_t n = deck.size();
  std::vector<int> before;
  for (std::size_t i = 0; i < n; ++i) {
    deck[i]->SetType(static_cast<int>(i % 4));
    before.push_back(deck[i]->type);
  }
  deck[2]->SetType(X);
  deck[4]->SetType(X);
  before[2] = before[4] = X;
  int flyIns = 0;
  manager.BindBlockFlyInEvent([&] { ++flyIns; });
  manager.Rearrange();
  // The other types close up in their order: the entry at place 3 moves to 2 and the one at 5 to
  // 3, which leaves the last two places to X.
  std::vector<int> expected;
  for (std::size_t i = 0; i < n; ++i)
    if (i != 2 && i != 4) expected.push_back(before[i]);
  expected.push_back(X);
  expected.push_back(X);
  EXPECT_EQ(DeckTypes(), expected);
  for (Block* tile : deck) EXPECT_NE(tile->transform().localPosition(), tile->OriginPos()) << "off to the side again";
  // Long enough for the whole fly-in: three layers at 0.2 s and a flight of 0.5 s make 1.1 s.
  game.RunFor(2);
  EXPECT_EQ(flyIns, 3);
  for (Block* tile : deck) EXPECT_EQ(tile->transform().localPosition(), tile->OriginPos());
}

TEST_F(AidsTest, RearrangePrefersAPairInTheBarAndWithAnEmptyBarTheFirstTilesType) {
  FillBar({A, X, X});
  auto deck = Deck();
  for (Block* tile : deck) tile->SetType(B);
  deck[0]->SetType(A);
  deck[1]->SetType(X);
  deck[3]->SetType(X);
  // The pair of X lacks one tile, so one X goes to the end and the other stays on the board. Had
  // the leftmost type, A, been chosen, the A at place 0 would have moved.
  manager.Rearrange();
  auto types = DeckTypes();
  EXPECT_EQ(types.back(), X) << "one X, the first in board order, moves last";
  EXPECT_EQ(types[0], A);
  EXPECT_EQ(std::count(types.begin(), types.end(), X), 2);
  EXPECT_EQ(types[types.size() - 2], B);
}

TEST(RearrangeTest, WithAnEmptyBarTheFirstTilesTypeThreeOfThemMovesLast) {
  GameScene game;
  ASSERT_TRUE(game.Load("level30.txt", 4));
  game.FlyIn();
  std::vector<Block*> board;
  for (const auto& ref : game.manager().DeckBlocks()) board.push_back(ref.get());
  // Type 0 sits at places 0, 5, 10 and so on. The first three of them go to the end, so the 1 from
  // place 1 comes to the front.
  for (std::size_t i = 0; i < board.size(); ++i) board[i]->SetType(static_cast<int>(i % 5));
  std::multiset<int> before;
  for (Block* tile : board) before.insert(tile->type);
  game.manager().Rearrange();
  std::vector<int> after;
  for (Block* tile : board) after.push_back(tile->type);
  EXPECT_EQ(std::vector<int>(after.end() - 3, after.end()), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(std::multiset<int>(after.begin(), after.end()), before) << "the same types, moved";
  EXPECT_EQ(after[0], 1) << "the rest shift down in their order";
}

TEST_F(AidsTest, RetryTakesTheBarBackAndRearrangesAfterAPause) {
  FillBar({A, B});
  std::vector<Block*> inBar;
  for (const auto& ref : bar.CurrentList()) inBar.push_back(ref.get());
  double flyIn = -1;
  manager.BindBlockFlyInEvent([&] {
    // The event comes once per layer; the first time is the one wanted.
    if (flyIn < 0) flyIn = Stage::Time::time();
  });
  const double start = Stage::Time::time();
  manager.Retry();
  game.Step(3);
  EXPECT_TRUE(bar.IsEmpty()) << "both taken back, one a frame";
  for (Block* tile : Deck()) {
    // The two tiles just taken back are left out, as the check is about those that stayed on the
    // board.
    if (std::find(inBar.begin(), inBar.end(), tile) == inBar.end()) {
      EXPECT_FALSE(tile->IsInteractable());
    }
  }
  ASSERT_TRUE(game.RunUntil([&] { return flyIn >= 0; }));
  // Three frames of take-backs, the pause, then the first layer's step of the new fly-in.
  EXPECT_NEAR(flyIn - start, 3 * kFrame + 0.85 + 0.2, 2 * kFrame);
  for (Block* tile : Deck()) EXPECT_TRUE(tile->IsInteractable());
  game.RunFor(2);
  EXPECT_EQ(manager.DeckBlocks().size(), 30u);
  // Everything is back on the board: every tile is covered exactly as the level file says,
  // also under tiles whose flight home the fly-in cut short.
  for (Block* tile : Deck()) EXPECT_EQ(tile->Weight(), tile->Data().w) << "tile " << tile->ID();
}

TEST_F(AidsTest, MoveCheckCountsFreeBoardTilesAndTheBar) {
  // A type of its own for every tile, so no group is possible except through the A set below.
  for (Block* tile : Deck()) tile->SetType(100 + tile->ID());
  auto free = game.FreeTiles();
  free[0]->SetType(A);
  free[1]->SetType(A);
  EXPECT_FALSE(manager.HaveCanEliminateBlock()) << "two free A and none in the bar";
  free[2]->SetType(A);
  game.Tap(*free[2]);
  EXPECT_TRUE(manager.HaveCanEliminateBlock()) << "two free A and one in the bar";
  Block* covered = nullptr;
  for (Block* tile : Deck())
    if (!tile->IsTopObj()) covered = tile;
  ASSERT_NE(covered, nullptr);
  // Three A are still around, one free, one in the bar and one covered; without the covered one
  // they are too few.
  free[1]->SetType(B);
  covered->SetType(A);
  EXPECT_FALSE(manager.HaveCanEliminateBlock()) << "covered tiles do not count";
}

}  // namespace
