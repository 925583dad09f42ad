#pragma once
// A version of two to four dot-separated numbers: major, minor, build, revision. Versions order
// part by part, major first, and a missing part ranks below any present one ("1.2" < "1.2.0").
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace hoard {

struct DottedVersion {
  int major = 0;
  int minor = 0;
  int build = -1;     // -1: absent
  int revision = -1;  // -1: absent

  // None unless the text is two to four non-negative whole numbers joined by dots.
  [[nodiscard]] static std::optional<DottedVersion> Parse(std::string_view text);
  [[nodiscard]] std::string ToString() const;
  // Absent parts are -1, so member order is the version order.
  auto operator<=>(const DottedVersion&) const = default;
};

}  // namespace hoard
