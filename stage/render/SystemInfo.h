#pragma once
// What the device and its graphics interface offer, and the quality level in force.
#include <string>
#include <string_view>

#include "stage/render/RenderBackend.h"

namespace Stage {

class SystemInfo {
 public:
  // The graphics interface of the current render back end ("Null" headless).
  [[nodiscard]] static std::string_view graphicsApi();
  [[nodiscard]] static bool supportsInstancing();
  // The renderer of the current back end: its largest texture and what else it offers.
  [[nodiscard]] static RendererFigures rendererFigures();
  [[nodiscard]] static int maxTextureSize() { return rendererFigures().maxTextureSize; }
};

class QualitySettings {
 public:
  // The level names, lowest first; the index is what the game stores and compares.
  static constexpr std::string_view kNames[] = {"Low", "Medium", "High"};
  [[nodiscard]] static int GetQualityLevel();
  static void SetQualityLevel(int level);
};

}  // namespace Stage
