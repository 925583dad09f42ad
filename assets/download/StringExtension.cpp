/*
 * Converts text to integers through one template that trims, drops a plus sign and demands that
 * the whole rest be a number.
 */
#include "assets/download/StringExtension.h"

#include <charconv>

namespace hoard::StringExtension {
namespace {

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

template <class T>
T Parse(std::string_view text) {
  text = Trim(text);
  // from_chars takes "-" but not "+"; "+-1" must not slip through.
  if (text.starts_with('+') && !text.substr(1).starts_with('-')) text.remove_prefix(1);
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects overflow and trailing characters: " +42 " gives 42, "12abc" gives 0. For the unsigned
  // type "-5" gives 0 too, as from_chars accepts a minus only for signed types.
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

}  // namespace

std::int32_t IntValue(std::string_view text) { return Parse<std::int32_t>(text); }
std::uint32_t UIntValue(std::string_view text) { return Parse<std::uint32_t>(text); }
std::int64_t Int64Value(std::string_view text) { return Parse<std::int64_t>(text); }

}  // namespace hoard::StringExtension
