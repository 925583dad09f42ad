#include "assets/service/DottedVersion.h"

#include <array>
#include <charconv>

namespace hoard {
namespace {

// Parts as numbers; -1 marks a missing part.
std::array<long long, 4> Parts(std::string_view text) {
  std::array<long long, 4> parts{-1, -1, -1, -1};
  for (std::size_t i = 0; i < parts.size() && !text.empty(); ++i) {
    const auto dot = text.find('.');
    const auto part = text.substr(0, dot);
    long long value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec == std::errc{} && end == part.data() + part.size() && value >= 0) parts[i] = value;
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  }
  return parts;
}

}  // namespace

int CompareDottedVersions(std::string_view a, std::string_view b) {
  const auto pa = Parts(a);
  const auto pb = Parts(b);
  for (std::size_t i = 0; i < pa.size(); ++i)
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  return 0;
}

}  // namespace hoard
