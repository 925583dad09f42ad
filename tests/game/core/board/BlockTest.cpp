/*
 * Checks how a tile reacts to what lies on top of it, and how tiles are made and reused. A tile's
 * weight is the number of tiles still covering it; tapping a cover away lowers the weight of the
 * tiles below, and sending the cover back raises it again. Weight decides whether a tile on the
 * board takes taps and is lit. The board tests load a level and finish the fly-in before touching
 * a tile, while the pool tests work on the template tile and need no level.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GameScene.h"
#include "game/core/board/BlockFactory.h"
#include "game/core/board/BlockPool.h"
#include "stage/ui/EventSystem.h"

using namespace Game::Korrow;
using namespace GameTest;

namespace {

struct BlockTest : ::testing::Test {
  GameScene game;
  LevelManager& manager = game.manager();

  Block& ById(int id) { return *manager.BlockDic().at(id); }
  static bool Lit(const Block& tile) { return tile.graphic.graphic->color == tile.graphic.activeColor; }
  // What a pointer sees where the tile is: enter, click and exit go to the topmost target.
  static void Touch(Block& tile) {
    // The handlers are called on the tile itself without a raycast, so even a covered tile
    // receives them and has to refuse the tap from its own state.
    Stage::PointerEventData data;
    tile.OnPointerEnter(data);
    tile.OnPointerClick(data);
    tile.OnPointerExit(data);
  }
};

TEST_F(BlockTest, ACoveredTileIgnoresTapsUntilTheTileAboveHasLeft) {
  ASSERT_TRUE(game.Load("level6.txt", 2));
  game.FlyIn();
  Block& bottom = ById(0);
  Block& top = ById(3);
  // In this level tile 3 lies on tile 0 and is its one cover.
  ASSERT_EQ(bottom.Weight(), 1);
  EXPECT_FALSE(Lit(bottom));
  int pressed = 0;
  manager.BindPressBlockEvent([&] { ++pressed; });
  Touch(bottom);
  EXPECT_TRUE(bottom.IsOnDeck()) << "a covered tile takes no taps";
  EXPECT_EQ(pressed, 0);
  // The player's finger on that spot hits the tile on top.
  EXPECT_EQ(game.app().Module<Stage::EventSystem>().RaycastTop(GameScene::ScreenPoint(bottom)).object->parent(),
            &top.sceneObject());
  game.Tap(top);
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(top.IsInteractable()) << "no taps while it flies";
  EXPECT_FALSE(top.IsOnDeck());
  EXPECT_TRUE(top.IsMoving());
  // The tile below is freed when its cover leaves the board, not when the cover reaches the bar:
  // top is still moving at this point.
  EXPECT_TRUE(bottom.IsTopObj());
  EXPECT_TRUE(Lit(bottom)) << "uncovered, it lights up";
  game.RunUntil([&] { return !top.IsMoving(); });
  game.Tap(bottom);
  EXPECT_FALSE(bottom.IsOnDeck());
}

TEST_F(BlockTest, ATileUnderTwoIsFreeOnlyWhenBothHaveLeft) {
  ASSERT_TRUE(game.Load("level30.txt", 4));
  game.FlyIn();
  // A layer-1 tile covered by exactly two layer-2 tiles.
  Block* target = nullptr;
  std::vector<Block*> above;
  for (const auto& [id, ref] : manager.BlockDic()) {
    if (ref->Data().l != 1 || ref->Weight() != 2) continue;
    above.clear();
    for (const auto& [other, upper] : manager.BlockDic()) {
      // The list c holds the ids of the tiles that a tile covers, so finding the covers of one
      // tile means searching the lists of all the others.
      const auto& c = upper->Data().c;
      if (std::find(c.begin(), c.end(), id) != c.end()) above.push_back(upper.get());
    }
    // Both covers have to be free themselves, or the taps below would not move them.
    if (above.size() == 2 && above[0]->IsTopObj() && above[1]->IsTopObj()) {
      target = ref.get();
      break;
    }
  }
  ASSERT_NE(target, nullptr);
  // Weight goes from 2 to 1, which still blocks the tile. Only the second departure brings it to
  // 0.
  game.TapAndLand(*above[0]);
  EXPECT_FALSE(target->IsTopObj());
  EXPECT_FALSE(Lit(*target));
  game.TapAndLand(*above[1]);
  EXPECT_TRUE(target->IsTopObj());
  EXPECT_TRUE(Lit(*target));
}

TEST_F(BlockTest, SendingATileBackCoversItsChildrenAgain) {
  ASSERT_TRUE(game.Load("level6.txt", 2));
  game.FlyIn();
  Block& top0 = ById(3);
  Block& top1 = ById(4);
  Block& bottom0 = ById(0);
  Block& bottom1 = ById(1);
  game.TapAndLand(top0);
  game.TapAndLand(top1);
  // Possible only after top1 has left. It sets up the two situations compared below: bottom0 is on
  // the board and bottom1 is in the bar when their covers return.
  game.TapAndLand(bottom1);  // the child of top1 is in the bar now
  ASSERT_TRUE(Lit(bottom0));
  int offDeck = 0, onDeck = 0;
  // Added after the taps, so it counts the return alone: one call with true and none with false.
  top0.OnDeck.Add([&](Block&, bool on) { ++(on ? onDeck : offDeck); });
  top0.BackToOriginPos();
  top1.BackToOriginPos();
  EXPECT_EQ(onDeck, 1);
  EXPECT_EQ(offDeck, 0);
  game.RunUntil([&] { return !top0.blockMover.HasMove() && !top1.blockMover.HasMove(); });
  EXPECT_EQ(bottom0.Weight(), 1);
  EXPECT_FALSE(Lit(bottom0)) << "a child on the board turns inactive again";
  EXPECT_EQ(bottom1.Weight(), 1);
  EXPECT_FALSE(bottom1.IsOnDeck()) << "a child in the bar only gains weight";
  // Weight 1 would darken a tile on the board, but a tile in the bar stays lit.
  EXPECT_TRUE(Lit(bottom1));
  EXPECT_TRUE(top0.IsInteractable());
}

TEST_F(BlockTest, PressFeedbackScalesAndHighlightsAFreeTile) {
  ASSERT_TRUE(game.Load("level6.txt", 2));
  game.FlyIn();
  Block& top = ById(3);
  Stage::PointerEventData data;
  top.OnPointerEnter(data);
  ASSERT_TRUE(top.graphic.matReplacer);
  EXPECT_EQ(top.graphic.graphic->material, top.graphic.matReplacer->mat) << "highlight on";
  // A quarter of a second is enough for the scale change to finish, so the final scale can be
  // compared exactly.
  game.RunFor(0.25);
  EXPECT_EQ(top.graphic.root->localScale(), top.graphic.pressScale);
  top.OnPointerExit(data);
  // The tile has not been in the bar and has no slot material, so taking the highlight off leaves
  // null.
  EXPECT_EQ(top.graphic.graphic->material, nullptr);
  game.RunFor(0.25);
  EXPECT_EQ(top.graphic.root->localScale(), top.graphic.normalScale);
  top.SetActive(false);
  EXPECT_FALSE(Lit(top));
}

TEST_F(BlockTest, ThePoolMakesTilesFromTheTemplateAndHandsBackTheLastOneRecycled) {
  BlockPool& pool = BlockPool::Instance();
  EXPECT_EQ(pool.sceneObject().name(), "[BlockPool]");
  EXPECT_EQ(pool.sceneObject().layer(), 12);
  Block* made = pool.GetBlock();
  ASSERT_NE(made, nullptr);
  // The template is looked up by its tag. A copy that kept the tag could be found in its place.
  EXPECT_EQ(made->sceneObject().tag(), "Untagged") << "the template stays the only tile tagged Block";
  EXPECT_EQ(Stage::SceneObject::FindWithTag("Block")->name(), "Block");
  ASSERT_TRUE(made->graphic.graphic);
  // If the copy still pointed at the template's image, colouring the copy would recolour the
  // template.
  EXPECT_NE(made->graphic.graphic.get(),
            Stage::SceneObject::FindWithTag("Block")->GetComponentInChildren<Stage::Image>())
      << "references point into the copy";
  int calls = 0;
  // Listeners left by one user must not reach the next. Release has to clear all three actions,
  // and it must not raise any of them, since calls stays at 0.
  made->OnPress.Add([&] { ++calls; });
  made->OnDeck.Add([&](Block&, bool) { ++calls; });
  made->OnDestroy.Add([&](Block&) { ++calls; });
  made->Release();
  EXPECT_EQ(pool.Count(), 1u);
  EXPECT_EQ(made->transform().parent(), &pool.transform());
  // Were the tile stored twice, two later GetBlock calls would hand the same tile to two owners.
  made->Release();
  EXPECT_EQ(pool.Count(), 1u) << "a tile is pooled once";
  Block* again = pool.GetBlock();
  EXPECT_EQ(again, made);
  EXPECT_TRUE(again->OnPress.empty());
  EXPECT_TRUE(again->OnDeck.empty());
  EXPECT_TRUE(again->OnDestroy.empty());
  EXPECT_EQ(calls, 0);
}

TEST(BlockFactoryTest, WithoutATemplateThereIsNoTileAndALogLine) {
  Stage::App app;
  LogCapture log;
  EXPECT_EQ(BlockFactory::CreateBlock(), nullptr);
  EXPECT_TRUE(log.Has("no object tagged \"Block\""));
  // The pool passes the factory's null on, so callers have to check for it.
  EXPECT_EQ(BlockPool::Instance().GetBlock(), nullptr);
}

}  // namespace
