/*
 * Checks a name as a whole, then segment by segment, and returns the first reason found to refuse
 * it.
 */
#include "assets/manifest/SafeName.h"

namespace hoard {

std::string WhyUnsafeName(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.front() == '/') return "the name is an absolute path";
  if (name.find('\\') != std::string_view::npos) return "the name holds a backslash";
  if (name.find(':') != std::string_view::npos) return "the name holds a scheme or drive";
  if (name.find('\0') != std::string_view::npos) return "the name holds a NUL byte";
  std::size_t start = 0;
  // The `<=` lets a trailing slash show up as an empty last segment: for "a/" start becomes 2,
  // equal to the size, and the name is refused.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view segment = name.substr(start, end - start);
    if (segment == "..") return "the name leaves its folder (\"..\")";
    if (segment.empty() || segment == ".") return "the name has an empty or \".\" segment";
    start = end + 1;
  }
  return {};
}

}  // namespace hoard
