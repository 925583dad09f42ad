/*
 * Insets the root rect from the bottom and top by the offsets of the shared screen adapter.
 */
#include "ui/adapt/CanvasAdapter.h"

#include "ui/adapt/Adapter.h"

namespace Framework::UI {

namespace {
const Stage::Registration<CanvasAdapter> kCanvasAdapterRegistration;
}  // namespace

void CanvasAdapter::Reflect(Stage::TypeBuilder<CanvasAdapter>& t) {
  t.Base<Stage::Behaviour>()
      .Field("rootRect", &CanvasAdapter::rootRect)
      .Method("StandardFit", &CanvasAdapter::StandardFit);
}

void CanvasAdapter::StandardFit() {
  const Adapter* adapter = Adapter::Instance();
  if (!adapter || !rootRect) return;
  rootRect->setOffsetMin({0, adapter->GetBottomOffset()});
  // Negated because this offset counts upward from the top anchor: an offset of 40 becomes -40.
  rootRect->setOffsetMax({0, -adapter->GetUpOffset()});
}

}  // namespace Framework::UI
