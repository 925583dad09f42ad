#pragma once
// Switches one graphic between its default material and an effect material (a highlight).
#include <memory>

#include "stage/assets/Material.h"
#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/Graphic.h"

namespace Framework::UIExt {

class UIMatReplacer : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "UIMatReplacer";
  static void Reflect(Stage::TypeBuilder<UIMatReplacer>& t) {
    t.Base<Stage::Behaviour>().Field("mat", &UIMatReplacer::mat).Field("graphic", &UIMatReplacer::graphic);
  }

  std::shared_ptr<Stage::Material> mat;
  Stage::Ref<Stage::Graphic> graphic;

  // The effect material on (enable) or the graphic's default one back; nothing without a graphic.
  void EnableEffect(bool enable);
};

}  // namespace Framework::UIExt
