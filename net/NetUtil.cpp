/*
 * Turns a message name into a 32-bit id. The name is first decoded to UTF-16 units, then the first
 * units are packed into the start value and the rest are folded in through the table.
 */
#include "net/NetUtil.h"

#include <vector>

namespace Framework::Net {
namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t entry = i;
    for (int bit = 0; bit < 8; ++bit) entry = (entry & 1) ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
    table[i] = entry;
  }
  return table;
}

// UTF-8 to UTF-16 code units; a malformed sequence gives U+FFFD, as the platform's decoder does.
std::vector<std::uint16_t> Utf16Of(std::string_view text) {
  std::vector<std::uint16_t> units;
  units.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      code = lead & 0x07;
    } else {
      units.push_back(0xFFFD);
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= static_cast<std::size_t>(extra); ++j) {
      if (i + j >= text.size() || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) break;
      code = (code << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
    }
    // The smallest code each length may carry; C0 80 decodes to 0, below 0x80, and is refused.
    constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (j <= static_cast<std::size_t>(extra) || code < kSmallest[extra] || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      units.push_back(0xFFFD);
      // For E2 82 41 the loop stops with j at 2, so one U+FFFD covers two bytes and 41 is read
      // afresh.
      i += j;  // the bytes read so far make one bad character
      continue;
    }
    i += j;
    if (code >= 0x10000) {
      code -= 0x10000;
      // U+1F600 leaves 0xF600 after the subtraction and becomes D83D DE00.
      units.push_back(static_cast<std::uint16_t>(0xD800 + (code >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      units.push_back(static_cast<std::uint16_t>(code));
    }
  }
  return units;
}

}  // namespace

// MakeTable is constexpr, so the table is filled before any dynamic initialiser can ask for an id.
const std::array<std::uint32_t, 256> NetUtil::g_Crc32Table = MakeTable();

std::uint32_t NetUtil::MsgName2MsgId(std::string_view name) {
  const auto c = Utf16Of(name);
  if (c.empty()) return 1;
  std::uint32_t h = 0;
  std::size_t k = 0;
  // Packs up to four units from the top byte down and stops at a zero unit. With nothing left to
  // fold, the two inversions cancel: "AB" gives 0x41420000.
  for (; k < 4 && k < c.size() && c[k] != 0; ++k) h |= static_cast<std::uint32_t>(c[k]) << (24 - 8 * k);
  h = ~h;
  for (std::size_t j = k; j < c.size(); ++j) h = g_Crc32Table[h >> 24] ^ ((h << 8) | c[j]);
  return ~h;
}

}  // namespace Framework::Net
