/*
 * Compares the message ids made from names with a slow reference that works on UTF-16 units. Short
 * names are also pinned to literal values, and one table entry is checked directly.
 */
#include <gtest/gtest.h>

#include "net/NetUtil.h"

using Framework::Net::NetUtil;

namespace {

// The steps written out with the table entries computed bit by bit.
std::uint32_t Reference(const std::u16string& c) {
  if (c.empty()) return 1;
  // One table entry: eight shift steps with the reflected CRC-32 polynomial.
  auto entry = [](std::uint32_t i) {
    for (int bit = 0; bit < 8; ++bit) i = (i & 1) ? (i >> 1) ^ 0xEDB88320u : i >> 1;
    return i;
  };
  std::uint32_t h = 0;
  std::size_t k = 0;
  // A zero unit ends the loading but is not skipped: `k` stays on it, so the loop below takes it
  // in.
  while (k < 4 && k < c.size() && c[k] != 0) {
    // Bits above the 32nd drop out, so 0x4E2D shifted by 24 leaves 0x2D000000.
    h |= std::uint32_t{c[k]} << (24 - 8 * k);
    ++k;
  }
  // Up to four nonzero units, this and the final inversion cancel, so "ab" stays 0x61620000.
  h = ~h;
  for (std::size_t j = k; j < c.size(); ++j) h = entry(h >> 24) ^ ((h << 8) | c[j]);
  return ~h;
}

TEST(NetUtilTest, MessageIds) {
  struct Case {
    std::string name;
    std::u16string units;
    std::optional<std::uint32_t> exact;
  };
  const std::vector<Case> cases = {
      {"", u"", 1u},
      {"a", u"a", 0x61000000u},
      {"ab", u"ab", 0x61620000u},
      {"abcd", u"abcd", 0x61626364u},
      {"\xE4\xB8\xAD", u"\u4E2D", 0x2D000000u},  // one character above 255: its code shifted by 24
      {"Login", u"Login", std::nullopt},
      {"ReqEnterLevel", u"ReqEnterLevel", std::nullopt},
      {std::string("a\0bcdef", 7), std::u16string(u"a\0bcdef", 7), std::nullopt},  // loading stops at the 0
      {"\xF0\x9F\x98\x80x", u"\U0001F600x", std::nullopt},                         // a surrogate pair
      {"ok\xFF", u"ok\uFFFD", std::nullopt},                                       // a bad byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NetUtil::MsgName2MsgId(c.name), Reference(c.units));
    if (c.exact) {
      EXPECT_EQ(NetUtil::MsgName2MsgId(c.name), *c.exact);
    }
  }
  EXPECT_NE(NetUtil::MsgName2MsgId("Login"), NetUtil::MsgName2MsgId("Logim"));
  EXPECT_EQ(NetUtil::g_Crc32Table[1], 0x77073096u);
}

}  // namespace
