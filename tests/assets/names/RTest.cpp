/*
 * Checks that a name turns into a content path by appending the suffix of its kind, with nothing
 * else changed. One table pairs the functions of R with their suffixes, and one test runs the same
 * names through the whole table, so a new kind needs only a new row.
 */
#include "assets/names/R.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hoard {
namespace {

struct Case {
  const char* kind;
  std::function<std::string(std::string_view)> get;
  std::string_view suffix;
};

const std::vector<Case>& Kinds() {
  static const std::vector<Case> kinds{
      {"scene", R::GetScene, ".scene.json"},
      {"template", R::GetTemplate, ".template.json"},
      {"atlas", R::GetAtlas, ".atlas.json"},
      {"asset", R::GetAsset, ".data.json"},
      {"png", R::GetPng, ".png"},
      {"sound", R::GetSound, ".wav"},
      {"level", R::GetLevelConfig, ".txt"},
      {"block", R::GetBlock, ".data.json"},
  };
  return kinds;
}

TEST(R, EachKindAppendsItsSuffixToTheUnchangedName) {
  for (const auto& kind : Kinds()) {
    EXPECT_EQ(kind.get("Assets/Res/UI/Main View"), "Assets/Res/UI/Main View" + std::string(kind.suffix)) << kind.kind;
    // An empty name is not refused; it gives the bare suffix.
    EXPECT_EQ(kind.get(""), std::string(kind.suffix)) << kind.kind;
    // A name that already ends with the suffix gets it a second time.
    const std::string once = kind.get("x");
    EXPECT_EQ(kind.get(once), once + std::string(kind.suffix)) << kind.kind;
  }
}

TEST(R, BlocksAreDataAssets) { EXPECT_EQ(R::GetBlock("Blocks/fruit"), R::GetAsset("Blocks/fruit")); }

}  // namespace
}  // namespace hoard
