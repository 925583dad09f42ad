/*
 * Converts between UTF-8 bytes and code points, and counts or cuts text by character. Decode,
 * Length and Prefix all step through the text with Next, so they agree on where characters begin,
 * malformed bytes included. Next returns at least 1, which is what ends their loops.
 */
#include "stage/ui/Utf8.h"

namespace Stage::Utf8 {

namespace {

// Bytes of the character starting at `i`, and its code point.
std::size_t Next(std::string_view text, std::size_t i, char32_t& point) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 1;
  char32_t value = lead;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4, value = lead & 0x07;
  } else if (lead >= 0xE0) {
    // Leads from 0xF8 up land here too and get length 1, as do stray continuation bytes, which
    // match no branch.
    length = lead < 0xF0 ? 3 : 1;
    value = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2, value = lead & 0x1F;
  }
  // Plain ASCII leaves here as well. A sequence cut off by the end of the text yields its lead
  // byte alone, so the loop below never reads past the end.
  if (length == 1 || i + length > text.size()) {
    point = lead;
    return 1;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      point = lead;
      return 1;
    }
    // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 41 gives 233, U+00E9.
    value = (value << 6) | (next & 0x3F);
  }
  point = value;
  return length;
}

}  // namespace

std::u32string Decode(std::string_view text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size();) {
    char32_t point = 0;
    i += Next(text, i, point);
    points.push_back(point);
  }
  return points;
}

std::string Encode(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+4E2D becomes E4 B8 AD.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::size_t Length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) {
    char32_t point = 0;
    i += Next(text, i, point);
  }
  return n;
}

std::string_view Prefix(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n) {
    char32_t point = 0;
    i += Next(text, i, point);
  }
  // The result views the caller's text and lives no longer than it; a count past the end gives the
  // whole text.
  return text.substr(0, i);
}

}  // namespace Stage::Utf8
