/*
 * Works out which of four looks a control has and shows it on its target graphic. Pointer events
 * set or clear two flags, and these, the interactable flag and the canvas groups above feed
 * Evaluate. EvaluateAndTransition compares its result with state_ and passes only a change on to
 * DoStateTransition, which tints the graphic or swaps its sprite. Enabling shows the state without
 * that comparison, and disabling clears the flags.
 */
#include "stage/ui/Selectable.h"

#include "stage/core/SceneObject.h"
#include "stage/ui/Image.h"
#include "stage/ui/Interactable.h"

namespace Stage {

Color ColorBlock::For(SelectionState state) const {
  switch (state) {
    case SelectionState::Normal: return normalColor;
    case SelectionState::Highlighted: return highlightedColor;
    case SelectionState::Pressed: return pressedColor;
    case SelectionState::Disabled: return disabledColor;
  }
  return Color::white();
}

std::shared_ptr<Sprite> SpriteState::For(SelectionState state) const {
  switch (state) {
    case SelectionState::Normal: return nullptr;
    case SelectionState::Highlighted: return highlightedSprite;
    case SelectionState::Pressed: return pressedSprite;
    case SelectionState::Disabled: return disabledSprite;
  }
  return nullptr;
}

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
  t.Base<Behaviour>()
      .Property("interactable", &Selectable::interactable, &Selectable::setInteractable)
      .Field("transition", &Selectable::transition)
      .Field("colors", &Selectable::colors)
      .Field("spriteState", &Selectable::spriteState)
      .Field("targetGraphic", &Selectable::targetGraphic);
}

void Selectable::setInteractable(bool interactable) {
  if (interactable_ == interactable) return;
  interactable_ = interactable;
  EvaluateAndTransition();
}

// Since state_ already takes the new result here, the next EvaluateAndTransition finds no
// difference and shows nothing, so the caller has to show the state itself.
void Selectable::SetInteractableQuietly(bool interactable) {
  interactable_ = interactable;
  if (IsAlive()) state_ = Evaluate();
}

bool Selectable::IsInteractable() const { return interactable_ && IsAlive() && Stage::IsInteractable(sceneObject()); }

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = Ref<Graphic>(sceneObject().GetComponent<Graphic>());
}

void Selectable::OnEnable() {
  // Shown without comparing: OnDisable leaves Normal in state_ but white on a tinted graphic, so a
  // comparison would skip a normalColor other than white.
  state_ = Evaluate();
  DoStateTransition(state_, true);
}

// A control switched off forgets its pointers and shows its plain look at once.
void Selectable::OnDisable() {
  pointerInside_ = pointerDown_ = false;
  state_ = SelectionState::Normal;
  // Resets the graphic directly, because DoStateTransition returns early once the object is
  // inactive in the hierarchy.
  if (Graphic* graphic = targetGraphic.get()) {
    if (transition == Transition::ColorTint) graphic->CrossFadeColor(Color::white(), 0, true, true);
    if (auto* image = dynamic_cast<Image*>(graphic); image && transition == Transition::SpriteSwap)
      image->overrideSprite = nullptr;
  }
}

void Selectable::Update() { EvaluateAndTransition(); }

void Selectable::OnPointerEnter(PointerEventData& /*event*/) {
  pointerInside_ = true;
  EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData& /*event*/) {
  pointerInside_ = false;
  EvaluateAndTransition();
}

void Selectable::OnPointerDown(PointerEventData& /*event*/) {
  pointerDown_ = true;
  EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData& /*event*/) {
  pointerDown_ = false;
  EvaluateAndTransition();
}

SelectionState Selectable::Evaluate() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  // A press dragged off the control keeps pointerDown_, so it shows Normal outside and Pressed
  // again when the pointer comes back.
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::EvaluateAndTransition(bool instant) {
  if (!IsAlive() || !isActiveAndEnabled()) return;
  const SelectionState state = Evaluate();
  // Update comes here every frame; without this test each frame would start the fade again.
  if (state == state_) return;
  state_ = state;
  DoStateTransition(state, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (!sceneObject().activeInHierarchy()) return;
  Graphic* graphic = targetGraphic.get();
  if (!graphic) return;
  switch (transition) {
    case Transition::ColorTint:
      graphic->CrossFadeColor(colors.For(state) * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true,
                              true);
      break;
    case Transition::SpriteSwap:
      // Normal gives a null override, which leaves the image its own sprite.
      if (auto* image = dynamic_cast<Image*>(graphic)) image->overrideSprite = spriteState.For(state);
      break;
    case Transition::None: break;
  }
}

}  // namespace Stage
