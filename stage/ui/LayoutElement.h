#pragma once
// What a rectangle asks of the layout group that places it: its minimum, preferred and
// flexible sizes (negative: not set), or to be left out of the layout altogether.
#include "stage/core/Behaviour.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class LayoutElement : public Behaviour {
 public:
  static constexpr const char* kTypeName = "LayoutElement";
  static void Reflect(TypeBuilder<LayoutElement>& t);

  bool ignoreLayout = false;
  float minWidth = -1;
  float minHeight = -1;
  float preferredWidth = -1;
  float preferredHeight = -1;
  float flexibleWidth = -1;
  float flexibleHeight = -1;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Stage
