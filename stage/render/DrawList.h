#pragma once
// What one frame draws, back to front: the quads of every visible graphic with their colours,
// pictures, materials and places on screen. Back ends draw it; tests and tools read it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage/assets/Material.h"
#include "stage/assets/Sprite.h"
#include "stage/assets/Texture2D.h"
#include "stage/math/Color.h"
#include "stage/math/Rect.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"

namespace Stage {

// Render queues: higher queues draw later, over lower ones.
namespace RenderQueue {
inline constexpr int kGeometry = 2000;
// The queue of the default user-interface material: transparent geometry.
inline constexpr int kTransparent = 3000;
}  // namespace RenderQueue

enum class DrawKind {
  Quad,  // a flat or textured rectangle
  Text,  // a run of text laid out inside the rectangle
  Mesh,  // triangles of coloured, textured vertices (discs, rings, masks with holes)
  // Quads of their own, four vertices each (bottom-left, top-left, top-right, bottom-right),
  // each blended over the ones before it, as particles overlap.
  Quads,
};

// One corner of a mesh's triangles, placed in world space and on screen.
struct MeshVertex {
  Vector3 world;
  Vector2 screen;
  Vector2 uv;
  Color color = Color::white();  // times the item's colour
};

// A highlight band across a quad (a shiny sweep): added over the picture where it is opaque.
// The band runs across the quad at `rotation` degrees (0: upright, moving left to right); at
// `location` 0 it lies just before the quad, at 1 just past it. Its brightness is full in the
// middle and, with `softness` 1, falls off evenly to its edges (0: hard edges).
struct Shine {
  float location = 0;
  float width = 0.25f;  // a fraction of the way across
  float softness = 1;
  float rotation = 0;
  float brightness = 1;
  Color color = Color::white();
};

// Where text sits inside its rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A stretch of a text item in one style.
struct TextRun {
  std::string text;
  Color color = Color::white();  // as the item's colour: canvas-group alpha included
  float fontSize = 0;            // in screen pixels
  bool bold = false;
  bool italic = false;
};

struct DrawItem {
  DrawKind kind = DrawKind::Quad;
  std::string name;    // the drawing object's name (dumps, tests)
  Ref<Object> source;  // the component that made the item
  // Corners bottom-left, top-left, top-right, bottom-right: in world space, and in screen
  // pixels (x to the right, y up from the bottom of the screen).
  std::array<Vector3, 4> world{};
  std::array<Vector2, 4> screen{};
  Color color = Color::white();        // tint, canvas-group alpha included
  std::shared_ptr<Texture2D> texture;  // none: flat colour
  std::shared_ptr<Sprite> sprite;      // the picture, when the graphic shows a sprite
  Rect uv{0, 0, 1, 1};                 // texture coordinates spanned by the quad
  // A sliced (nine-slice) picture: its border (left, bottom, right, top) as fractions of the
  // quad and of `uv`. The corners keep their size, the edges stretch along their side and the
  // centre both ways; without `fillCenter` the centre is left out.
  bool sliced = false;
  Vector4 sliceBorder{};
  Vector4 sliceUvBorder{};
  bool fillCenter = true;
  std::shared_ptr<Material> material;
  // Quads: a highlight band over the picture; none without.
  std::optional<Shine> shine;
  int renderQueue = RenderQueue::kTransparent;
  int sortingOrder = 0;  // of the canvas
  // The drawing camera's pixel rectangle, cut down by the rect masks above the graphic;
  // nothing outside it shows.
  Rect clip{};
  // Mesh items: `indices` name the vertices of each triangle, three by three. Quads items
  // use `vertices` only.
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  // Text items.
  std::string text;  // as it shows (markup removed)
  // `text` in styled runs, in order; none: all of it in `color` and `fontSize`.
  std::vector<TextRun> runs;
  float fontSize = 0;  // in screen pixels
  TextAnchor alignment = TextAnchor::UpperLeft;
  // A text's caret, drawn in the item's colour before this character of `text` (-1: none).
  int caretIndex = -1;
  float caretWidth = 1;  // in screen pixels
  // Runs of earlier frames, their texts' storage kept for AddRun.
  std::vector<TextRun> spareRuns;

  // Back to a fresh item's values, keeping the storage of its texts, runs and vertices.
  void Recycle() {
    ClearRuns();
    std::vector<TextRun> kept = std::move(spareRuns);
    static const DrawItem fresh;
    *this = fresh;  // copying empty strings and vectors keeps this item's storage
    spareRuns = std::move(kept);
  }
  void ClearRuns() {
    for (TextRun& run : runs) spareRuns.push_back(std::move(run));
    runs.clear();
  }
  // A run with a fresh run's values at the end of `runs`.
  TextRun& AddRun() {
    if (spareRuns.empty()) return runs.emplace_back();
    std::string kept = std::move(spareRuns.back().text);
    spareRuns.pop_back();
    kept.clear();
    TextRun& run = runs.emplace_back();
    run.text = std::move(kept);
    return run;
  }
};

struct DrawList {
  int width = 0;  // screen pixels
  int height = 0;
  Color clearColor = Color::black();
  // The camera a list drawn into its target texture is for; none for the screen. Draw
  // sources draw what that camera sees (RenderSystem::CamerasFor), not the screen's overlays.
  Ref<Object> camera;
  std::vector<DrawItem> items;  // in drawing order: later items cover earlier ones
  // Items of earlier frames, the next to use last; their storage is used again by AddItem, so
  // a frame that draws what the last one drew allocates nothing.
  std::vector<DrawItem> spareItems;

  // Empties the list for a new frame, keeping its items for AddItem.
  void Reset(int w, int h, Color clear) {
    width = w, height = h, clearColor = clear;
    while (!items.empty()) {
      spareItems.push_back(std::move(items.back()));
      items.pop_back();
    }
  }
  // A fresh item at the end: the storage of an earlier frame's item in the same place.
  DrawItem& AddItem() {
    if (spareItems.empty()) return items.emplace_back();
    DrawItem& item = items.emplace_back(std::move(spareItems.back()));
    spareItems.pop_back();
    item.Recycle();
    return item;
  }
  // Takes back the last item (one that turned out not to be drawn).
  void RemoveLastItem() {
    spareItems.push_back(std::move(items.back()));
    items.pop_back();
  }

  // The first item drawn by an object of this name, or null (tests, dumps).
  [[nodiscard]] const DrawItem* Find(std::string_view objectName) const {
    for (const auto& item : items)
      if (item.name == objectName) return &item;
    return nullptr;
  }
  // Position of the first item of that name in drawing order, or -1.
  [[nodiscard]] int IndexOf(std::string_view objectName) const {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].name == objectName) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace Stage
