#pragma once
#include <string_view>

namespace hoard {

// Compares dotted versions of two to four numbers, major first; a missing part ranks below
// any present one ("1.2" < "1.2.0"). Negative, zero or positive as `a` is lower, equal or
// higher. A part that is not a number counts as missing.
[[nodiscard]] int CompareDottedVersions(std::string_view a, std::string_view b);

}  // namespace hoard
