/*
 * Turns the first locale set in the environment into the engine's language number, by its
 * lower-cased language code.
 */
#include "script/bridge/DeviceLanguage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace LuaBridge {

SystemLanguage LanguageOfLocale(std::string_view locale) {
  // Cuts the encoding and modifier, then folds case and separator, so "zh_CN.UTF-8" becomes
  // "zh_cn" and "pt-BR" becomes "pt_br", whose language is "pt". A name without either is kept
  // whole.
  std::string name(locale.substr(0, locale.find_first_of(".@")));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return c == '-' ? '_' : static_cast<char>(std::tolower(c)); });
  const std::string language = name.substr(0, name.find('_'));
  if (language == "zh") {
    // Traditional characters are written in Taiwan, Hong Kong and Macau, and in the Hant script.
    for (const char* region : {"_tw", "_hk", "_mo", "_hant"})
      if (name.find(region) != std::string::npos) return SystemLanguage::ChineseTraditional;
    return SystemLanguage::ChineseSimplified;
  }
  static constexpr std::pair<std::string_view, SystemLanguage> kLanguages[] = {
      {"en", SystemLanguage::English},  {"fr", SystemLanguage::French}, {"de", SystemLanguage::German},
      {"ja", SystemLanguage::Japanese}, {"ko", SystemLanguage::Korean}, {"pt", SystemLanguage::Portuguese},
      {"ru", SystemLanguage::Russian},  {"es", SystemLanguage::Spanish}};
  for (const auto& [code, value] : kLanguages)
    if (language == code) return value;
  return SystemLanguage::Unknown;
}

SystemLanguage DeviceLanguage() {
  // An empty variable counts as unset. The first one with text decides alone: LC_ALL=C gives
  // Unknown even when LANG names a known language.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) return LanguageOfLocale(value);
  return SystemLanguage::Unknown;
}

}  // namespace LuaBridge
