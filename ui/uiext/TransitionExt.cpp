#include "ui/uiext/TransitionExt.h"

#include "stage/core/SceneObject.h"
#include "stage/ui/Image.h"

namespace Framework::UIExt {

void TransitionExt::Awake() {
  if (!btnPro) return;
  subscribed_ = btnPro;
  token_ = btnPro->extraTrasition.Add([this](SelectionState state, bool instant) { OnTransition(state, instant); });
}

void TransitionExt::OnDestroy() {
  if (ButtonPro* button = subscribed_.get()) button->extraTrasition.Remove(token_);
  subscribed_.reset();
}

void TransitionExt::OnTransition(SelectionState state, bool instant) {
  if (!btnPro || !btnPro->isActive()) return;
  // Handlers of the event may change the list: walk a copy.
  std::vector<TransitionGraphic> targets = graphics;
  for (TransitionGraphic& g : targets) {
    Stage::Color color = Stage::Color::black();
    std::shared_ptr<Stage::Sprite> sprite;
    switch (state) {
      case SelectionState::Normal:
        color = g.m_Colors.normalColor;
        g.eventTrasition.Invoke(false);
        break;
      case SelectionState::Highlighted:
        color = g.m_Colors.highlightedColor;
        sprite = g.m_SpriteState.highlightedSprite;
        break;
      case SelectionState::Pressed:
        color = g.m_Colors.pressedColor;
        sprite = g.m_SpriteState.pressedSprite;
        break;
      case SelectionState::Disabled:
        color = g.m_Colors.disabledColor;
        sprite = g.m_SpriteState.disabledSprite;
        g.eventTrasition.Invoke(true);
        break;
    }
    Stage::Graphic* graphic = g.targetGraphic.get();
    if (!graphic || !graphic->sceneObject().activeInHierarchy()) continue;
    switch (g.m_Transition) {
      case Stage::Transition::SpriteSwap:
        if (auto* image = dynamic_cast<Stage::Image*>(graphic)) image->overrideSprite = sprite;
        break;
      case Stage::Transition::ColorTint:
        graphic->CrossFadeColor(color * g.m_Colors.colorMultiplier, instant ? 0 : g.m_Colors.fadeDuration, true, true);
        break;
      case Stage::Transition::None: break;
    }
  }
}

}  // namespace Framework::UIExt
