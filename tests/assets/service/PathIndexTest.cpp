#include <gtest/gtest.h>

#include "assets/service/PathIndex.h"

#include <string>
#include <vector>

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

TEST(PathIndexTest, AssignMakesWhatSettingEachKeyInOrderMakes) {
  // Repeated keys (the later value wins, the first place stays), an empty key, and enough
  // keys that the look-ahead runs past the table's first lines; the index held keys before.
  std::vector<std::string> keys;
  for (int i = 0; i < 3000; ++i) keys.push_back("Assets/Res/" + std::to_string(i % 2500) + ".png");
  keys.insert(keys.begin() + 10, "");
  std::string text;
  std::vector<std::uint32_t> ends;
  std::vector<std::int32_t> values;
  hoard::PathIndex bySet;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    text += keys[k];
    ends.push_back(static_cast<std::uint32_t>(text.size()));
    values.push_back(static_cast<std::int32_t>(k));
    bySet.Set(keys[k], static_cast<std::int32_t>(k));
  }
  hoard::PathIndex assigned;
  assigned.Set("gone", 1);
  assigned.Assign(text, ends, values);
  EXPECT_EQ(assigned.Keys(), bySet.Keys());
  EXPECT_EQ(assigned.Find("gone"), nullptr);
  for (const auto& key : keys) {
    ASSERT_NE(assigned.Find(key), nullptr) << key;
    EXPECT_EQ(*assigned.Find(key), *bySet.Find(key)) << key;
  }
  EXPECT_EQ(*assigned.Find("Assets/Res/3.png"), 2504);  // the second of its name
  assigned.Set("Assets/Res/new.png", 9);                // and it grows on as before
  EXPECT_EQ(*assigned.Find("Assets/Res/new.png"), 9);
  EXPECT_EQ(*assigned.Find("Assets/Res/4.png"), 2505);
}

}  // namespace
