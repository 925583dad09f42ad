#pragma once
// Numbers from texts: the parsed value, or 0 when the text is not a whole number of the type
// (surrounding white space and a leading sign are allowed).
#include <cstdint>
#include <string_view>

namespace hoard::StringExtension {

[[nodiscard]] std::int32_t IntValue(std::string_view text);
[[nodiscard]] std::uint32_t UIntValue(std::string_view text);
[[nodiscard]] std::int64_t Int64Value(std::string_view text);

}  // namespace hoard::StringExtension
