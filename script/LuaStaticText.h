#pragma once
// A label whose text comes from a function the scripts install (texts by configuration id).
#include <string>

#include "stage/lua/Function.h"
#include "stage/ui/Text.h"

namespace Framework::UIExt {

class LuaStaticText : public Stage::Text {
 public:
  static constexpr const char* kTypeName = "LuaStaticText";
  static void Reflect(Stage::TypeBuilder<LuaStaticText>& t) {
    t.Base<Stage::Text>()
        .Field("configId", &LuaStaticText::configId)
        .Method("RefreshText", &LuaStaticText::RefreshText);
  }

  // configId → text; installed by the scripts, shared by every label.
  static inline Stage::Lua::Function<std::string(std::string)> StringGetter;

  std::string configId;

  // The label's text becomes StringGetter(configId); without a getter, or when it fails,
  // the text stays.
  void RefreshText();
};

}  // namespace Framework::UIExt
