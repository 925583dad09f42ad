/*
 * Feeds locale strings to LanguageOfLocale and checks the SystemLanguage each one gives, then pins
 * the numbers of two languages.
 */
#include "script/bridge/DeviceLanguage.h"

#include <gtest/gtest.h>

namespace BridgeTest {
namespace {

using LuaBridge::LanguageOfLocale;
using LuaBridge::SystemLanguage;

TEST(DeviceLanguageTest, LocalesReadAsTheEngineNumbersLanguages) {
  // The rows cover both separators, a region, a script tag, an encoding or @ suffix and mixed
  // case. A bare zh reads as simplified; the C locale, an empty string and fi_FI read as Unknown.
  const struct {
    const char* locale;
    SystemLanguage language;
  } cases[] = {
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh-Hant-HK", SystemLanguage::ChineseTraditional},
      {"zh", SystemLanguage::ChineseSimplified},
      {"en_US.UTF-8", SystemLanguage::English},
      {"pt-BR", SystemLanguage::Portuguese},
      {"DE_de@euro", SystemLanguage::German},
      {"ja_JP", SystemLanguage::Japanese},
      {"C", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
      {"fi_FI", SystemLanguage::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
  EXPECT_EQ(static_cast<int>(SystemLanguage::ChineseSimplified), 40);
  EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
}

}  // namespace
}  // namespace BridgeTest
