/*
 * Turns dotted text into a version and back, with -1 standing for an absent part on both sides, so
 * a parsed version prints with as many parts as it was read with.
 */
#include "assets/service/DottedVersion.h"

#include <charconv>
#include <vector>

namespace hoard {

std::optional<DottedVersion> DottedVersion::Parse(std::string_view text) {
  std::vector<int> parts;
  while (true) {
    const auto dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character it cannot use, so the end check rejects "1.2b"; the
    // empty check covers "1..2" and a trailing dot, and the error covers numbers too large for
    // int.
    if (part.empty() || error != std::errc{} || end != part.data() + part.size() || value < 0) return std::nullopt;
    parts.push_back(value);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  if (parts.size() < 2 || parts.size() > 4) return std::nullopt;
  DottedVersion v;
  v.major = parts[0];
  v.minor = parts[1];
  if (parts.size() > 2) v.build = parts[2];
  if (parts.size() > 3) v.revision = parts[3];
  return v;
}

std::string DottedVersion::ToString() const {
  std::string text = std::to_string(major) + "." + std::to_string(minor);
  if (build >= 0) text += "." + std::to_string(build);
  if (build >= 0 && revision >= 0) text += "." + std::to_string(revision);
  return text;
}

}  // namespace hoard
