/*
 * Runs IsSafeName over a table of names and checks which ones pass as plain relative paths.
 */
#include <gtest/gtest.h>

#include "assets/manifest/SafeName.h"

namespace {

struct NameCase {
  const char* name;
  bool safe;
};

class SafeNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeNameTest, OnlyPlainRelativePathsPass) {
  EXPECT_EQ(hoard::IsSafeName(GetParam().name), GetParam().safe) << GetParam().name;
}

// Dots matter only when they make up a whole path segment: "a..b" and "ui.hd" pass, while "a/..",
// "./a" and "../x" fail. Empty segments, as in "a//b" or "a/", fail too, as do backslashes and
// colons.
INSTANTIATE_TEST_SUITE_P(Cases, SafeNameTest,
                         ::testing::Values(NameCase{"basic", true}, NameCase{"levels/1.bundle", true},
                                           NameCase{"ui.hd", true}, NameCase{"a..b", true}, NameCase{"", false},
                                           NameCase{"../x", false}, NameCase{"a/../../x", false},
                                           NameCase{"a/..", false}, NameCase{"/etc/passwd", false},
                                           NameCase{"a\\b", false}, NameCase{"..\\x", false},
                                           NameCase{"http://evil/x", false}, NameCase{"C:x", false},
                                           NameCase{"a//b", false}, NameCase{"./a", false}, NameCase{"a/", false}));

}  // namespace
