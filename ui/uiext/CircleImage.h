#pragma once
// Draws the image on its object as a disc or a ring (optionally only part of the way round),
// and lets pointers hit only the drawn shape.
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/ui/Image.h"
#include "stage/ui/MeshModifier.h"
#include "stage/ui/RaycastFilter.h"

class CircleImage : public Stage::Behaviour, public Stage::MeshModifier, public Stage::RaycastFilter {
 public:
  static constexpr const char* kTypeName = "CircleImage";
  static void Reflect(Stage::TypeBuilder<CircleImage>& t) {
    t.Base<Stage::Behaviour>()
        .Field("fillPercent", &CircleImage::fillPercent)
        .Field("fill", &CircleImage::fill)
        .Field("thickness", &CircleImage::thickness)
        .Field("segements", &CircleImage::segements);
  }

  float fillPercent = 1;  // share of the full turn drawn
  bool fill = true;       // a disc; false: a ring `thickness` wide
  float thickness = 5;
  int segements = 30;
  Stage::Ref<Stage::Image> image;
  // The shape's edges as last drawn, in the image's local space.
  std::vector<Stage::Vector3> innerVertices;
  std::vector<Stage::Vector3> outterVertices;

  void Awake() override;
  // Keeps the ring no wider than half the image.
  void Update() override;
  void ModifyMesh(const Stage::Graphic& graphic, Stage::UiMesh& mesh) override;
  [[nodiscard]] bool IsRaycastLocationValid(Stage::Vector2 screenPoint,
                                            const Stage::Camera* eventCamera) const override;
};
