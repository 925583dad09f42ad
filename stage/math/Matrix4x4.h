/*
 * Stores a transform as sixteen floats, column after column, with both at overloads turning a row
 * and column into the index. A default-constructed value is the identity, which identity() relies
 * on.
 */
#pragma once
// Column-major 4x4 affine matrix for transform hierarchies.
#include <array>

#include "stage/math/Quaternion.h"
#include "stage/math/Vector.h"

namespace Stage {

struct Matrix4x4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[col * 4 + row]

  static constexpr Matrix4x4 identity() { return {}; }
  [[nodiscard]] static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  // Both must be 0 to 3, as nothing checks them: row 1, column 3 reads m[13].
  [[nodiscard]] constexpr float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
  constexpr float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }

  [[nodiscard]] Matrix4x4 operator*(const Matrix4x4& o) const;
  [[nodiscard]] Vector3 MultiplyPoint(Vector3 p) const;
  [[nodiscard]] Vector3 MultiplyVector(Vector3 v) const;
  [[nodiscard]] Matrix4x4 Inverse() const;  // general inverse; identity when singular
  [[nodiscard]] Vector3 GetPosition() const { return {at(0, 3), at(1, 3), at(2, 3)}; }
};

}  // namespace Stage
