#pragma once
// The device language as the engine numbers it, from the locale the desktop sets.
#include <string_view>

#include "script/bridge/LuaUtility.h"

namespace LuaBridge {

// From a locale name such as "zh_CN.UTF-8" or "pt-BR"; Unknown for none or one not told apart.
[[nodiscard]] SystemLanguage LanguageOfLocale(std::string_view locale);
// The locale of messages the environment sets (LC_ALL, then LC_MESSAGES, then LANG).
[[nodiscard]] SystemLanguage DeviceLanguage();

}  // namespace LuaBridge
