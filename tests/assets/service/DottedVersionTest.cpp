/*
 * Pins down version texts from two sides: the first test parses them into four parts and writes
 * the valid ones back, and the second orders the parsed results.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "assets/service/DottedVersion.h"

using hoard::DottedVersion;

namespace {

TEST(DottedVersionTest, ParsesTwoToFourWholeNumbersAndWritesThemBack) {
  struct Case {
    const char* text;
    // Holds no value for a text that must be refused. In a parsed version -1 marks a missing part,
    // so 2.10 is written back as 2.10 and not as 2.10.0.0.
    std::optional<DottedVersion> parsed;
  };
  const Case cases[] = {
      {"1.0.3", DottedVersion{1, 0, 3, -1}},
      {"2.10", DottedVersion{2, 10, -1, -1}},
      {"1.2.3.4", DottedVersion{1, 2, 3, 4}},
      {"0.0", DottedVersion{0, 0, -1, -1}},
      {"", std::nullopt},
      {"1", std::nullopt},
      {"1.", std::nullopt},
      {".1", std::nullopt},
      {"1..2", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"a.b", std::nullopt},
      {"1.x", std::nullopt},
      {"-1.0", std::nullopt},
      {"+1.0", std::nullopt},
      {"1.0 ", std::nullopt},
      {"1.99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DottedVersion::Parse(c.text), c.parsed);
    if (c.parsed) {
      EXPECT_EQ(c.parsed->ToString(), c.text);
    }
  }
}

TEST(DottedVersionTest, OrdersPartByPartWithMissingPartsLowest) {
  struct Case {
    const char* lower;
    const char* higher;
  };
  // A missing part holds -1, which is below 0, so 1.2 comes before 1.2.0. Parts compare as
  // numbers, so 1.2 also comes before 1.10.
  for (const Case c : {Case{"1.2.0", "1.10.0"}, Case{"1.2", "1.2.0"}, Case{"1.2.3", "1.2.3.0"}, Case{"1.9.9.9", "2.0"},
                       Case{"1.2", "1.10"}, Case{"0.9.10", "1.0"}}) {
    SCOPED_TRACE(std::string(c.lower) + " < " + c.higher);
    const auto lower = DottedVersion::Parse(c.lower);
    const auto higher = DottedVersion::Parse(c.higher);
    ASSERT_TRUE(lower && higher);
    EXPECT_LT(*lower, *higher);
    EXPECT_GT(*higher, *lower);
  }
  EXPECT_EQ(DottedVersion::Parse("1.2.3.4"), DottedVersion::Parse("1.2.3.4"));
}

}  // namespace
