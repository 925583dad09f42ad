/*
 * Turns a level's tiles into a picture in two passes. DrawPreview first gathers each tile's
 * corners and colour along with the bounds of all corners. The bounds then fix the scale and
 * origin that ToPixel uses, so they must be complete before the second pass makes draw items. The
 * rasterizer turns the item list into the image, and tiles keep the order of AllBlocks throughout.
 */
#include "apps/levels/Preview.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "stage/render/DrawList.h"
#include "stage/render/Rasterizer.h"

namespace Levels {
namespace {

constexpr float kMargin = 20;         // pixels around the level
// Limits the level's longer side only; the margins come on top, so an image can reach about 1064
// pixels.
constexpr float kLargestSide = 1024;  // pixels; small levels are drawn at one pixel a unit

}  // namespace

Stage::Color LayerColor(int layer) {
  static constexpr std::array<Stage::Color, kLayerColors> palette{{{0.90f, 0.30f, 0.25f, 1},
                                                                   {0.95f, 0.65f, 0.15f, 1},
                                                                   {0.95f, 0.90f, 0.30f, 1},
                                                                   {0.35f, 0.80f, 0.35f, 1},
                                                                   {0.25f, 0.75f, 0.85f, 1},
                                                                   {0.30f, 0.45f, 0.95f, 1},
                                                                   {0.65f, 0.40f, 0.90f, 1},
                                                                   {0.95f, 0.45f, 0.75f, 1}}};
  // Negative layers take the first colour, and clamping before the cast keeps them from turning
  // into huge indices. Layer 9 gives 9 % 8 = 1, the second colour.
  return palette[static_cast<std::size_t>(layer < 0 ? 0 : layer) % palette.size()];
}

Preview DrawPreview(Game::Korrow::LevelDataHelper& tool) {
  Preview preview;
  if (!tool.CalculateMask()) return preview;
  struct Tile {
    Framework::ObbCorners corners;
    Stage::Color color;
  };
  std::vector<Tile> tiles;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const auto& ref : tool.AllBlocks()) {
    Game::Korrow::BlockHelper* helper = ref.get();
    if (!helper) continue;
    Tile tile{helper->Obb().Corners(), LayerColor(helper->Data().l)};
    const Stage::Graphic* graphic = helper->graphic();
    const Stage::Color tint = graphic ? graphic->color : Stage::Color::white();
    // The tint scales each channel, so 0.5 halves the layer colour; alpha stays 1 whatever the
    // graphic's own alpha is.
    tile.color = {tile.color.r * tint.r, tile.color.g * tint.g, tile.color.b * tint.b, 1};
    for (const auto& p : tile.corners.p) {
      // One infinite or NaN corner would otherwise spoil the bounds and with them the scale of the
      // whole picture.
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      const bool first = tiles.empty() && &p == &tile.corners.p[0];
      minX = first ? p.x : std::min(minX, p.x);
      minY = first ? p.y : std::min(minY, p.y);
      maxX = first ? p.x : std::max(maxX, p.x);
      maxY = first ? p.y : std::max(maxY, p.y);
    }
    tiles.push_back(tile);
  }
  // At least one unit, so a level without tiles does not divide by zero below; it comes out as 41
  // by 41 pixels of background.
  const float width = std::max(maxX - minX, 1.0f);
  const float height = std::max(maxY - minY, 1.0f);
  // A level 2048 units wide gets 0.5 pixels a unit, and its 20 pixel margin then moves the origin
  // by 40 units.
  preview.pixelsPerUnit = std::min(1.0f, kLargestSide / std::max(width, height));
  preview.origin = {minX - kMargin / preview.pixelsPerUnit, minY - kMargin / preview.pixelsPerUnit};

  Stage::DrawList list;
  list.width = static_cast<int>(std::ceil(width * preview.pixelsPerUnit + 2 * kMargin));
  list.height = static_cast<int>(std::ceil(height * preview.pixelsPerUnit + 2 * kMargin));
  list.clearColor = {0.12f, 0.12f, 0.14f, 1};
  for (const auto& tile : tiles) {
    Stage::DrawItem item;
    item.name = "block";
    item.color = tile.color;
    item.clip = {0, 0, static_cast<float>(list.width), static_cast<float>(list.height)};
    // Draw items list their corners bottom-left, top-left, top-right, bottom-right.
    const std::size_t order[4] = {0, 3, 2, 1};
    for (std::size_t i = 0; i < 4; ++i) {
      const Stage::Vector2 corner = tile.corners.p[order[i]];
      item.world[i] = {corner.x, corner.y, 0};
      item.screen[i] = preview.ToPixel(corner);
    }
    list.items.push_back(std::move(item));
  }
  preview.image = Stage::Rasterize(list);
  return preview;
}

}  // namespace Levels
