#pragma once
// A Lua value that cannot become the C++ value asked for. Thrown by readers inside bound
// calls and turned into a Lua error at the boundary, once no C++ frame is left to unwind.
#include <stdexcept>
#include <string>

namespace Stage::Lua {

class ArgError : public std::runtime_error {
 public:
  explicit ArgError(const std::string& what) : std::runtime_error(what) {}
};

// "number expected, got string" in Lua's wording.
[[nodiscard]] std::string Expected(const char* what, const char* gotTypeName);

}  // namespace Stage::Lua
