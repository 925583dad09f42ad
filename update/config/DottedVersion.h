#pragma once
// A version of two to four dot-separated numbers: major, minor, build, revision (−1 when absent).
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace Game::Config {

struct DottedVersion {
  int major = 0;
  int minor = 0;
  int build = -1;
  int revision = -1;

  // None unless the text is two to four non-negative whole numbers joined by dots.
  [[nodiscard]] static std::optional<DottedVersion> Parse(std::string_view text);
  [[nodiscard]] std::string ToString() const;
  auto operator<=>(const DottedVersion&) const = default;
};

}  // namespace Game::Config
