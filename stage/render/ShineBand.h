#pragma once
// The shape of a shine band over a quad's own square (0, 0 bottom-left to 1, 1 top-right): how
// bright it is at a point, and the square cut into pieces over which the brightness changes
// evenly, for back ends that draw it as shaded triangles.
#include <vector>

#include "stage/math/Vector.h"
#include "stage/render/DrawList.h"

namespace Stage {

class ShineBand {
 public:
  explicit ShineBand(const Shine& shine);

  // 0 outside the band, 1 in its middle.
  [[nodiscard]] float Intensity(Vector2 st) const;

  struct Piece {
    std::vector<Vector2> corners;  // a convex polygon in order, inside the square
    std::vector<float> intensity;  // at each corner; linear in between
  };
  // The pieces of the square the band lights, each where the brightness is linear.
  [[nodiscard]] std::vector<Piece> Pieces() const;

 private:
  Vector2 direction_;  // across the band, the way it moves
  float centre_ = 0;   // along `direction_`, from the square's centre
  float half_ = 0;     // half the band's width
  float ramp_ = 0;     // how far from its edges the brightness rises to full
};

}  // namespace Stage
