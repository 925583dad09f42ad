#pragma once
// Bytes for test bodies and files: every value occurs (zero included), the same for a seed.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Testing {

inline std::string SomeBytes(std::size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

}  // namespace Testing
