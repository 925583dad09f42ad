/*
 * Rebuilds an image's mesh as a fan of triangles (disc) or a strip of quads (ring) around the
 * pivot, and tests pointer hits against the same outline. ModifyMesh stores the edge points it
 * draws in innerVertices and outterVertices, and IsRaycastLocationValid counts ray crossings over
 * both lists, so a hit follows the last mesh built rather than the current field values. Update
 * keeps the thickness in range between builds.
 */
#include "ui/uiext/CircleImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/ui/RectTransformUtility.h"

namespace {

// Crossings of a ray from `p` towards +x with the closed polygon `points`.
int Crossings(const std::vector<Stage::Vector3>& points, Stage::Vector2 p) {
  int crossings = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Stage::Vector3& a = points[i];
    // The modulo joins the last point to the first; an empty list never enters the loop and gives
    // 0.
    const Stage::Vector3& b = points[(i + 1) % points.size()];
    // Taking one end of the edge and not the other keeps the parity right when the ray meets a
    // vertex. It also leaves out horizontal edges, so the division below never sees zero. For a
    // square from (0,0) to (10,10) and p = (5,5), only the right edge counts: 1.
    const bool spans = (p.y >= a.y && p.y < b.y) || (p.y >= b.y && p.y < a.y);
    if (spans && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) ++crossings;
  }
  return crossings;
}

}  // namespace

void CircleImage::Awake() {
  innerVertices.clear();
  outterVertices.clear();
  if (!image) image = Stage::Ref<Stage::Image>(sceneObject().GetComponent<Stage::Image>());
}

void CircleImage::Update() {
  const Stage::RectTransform* rect = sceneObject().rectTransform();
  const float half = rect ? rect->rect().width / 2 : 0;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  thickness = std::clamp(thickness, 0.f, std::max(0.f, half));
}

void CircleImage::ModifyMesh(const Stage::Graphic& graphic, Stage::UiMesh& mesh) {
  mesh.Clear();
  innerVertices.clear();
  outterVertices.clear();
  const Stage::RectTransform* rect = graphic.rectTransform();
  if (!rect) return;
  const Stage::Rect box = rect->rect();
  const float w = box.width, h = box.height;
  const Stage::Vector2 pivot = rect->pivot();
  // The radius is the distance from the pivot to the left edge: width 100, pivot 0.5 and thickness
  // 5 give 50 outside and 45 inside.
  const float outer = w * pivot.x;
  const float inner = w * pivot.x - thickness;

  // The sprite's texture rectangle spread over the image's rectangle, centred on the pivot.
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  const auto* shown = dynamic_cast<const Stage::Image*>(&graphic);
  if (shown && shown->activeSprite()) {
    const Stage::Rect uv = Stage::UvRectOf(*shown->activeSprite());
    u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
  }
  const Stage::Vector2 uvCentre{(u0 + u1) / 2, (v0 + v1) / 2};
  const Stage::Vector2 uvScale{w > 0 ? (u1 - u0) / w : 0, h > 0 ? (v1 - v0) / h : 0};
  const Stage::Color color = graphic.color;
  auto add = [&](Stage::Vector3 p) {
    mesh.AddVert(p, color, {uvCentre.x + p.x * uvScale.x, uvCentre.y + p.y * uvScale.y});
  };

  const int segments = std::max(segements, 1);
  const int n = static_cast<int>(fillPercent * static_cast<float>(segments));
  const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(segments);
  // n points make n - 1 slices. Only a full turn adds the one from the last point back to the
  // first: with 30 segments, from 348 to 360 degrees.
  const bool closed = fillPercent == 1;
  if (!fill) {
    for (int k = 0; k < n; ++k) {
      const float a = static_cast<float>(k) * step;
      const Stage::Vector3 in{inner * std::cos(a), inner * std::sin(a), 0};
      const Stage::Vector3 out{outer * std::cos(a), outer * std::sin(a), 0};
      // Inner points get the even indices and outer points the odd ones; the triangles below rely
      // on this order.
      add(in);
      innerVertices.push_back(in);
      add(out);
      outterVertices.push_back(out);
    }
    for (int k = 0; k + 1 < n; ++k) {
      const auto v = static_cast<std::uint32_t>(2 * k);
      mesh.AddTriangle(v + 1, v, v + 3);
      mesh.AddTriangle(v, v + 2, v + 3);
    }
    if (closed && n > 0) {
      const auto last = static_cast<std::uint32_t>(2 * n);
      mesh.AddTriangle(last - 1, last - 2, 1);
      mesh.AddTriangle(last - 2, 0, 1);
    }
  } else {
    // The centre is vertex 0, so rim point k is vertex k + 1.
    add({0, 0, 0});
    for (int k = 0; k < n; ++k) {
      const float a = static_cast<float>(k) * step;
      const Stage::Vector3 out{outer * std::cos(a), outer * std::sin(a), 0};
      add(out);
      outterVertices.push_back(out);
    }
    for (int i = 1; i < n; ++i) mesh.AddTriangle(static_cast<std::uint32_t>(i), 0, static_cast<std::uint32_t>(i + 1));
    if (closed && n > 0) mesh.AddTriangle(static_cast<std::uint32_t>(n), 0, 1);
  }
}

// Without a sprite shown the whole rectangle hits; with one, only the drawn shape does (inside
// the outer edge and, for a ring, outside the inner one).
bool CircleImage::IsRaycastLocationValid(Stage::Vector2 screenPoint, const Stage::Camera* eventCamera) const {
  const Stage::Image* shown = image.get();
  if (!shown || !shown->activeSprite()) return true;
  const Stage::RectTransform* rect = shown->rectTransform();
  Stage::Vector2 local;
  if (!rect || !Stage::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screenPoint, eventCamera, local))
    return false;
  // An odd total is a hit. In a full ring's band the ray leaves through the outer edge alone (1);
  // in its hole it crosses both edges (2). A disc has no inner points.
  return (Crossings(innerVertices, local) + Crossings(outterVertices, local)) % 2 == 1;
}
