#pragma once
// Store-review prompts; there is no store to ask in this build.
#include <string_view>

namespace Framework::Sdk {

class iOSComment {
 public:
  static void CallInAppScore(std::string_view /*appId*/) {}
  static void GotoComment(std::string_view /*appId*/) {}
};

}  // namespace Framework::Sdk
