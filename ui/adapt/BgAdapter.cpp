#include "ui/adapt/BgAdapter.h"

#include "framework/logging/Debugger.h"
#include "ui/adapt/Adapter.h"

namespace Framework::UI {

namespace {
const Stage::Registration<BgAdapter> kBgAdapterRegistration;
}  // namespace

void BgAdapter::Reflect(Stage::TypeBuilder<BgAdapter>& t) {
  t.Base<Stage::Behaviour>()
      .Field("needSpread", &BgAdapter::needSpread)
      .Field("rect", &BgAdapter::rect)
      .Field("standardResolution", &BgAdapter::standardResolution)
      .Field("maxResolution", &BgAdapter::maxResolution)
      .Field("narrowScreenDelta", &BgAdapter::narrowScreenDelta)
      .Field("_standardScale", &BgAdapter::_standardScale)
      .Field("_maxScale", &BgAdapter::_maxScale)
      .Field("_curScale", &BgAdapter::_curScale);
}

void BgAdapter::Awake() {
  _standardScale = AspectOf(standardResolution);
  _maxScale = AspectOf(maxResolution);
  _curScale = ScreenAspect();
  if (IsSuperWideScreen()) {
    Debugger::Debugger::Log("IsSuperWideScreen");
    if (!rect) return;
    // The full width, its own height, centred vertically.
    const float h = rect->rect().height;
    rect->setAnchorMin({0, 0.5f});
    rect->setAnchorMax({1, 0.5f});
    rect->setSizeDelta({0, h});
  } else if (IsNarrowScreen() && needSpread) {
    Debugger::Debugger::Log("IsNarrowScreen");
    if (!rect) return;
    // The full height and a margin, its own width, centred horizontally.
    const float w = rect->rect().width;
    rect->setAnchorMin({0.5f, 0});
    rect->setAnchorMax({0.5f, 1});
    rect->setSizeDelta({w, narrowScreenDelta});
  }
}

}  // namespace Framework::UI
