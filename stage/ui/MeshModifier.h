#pragma once
// A component that reshapes the mesh of the graphic on its object each time it is drawn (a disc
// or ring cut from an image). The graphic's rectangle comes in as a quad in its local space,
// with the graphic's colour on every vertex; whatever the modifier leaves is drawn.
#include <cstdint>
#include <vector>

#include "stage/math/Color.h"
#include "stage/math/Vector.h"

namespace Stage {

class Graphic;

struct UiMesh {
  struct Vertex {
    Vector3 position;  // the graphic's local space
    Color color = Color::white();
    Vector2 uv;
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  void AddVert(Vector3 position, Color color, Vector2 uv) { vertices.push_back({position, color, uv}); }
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
};

class MeshModifier {
 public:
  virtual ~MeshModifier() = default;
  virtual void ModifyMesh(const Graphic& graphic, UiMesh& mesh) = 0;
};

}  // namespace Stage
