#pragma once
// Adds the debug-console command "lua", which hands its text to the scripts.
#include <string_view>

#include "framework/pattern/Singleton.h"

namespace miscExt {

class ConsoleManager : public Framework::Pattern::Singleton::SingletonBehavior<ConsoleManager> {
 public:
  static constexpr const char* kTypeName = "ConsoleManager";
  static void Reflect(Stage::TypeBuilder<ConsoleManager>& t) { t.Base<Stage::Behaviour>(); }

  static void ExecuteLua(std::string_view param);

 protected:
  void OnInit() override;
  void OnRelease() override {}
};

}  // namespace miscExt
