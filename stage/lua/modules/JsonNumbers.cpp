/*
 * Tries a number's text as a signed integer, then as an unsigned one, then as a double, so
 * integers that fit stay exact.
 */
#include "stage/lua/modules/JsonNumbers.h"

#include <locale.h>
#include <stdlib.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace Stage::Lua::Json {
namespace {

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

}  // namespace

Number ReadNumber(std::string_view text) {
  Number n;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (std::find_if(begin, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
    if (const auto [at, ec] = std::from_chars(begin, end, n.integer); ec == std::errc() && at == end) {
      n.kind = Number::Kind::Integer;
      return n;
    }
    // 9223372036854775808 overflows the signed read and lands here; 18446744073709551616 or
    // -9223372036854775809 fails both and becomes a float.
    if (const auto [at, ec] = std::from_chars(begin, end, n.unsignedInteger); ec == std::errc() && at == end) {
      n.kind = Number::Kind::Unsigned;
      return n;
    }
  }
  // strtod_l needs a terminating zero, which a string_view does not promise.
  const std::string terminated(text);
  char* stop = nullptr;
  const double d = CLocale() ? strtod_l(terminated.c_str(), &stop, CLocale()) : 0.0;
  if (!CLocale() || stop != terminated.c_str() + terminated.size()) {
    n.error = "Invalid number.";
    return n;
  }
  // 1e999 overflows to infinity and is refused, while 1e-999 underflows towards zero and is
  // accepted.
  if (std::isinf(d)) {
    n.error = "Number too big to be stored in double.";
    return n;
  }
  n.kind = Number::Kind::Float;
  n.real = d;
  return n;
}

}  // namespace Stage::Lua::Json
