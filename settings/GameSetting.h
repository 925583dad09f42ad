#pragma once
// The quality state the scripts use: a cap on the rendering resolution, the default quality
// and the depth-buffer switch with the scripts' callback.
#include <functional>

#include "framework/pattern/Singleton.h"
#include "settings/HardwareInfo.h"

namespace Framework::Setting {

class GameSetting : public Pattern::Singleton::Singleton<GameSetting> {
 public:
  static constexpr float PortraitMaxHeight = 2400;
  static constexpr float LandscapeMaxHeight = 1080;

  bool enableDepth = true;
  std::function<void(bool)> SetDepthBuffer;
  // The screen size when the setting was made, capped by Init.
  float cachedScreenWidth = 0;
  float cachedScreenHeight = 0;

  // Caps the cached resolution at the orientation's height, keeping its aspect.
  void Init() override;
  [[nodiscard]] int GetDefaultQuality() const { return static_cast<int>(GameQuality::HIGH); }
  // Accept a quality and change nothing: which of the changes below a quality applies is the
  // scripts' choice still to make.
  void SetQuality(int quality) { (void)quality; }
  void InitQuality(int quality) { (void)quality; }
  void RefreshQuality(int quality) { (void)quality; }

  struct Capped {
    float width;
    float height;
    float ratio;  // cap height / screen height
  };
  // The cap for a screen of this size: portrait when it is taller than wide.
  [[nodiscard]] static Capped CapResolution(float width, float height);

  // What the quality routines change. Shadows are recorded only: nothing here casts them (the
  // back ends draw flat sprites and texts). The resolution is applied to the screen.
  struct ShadowSettings {
    float distance = 15;
    int cascades = 0;
    enum class Resolution { Low, Medium, High } resolution = Resolution::High;
    enum class Shadows { Disable, HardOnly, All } shadows = Shadows::All;
  };
  [[nodiscard]] const ShadowSettings& shadowSettings() const { return _shadows; }
  struct Resolution {
    int width;
    int height;
  };
  [[nodiscard]] Resolution requestedResolution() const { return _requested; }

  void _ChangeDepthBuffer(bool enable);
  void _ChangeShadowQuality(GameQuality quality);
  void _ChangeTerrain(GameQuality quality) { (void)quality; }
  void _ChangeResolution(float resolutionRatio);

  // Makes the cached size that of the screen now (a setting made before the screen was known).
  void CacheScreen();

 private:
  friend class Pattern::Singleton::Singleton<GameSetting>;
  GameSetting();

  float _maxRadio = 1;
  ShadowSettings _shadows;
  Resolution _requested{0, 0};
};

}  // namespace Framework::Setting
