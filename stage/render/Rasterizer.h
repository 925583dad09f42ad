#pragma once
// Draws a draw list into pixels on the CPU: textured or flat quads, alpha-blended in order,
// clipped to their camera's rectangle; text in a small built-in bitmap font.
#include "stage/render/DrawList.h"
#include "stage/render/RgbaImage.h"

namespace Stage {

// An image of the list's screen size, cleared to its clear colour.
[[nodiscard]] RgbaImage Rasterize(const DrawList& list);
// Draws one item over what the image holds.
void RasterizeItem(const DrawItem& item, RgbaImage& image);

}  // namespace Stage
