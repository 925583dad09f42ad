#pragma once
#include <string_view>

namespace Content {

// Whether a "/"-separated path matches a pattern: "*" and "?" within one folder name,
// "**" for any number of folders ("a/**" is everything below a).
[[nodiscard]] bool GlobMatch(std::string_view pattern, std::string_view path);

}  // namespace Content
