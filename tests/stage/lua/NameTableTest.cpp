#include "stage/lua/NameTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Stage::Lua::NameTable;

// Addresses from one array sit a few bytes apart, the case the hashing has to spread.
TEST(NameTableTest, FindsEveryEntryThroughGrowthAndMissesTheRest) {
  std::vector<int> names(300), values(300);
  NameTable<int> table;
  EXPECT_EQ(table.Find(&names[0]), nullptr) << "empty";
  for (std::size_t i = 0; i < names.size(); i += 2) table.Insert(&names[i], &values[i]);
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(table.Find(&names[i]), i % 2 == 0 ? &values[i] : nullptr) << i;
  EXPECT_EQ(table.Find(nullptr), nullptr);
}

}  // namespace
