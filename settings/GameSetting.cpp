/*
 * Keeps a cached screen size as the base for resolution changes and records the quality choices
 * made. The constructor takes the size from the screen if an app is running, Init caps it, and
 * _ChangeResolution scales it. CacheScreen stores the raw size, so Init must follow it for the cap
 * to hold again.
 */
#include "settings/GameSetting.h"

#include <cmath>
#include <sstream>
#include <string>

#include "stage/log/Log.h"
#include "stage/render/Screen.h"
#include "stage/time/App.h"

namespace Framework::Setting {

GameSetting::GameSetting() { CacheScreen(); }

void GameSetting::CacheScreen() {
  if (!Stage::App::TryCurrent()) return;
  cachedScreenWidth = static_cast<float>(Stage::Screen::width());
  cachedScreenHeight = static_cast<float>(Stage::Screen::height());
}

// A 1440x3200 screen is portrait: ratio 2400 / 3200 = 0.75 gives 1080x2400. At 1280x720 the size
// stays, yet the returned ratio is 1.5, so a ratio above 1 doesn't mean the size was scaled. A
// square counts as landscape, and a height of 0 gives ratio 1.
GameSetting::Capped GameSetting::CapResolution(float width, float height) {
  const float cap = height > width ? PortraitMaxHeight : LandscapeMaxHeight;
  const float ratio = height > 0 ? cap / height : 1.0f;
  if (height > cap) return {width * ratio, height * ratio, ratio};
  return {width, height, ratio};
}

void GameSetting::Init() {
  const bool screenKnown = Stage::App::TryCurrent() != nullptr;
  const float screenWidth = screenKnown ? static_cast<float>(Stage::Screen::width()) : cachedScreenWidth;
  const float screenHeight = screenKnown ? static_cast<float>(Stage::Screen::height()) : cachedScreenHeight;
  const Capped capped = CapResolution(screenWidth, screenHeight);
  _maxRadio = capped.ratio;
  const float cap = screenHeight > screenWidth ? PortraitMaxHeight : LandscapeMaxHeight;
  if (cachedScreenHeight > cap) {
    cachedScreenWidth *= _maxRadio;
    cachedScreenHeight *= _maxRadio;
  }
}

void GameSetting::_ChangeDepthBuffer(bool enable) {
  enableDepth = enable;
  if (SetDepthBuffer) SetDepthBuffer(enable);
}

// HIGH and MID replace the whole record; LOW turns shadows off and leaves the other figures as
// they were.
void GameSetting::_ChangeShadowQuality(GameQuality quality) {
  switch (quality) {
    case GameQuality::HIGH: _shadows = {15, 0, ShadowSettings::Resolution::High, ShadowSettings::Shadows::All}; break;
    case GameQuality::MID:
      _shadows = {15, 0, ShadowSettings::Resolution::Medium, ShadowSettings::Shadows::HardOnly};
      break;
    case GameQuality::LOW: _shadows.shadows = ShadowSettings::Shadows::Disable; break;
  }
}

void GameSetting::_ChangeResolution(float resolutionRatio) {
  // Starts from the cached size, not the last request, so repeated calls don't compound: 0.5 on
  // 1080x2400 gives 540x1200 each time.
  _requested = {static_cast<int>(std::floor(cachedScreenWidth * resolutionRatio)),
                static_cast<int>(std::floor(cachedScreenHeight * resolutionRatio))};
  // The screen takes the new size after the next frame: the line shows the size before it.
  const bool screenKnown = Stage::App::TryCurrent() != nullptr;
  if (screenKnown) (void)Stage::Screen::SetResolution(_requested.width, _requested.height, true);
  const int width = screenKnown ? Stage::Screen::width() : 0;
  const int height = screenKnown ? Stage::Screen::height() : 0;
  std::ostringstream ratio;
  ratio << resolutionRatio;
  Stage::Log::Info("当前屏幕原始分辨率" + std::to_string(width) + "x" + std::to_string(height) + "--->ratio" +
                   ratio.str());
}

}  // namespace Framework::Setting
