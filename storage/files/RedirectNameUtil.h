#pragma once
// Maps content file names to the names they are stored under. With an empty rename code
// every name is stored as it is.
#include <string>
#include <string_view>

namespace Framework::EncryptUtil {

class RedirectNameUtil {
 public:
  static constexpr std::string_view RenameCode = "";

  [[nodiscard]] static std::string GetRedirectName(std::string_view name) { return std::string(name); }
};

}  // namespace Framework::EncryptUtil
