#pragma once
// Sizes its own rectangle to what its layout asks for (its layout group's or element's min or
// preferred size), keeping the anchors: a list's content grows with its items.
#include "stage/core/Behaviour.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class ContentSizeFitter : public Behaviour {
 public:
  static constexpr const char* kTypeName = "ContentSizeFitter";
  static void Reflect(TypeBuilder<ContentSizeFitter>& t);

  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayout(int axis);
  void OnEnable() override;
  void OnDisable() override;
};

template <>
struct EnumNames<ContentSizeFitter::FitMode> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}};
  }
};

}  // namespace Stage
