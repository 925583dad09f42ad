#include "ui/atlas/UIMatReplacer.h"

namespace Framework::UIExt {

void UIMatReplacer::EnableEffect(bool enable) {
  auto* target = graphic.get();
  if (!target) return;
  // No material of its own means the graphic draws with the default one.
  target->material = enable ? mat : nullptr;
}

}  // namespace Framework::UIExt
