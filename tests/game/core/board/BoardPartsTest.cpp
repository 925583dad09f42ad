/*
 * Checks two sources of board visuals: the generator that gives each label a picture, and the pool
 * that gives each slot a material. The label mapping is drawn from the shared random state, so it
 * must be a full permutation and must repeat with the seed. Slot materials are copies of one
 * template whose render queues rise with the slot number.
 */
#include <gtest/gtest.h>

#include <set>

#include "GameScene.h"
#include "game/core/board/MaterialPool.h"
#include "stage/random/Random.h"

using namespace Game::Korrow;
using namespace GameTest;

namespace {

TEST(BoardPartsTest, EveryLabelShowsAPictureOfItsOwn) {
  GameScene game;
  game.manager().Prepare();
  const BlockSpriteGenerator& generator = *game.manager().SpriteGenerator();
  std::set<const Stage::Sprite*> pictures;
  std::set<int> arts;
  for (int label = 0; label < 27; ++label) {
    const auto sprite = generator.GetSprite(label);
    ASSERT_TRUE(sprite) << label;
    EXPECT_EQ(sprite->texture()->width(), 64);
    pictures.insert(sprite.get());
    arts.insert(generator.ArtNumber(label));
  }
  // 27 different numbers with 0 as the lowest and 26 as the highest leave no gap, so the labels
  // map one to one onto the pictures.
  EXPECT_EQ(pictures.size(), 27u);
  EXPECT_EQ(arts.size(), 27u);
  EXPECT_EQ(*arts.begin(), 0);
  EXPECT_EQ(*arts.rbegin(), 26);
  EXPECT_EQ(generator.GetSprite(27), nullptr) << "no picture past the last";
  EXPECT_EQ(generator.GetSprite(-1), nullptr) << "nor before the first";
}

TEST(BoardPartsTest, TheMappingIsRandomButReplaysFromASeed) {
  auto mapping = [](std::uint64_t seed) {
    // The generator draws its mapping when it is built, so the seed has to be set first.
    Stage::Random::Seed(seed);
    BlockSpriteGenerator generator(27);
    std::vector<int> arts;
    for (int label = 0; label < 27; ++label) arts.push_back(generator.ArtNumber(label));
    return arts;
  };
  EXPECT_EQ(mapping(5), mapping(5));
  EXPECT_NE(mapping(5), mapping(6));
}

TEST(BoardPartsTest, SlotMaterialsAreCopiesWithRisingRenderQueues) {
  MaterialPool pool;
  LogCapture log;
  EXPECT_EQ(pool.GetMat(0), nullptr) << "no template";
  EXPECT_TRUE(log.Has("no template material"));
  pool.template_ = std::make_shared<Stage::Material>("Slot", "UI/Default", 3000);
  const auto first = pool.GetMat(0);
  ASSERT_TRUE(first);
  // The queue is the template's plus 51 plus the slot: 3000 + 51 + 0 here, and 3000 + 51 + 8 =
  // 3059 for slot 8.
  EXPECT_EQ(first->renderQueue(), 3051);
  EXPECT_NE(first, pool.template_);
  EXPECT_EQ(pool.template_->renderQueue(), 3000) << "the template is untouched";
  EXPECT_EQ(pool.GetMat(8)->renderQueue(), 3059);
  EXPECT_EQ(pool.GetMat(4)->renderQueue(), 3055);
  EXPECT_EQ(pool.GetMat(0), first) << "cached";
  // Only slots 0, 8 and 4 were asked for, yet nine are cached: asking for slot 8 also fills the
  // slots before it.
  EXPECT_EQ(pool.CachedCount(), 9u);
  EXPECT_EQ(pool.GetMat(-1), nullptr);
}

}  // namespace
