#pragma once
// A picture of a level as the authoring tool previews it: every tile's box in its layer's
// colour, bottom layer first, covered tiles in grey (half brightness).
#include <filesystem>
#include <string>

#include "game/core/analysis/LevelDataHelper.h"
#include "stage/math/Color.h"
#include "stage/render/RgbaImage.h"

namespace Levels {

struct Preview {
  Stage::RgbaImage image;
  Stage::Vector2 origin;  // level units at pixel (0, 0), the bottom-left corner
  float pixelsPerUnit = 1;
  [[nodiscard]] Stage::Vector2 ToPixel(Stage::Vector2 world) const { return (world - origin) * pixelsPerUnit; }
};

// The colour of layer `layer` before greying; the colours repeat every kLayerColors layers.
inline constexpr int kLayerColors = 8;
[[nodiscard]] Stage::Color LayerColor(int layer);

// Runs the grey preview of the tool's tree and draws it; an empty image (logged) on failure.
[[nodiscard]] Preview DrawPreview(Game::Korrow::LevelDataHelper& tool);

}  // namespace Levels
