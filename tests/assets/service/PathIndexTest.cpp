/*
 * Checks a map from paths to numbers while it grows, when a key is repeated, when a lookup misses
 * and when the key is empty.
 */
#include <gtest/gtest.h>

#include "assets/service/PathIndex.h"

namespace {

TEST(PathIndexTest, FindsWhatWasSetAndKeepsFirstInsertionOrder) {
  hoard::PathIndex index;
  EXPECT_EQ(index.Find("a"), nullptr);
  // Enough keys to grow the table several times.
  for (int i = 0; i < 5000; ++i) index.Set("Assets/Res/" + std::to_string(i) + ".png", i);
  index.Set("Assets/Res/7.png", -1);  // a repeated key takes the later value, keeps its place
  EXPECT_EQ(index.size(), 5000u);
  for (int i = 0; i < 5000; ++i) {
    const auto* value = index.Find("Assets/Res/" + std::to_string(i) + ".png");
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(*value, i == 7 ? -1 : i);
  }
  EXPECT_EQ(index.Find("Assets/Res/5000.png"), nullptr);
  EXPECT_EQ(index.Find(""), nullptr);
  const auto keys = index.Keys();
  // Key 7 was set twice but is still at place 7, and 4999 is still last, so the repeat neither
  // moved the key nor added one.
  EXPECT_EQ(keys[7], "Assets/Res/7.png");
  EXPECT_EQ(keys.back(), "Assets/Res/4999.png");
  index.Clear();
  EXPECT_TRUE(index.empty());
  EXPECT_EQ(index.Find("Assets/Res/1.png"), nullptr);
}

TEST(PathIndexTest, EmptyKeyIsAKeyLikeAnyOther) {
  hoard::PathIndex index;
  index.Reserve(2, 1);
  index.Set("", 3);
  index.Set("x", 4);
  // An empty key that was set must not be mistaken for a free place in the table.
  ASSERT_NE(index.Find(""), nullptr);
  EXPECT_EQ(*index.Find(""), 3);
  EXPECT_EQ(*index.Find("x"), 4);
}

}  // namespace
