#include "stage/render/ShineBand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Stage {

namespace {
// The square cut down to where `d · (p - ½) >= at` (`keepAbove`) or `<= at`.
std::vector<Vector2> Cut(const std::vector<Vector2>& polygon, Vector2 d, float at, bool keepAbove) {
  std::vector<Vector2> out;
  const auto side = [&](Vector2 p) {
    const float s = d.x * (p.x - 0.5f) + d.y * (p.y - 0.5f) - at;
    return keepAbove ? s : -s;
  };
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Vector2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const float sa = side(a), sb = side(b);
    if (sa >= 0) out.push_back(a);
    if ((sa >= 0) != (sb >= 0)) {
      const float t = sa / (sa - sb);
      out.push_back(a + (b - a) * t);
    }
  }
  return out;
}
}  // namespace

ShineBand::ShineBand(const Shine& shine) {
  const float radians = shine.rotation * std::numbers::pi_v<float> / 180;
  direction_ = {std::cos(radians), std::sin(radians)};
  // The square spans this far either side of its centre along the direction.
  const float reach = (std::fabs(direction_.x) + std::fabs(direction_.y)) / 2;
  const float width = std::max(0.0f, shine.width) * 2 * reach;
  half_ = width / 2;
  ramp_ = std::clamp(shine.softness, 0.0f, 1.0f) * half_;
  // From just before the square to just past it.
  centre_ = -reach - half_ + shine.location * (2 * reach + width);
}

float ShineBand::Intensity(Vector2 st) const {
  const float p = direction_.x * (st.x - 0.5f) + direction_.y * (st.y - 0.5f);
  const float off = std::fabs(p - centre_);
  if (off >= half_) return 0;
  if (ramp_ <= 0) return 1;
  return std::min(1.0f, (half_ - off) / ramp_);
}

std::vector<ShineBand::Piece> ShineBand::Pieces() const {
  const std::vector<Vector2> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // Edges of the linear stretches: rising, full, falling.
  const float edges[4] = {centre_ - half_, centre_ - half_ + ramp_, centre_ + half_ - ramp_, centre_ + half_};
  std::vector<Piece> pieces;
  if (half_ <= 0) return pieces;
  for (int k = 0; k < 3; ++k) {
    if (edges[k + 1] - edges[k] <= 1e-6f) continue;
    std::vector<Vector2> polygon = Cut(square, direction_, edges[k], true);
    if (polygon.size() < 3) continue;
    polygon = Cut(polygon, direction_, edges[k + 1], false);
    if (polygon.size() < 3) continue;
    Piece piece;
    for (const Vector2& corner : polygon) {
      const float p = direction_.x * (corner.x - 0.5f) + direction_.y * (corner.y - 0.5f);
      // The stretch's own line, not Intensity: a corner on an edge belongs to this stretch.
      float value = 1;
      if (k == 0) value = ramp_ > 0 ? std::clamp((p - edges[0]) / ramp_, 0.0f, 1.0f) : 1;
      if (k == 2) value = ramp_ > 0 ? std::clamp((edges[3] - p) / ramp_, 0.0f, 1.0f) : 1;
      piece.corners.push_back(corner);
      piece.intensity.push_back(value);
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace Stage
