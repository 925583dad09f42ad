#pragma once
// Draws a draw list into pixels on the CPU: textured or flat quads, alpha-blended in order,
// clipped to their camera's rectangle; text from the shared glyph cache.
#include "stage/render/DrawList.h"
#include "stage/render/RgbaImage.h"
#include "stage/render/TextLayout.h"

namespace Stage {

// An image of the list's screen size, cleared to its clear colour.
// Texts through a glyph cache of its own, opened for this call.
[[nodiscard]] RgbaImage Rasterize(const DrawList& list);
[[nodiscard]] RgbaImage Rasterize(const DrawList& list, TextLayoutCache& texts);
// Draws one item over what the image holds.
void RasterizeItem(const DrawItem& item, RgbaImage& image, TextLayoutCache& texts);

}  // namespace Stage
