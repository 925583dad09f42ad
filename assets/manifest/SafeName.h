#pragma once
// Names from manifests and recipes that are joined to a folder or a URL must stay below it.
#include <string>
#include <string_view>

namespace hoard {

// Empty when `name` is a plain relative path ("a/b.bundle"); otherwise why it is refused:
// empty, absolute, a drive or scheme, a backslash, or a ".." or "." segment.
[[nodiscard]] std::string WhyUnsafeName(std::string_view name);
[[nodiscard]] inline bool IsSafeName(std::string_view name) { return WhyUnsafeName(name).empty(); }

}  // namespace hoard
