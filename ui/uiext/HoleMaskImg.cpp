/*
 * Keeps up to two rectangles in its own material and cuts them out of the graphic's quad, while a
 * separate transform decides where pointers pass. HoleFor and EventFor both measure through
 * GetRect but work independently, so the visible openings and the click hole need a call each.
 * Awake has to run before HoleFor, which writes to the material, and Init supplies the camera
 * through which GetRect returns from the screen to the root.
 */
#include "ui/uiext/HoleMaskImg.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stage/ui/RectTransformUtility.h"

namespace Framework::UI {

void HoleMaskImg::Awake() {
  Stage::Graphic::Awake();
  // Its own copy: the properties belong to this mask, not to every user of the material.
  material = material ? material->Instantiate()
                      : std::make_shared<Stage::Material>("HoleMask", "UI/HoleMask", Stage::RenderQueue::kTransparent);
  material->SetFloat(kRadius, 15);
  // Rectangles of zeros have equal opposite edges, which ModifyMesh reads as closed, so the mask
  // starts without openings.
  material->SetVector(kCenter, {0, 0, 0, 0});
  material->SetVector(kRect1, {0, 0, 0, 0});
  material->SetVector(kRect2, {0, 0, 0, 0});
}

// Two cameras take part: `cam` projects the target's corners onto the screen, and _camera brings
// those points into the root's space. Without a root, or when a conversion fails, the result is
// all zeros, a closed rectangle.
Stage::Vector4 HoleMaskImg::GetRect(Stage::Camera* cam, const Stage::RectTransform& rect) const {
  const auto corners = rect.GetWorldCorners();
  Stage::Vector2 lo, hi;
  const Stage::RectTransform* root = rootRect.get();
  if (!root) return {};
  const Stage::Vector2 bottomLeft = Stage::RectTransformUtility::WorldToScreenPoint(cam, corners[0]);
  const Stage::Vector2 topRight = Stage::RectTransformUtility::WorldToScreenPoint(cam, corners[2]);
  if (!Stage::RectTransformUtility::ScreenPointToLocalPointInRectangle(*root, bottomLeft, _camera.get(), lo) ||
      !Stage::RectTransformUtility::ScreenPointToLocalPointInRectangle(*root, topRight, _camera.get(), hi))
    return {};
  return {lo.x, lo.y, hi.x, hi.y};
}

void HoleMaskImg::HoleFor(Stage::Camera* cam, const Stage::RectTransform* rect1, const Stage::RectTransform* rect2) {
  material->SetVector(kRect1, rect1 ? GetRect(cam, *rect1) : Stage::Vector4{});
  material->SetVector(kRect2, rect2 ? GetRect(cam, *rect2) : Stage::Vector4{});
}

void HoleMaskImg::EventFor(Stage::Camera* cam, const Stage::RectTransform& rect) {
  Stage::RectTransform* clickHole = hole.get();
  if (!clickHole) return;
  const Stage::Vector4 r = GetRect(cam, rect);
  // The hole takes the rectangle's midpoint and size: (10, 20, 110, 80) gives position (60, 50)
  // and size (100, 60).
  clickHole->setAnchoredPosition({(r.x + r.z) / 2, (r.y + r.w) / 2});
  clickHole->setSizeDelta({std::fabs(r.z - r.x), std::fabs(r.w - r.y)});
}

bool HoleMaskImg::Raycast(Stage::Vector2 screenPoint, const Stage::Camera* eventCamera) const {
  const Stage::RectTransform* clickHole = hole.get();
  if (!clickHole) return true;
  // The test is inverted: inside the hole the mask reports no hit, so the pointer can reach what
  // lies beneath.
  return !Stage::RectTransformUtility::RectangleContainsScreenPoint(*clickHole, screenPoint, eventCamera);
}

// Cuts the grid the rectangles' edges draw over the quad and keeps the cells outside them.
void HoleMaskImg::ModifyMesh(const Stage::Graphic& /*graphic*/, Stage::UiMesh& mesh) {
  // Only a plain quad is cut, with vertices 0 and 2 as its opposite corners; any other mesh stays
  // as it is.
  if (mesh.vertices.size() != 4 || !rootRect) return;
  const Stage::Vector3 lo = mesh.vertices[0].position, hi = mesh.vertices[2].position;
  const Stage::Vector2 uvLo = mesh.vertices[0].uv, uvHi = mesh.vertices[2].uv;
  const Stage::Color tone = mesh.vertices[0].color;
  // The rectangles are in the root's space; the quad is in the mask's own.
  const Stage::Matrix4x4 rootToMask = transform().worldToLocalMatrix() * rootRect->localToWorldMatrix();
  struct Box {
    float x0, y0, x1, y1;
  };
  std::vector<Box> holes;
  for (const char* name : {kRect1, kRect2}) {
    const Stage::Vector4 r = material->GetVector(name);
    if (r.x == r.z || r.y == r.w) continue;
    const Stage::Vector3 a = rootToMask.MultiplyPoint({r.x, r.y, 0});
    const Stage::Vector3 b = rootToMask.MultiplyPoint({r.z, r.w, 0});
    // The transform may flip an axis, so the corners are put in order again; the inside test below
    // needs x0 < x1 and y0 < y1.
    holes.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  if (holes.empty()) return;
  std::vector<float> xs{lo.x, hi.x}, ys{lo.y, hi.y};
  for (const Box& b : holes) {
    // Edges beyond the quad are clamped onto its border, where they merge with the border's own
    // cuts. A quad from 0 to 100 with a hole from 30 to 60 is cut at 0, 30, 60 and 100.
    xs.insert(xs.end(), {std::clamp(b.x0, lo.x, hi.x), std::clamp(b.x1, lo.x, hi.x)});
    ys.insert(ys.end(), {std::clamp(b.y0, lo.y, hi.y), std::clamp(b.y1, lo.y, hi.y)});
  }
  // std::unique drops only neighbouring duplicates, so the cuts must be sorted first.
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  auto uvAt = [&](float x, float y) -> Stage::Vector2 {
    const float tx = hi.x != lo.x ? (x - lo.x) / (hi.x - lo.x) : 0;
    const float ty = hi.y != lo.y ? (y - lo.y) / (hi.y - lo.y) : 0;
    return {uvLo.x + (uvHi.x - uvLo.x) * tx, uvLo.y + (uvHi.y - uvLo.y) * ty};
  };
  // The corners, texture coordinates and colour were copied above, so the old quad can go now.
  mesh.Clear();
  for (std::size_t i = 0; i + 1 < xs.size(); ++i)
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      // Every hole edge inside the quad is also a cut, so no cell lies partly in a hole and its
      // centre speaks for all of it. One hole well inside the quad leaves 8 of 9 cells.
      const float cx = (xs[i] + xs[i + 1]) / 2, cy = (ys[j] + ys[j + 1]) / 2;
      const bool open = std::any_of(holes.begin(), holes.end(),
                                    [&](const Box& b) { return cx > b.x0 && cx < b.x1 && cy > b.y0 && cy < b.y1; });
      if (open) continue;
      const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
      for (auto [x, y] : {std::pair{xs[i], ys[j]}, {xs[i], ys[j + 1]}, {xs[i + 1], ys[j + 1]}, {xs[i + 1], ys[j]}})
        mesh.AddVert({x, y, 0}, tone, uvAt(x, y));
      mesh.AddTriangle(first, first + 1, first + 2);
      mesh.AddTriangle(first + 2, first + 3, first);
    }
}

}  // namespace Framework::UI
