#pragma once
// The base of every control: a state (normal, highlighted, pressed, disabled) that follows the
// pointers over it and its interactable flag (and the canvas groups above it), shown on a
// target graphic by a colour tint that fades on the frame clock or by a sprite swap.
#include <memory>

#include "stage/assets/Sprite.h"
#include "stage/core/Behaviour.h"
#include "stage/math/Color.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/Graphic.h"
#include "stage/ui/PointerEvents.h"

namespace Stage {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };
enum class Transition { None, ColorTint, SpriteSwap };

template <>
struct EnumNames<SelectionState> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"Normal", 0}, {"Highlighted", 1}, {"Pressed", 2}, {"Disabled", 3}};
  }
};
template <>
struct EnumNames<Transition> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"None", 0}, {"ColorTint", 1}, {"SpriteSwap", 2}};
  }
};

// The tint of each state, multiplied by `colorMultiplier`, and the seconds a change fades over.
struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.961f, 0.961f, 0.961f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;

  [[nodiscard]] Color For(SelectionState state) const;
  bool operator==(const ColorBlock&) const = default;
  static void Reflect(StructBuilder<ColorBlock>& s) {
    s.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
  }
};

// The sprites shown instead of the image's own in the other states; none keeps its own.
struct SpriteState {
  std::shared_ptr<Sprite> highlightedSprite;
  std::shared_ptr<Sprite> pressedSprite;
  std::shared_ptr<Sprite> disabledSprite;

  [[nodiscard]] std::shared_ptr<Sprite> For(SelectionState state) const;
  static void Reflect(StructBuilder<SpriteState>& s) {
    s.Field("highlightedSprite", &SpriteState::highlightedSprite)
        .Field("pressedSprite", &SpriteState::pressedSprite)
        .Field("disabledSprite", &SpriteState::disabledSprite);
  }
};

class Selectable : public Behaviour,
                   public PointerEnterReceiver,
                   public PointerExitReceiver,
                   public PointerDownReceiver,
                   public PointerUpReceiver {
 public:
  static constexpr const char* kTypeName = "Selectable";
  static void Reflect(TypeBuilder<Selectable>& t);

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  SpriteState spriteState;
  Ref<Graphic> targetGraphic;  // unset: the graphic on the control's own object

  [[nodiscard]] bool interactable() const { return interactable_; }
  void setInteractable(bool interactable);
  // The flag and the canvas groups above, for an active, enabled control.
  [[nodiscard]] bool IsInteractable() const;
  [[nodiscard]] SelectionState currentSelectionState() const { return state_; }
  [[nodiscard]] bool isPointerInside() const { return pointerInside_; }
  [[nodiscard]] bool isPointerDown() const { return pointerDown_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Follows changes of the canvas groups above.
  void Update() override;

  void OnPointerEnter(PointerEventData& event) override;
  void OnPointerExit(PointerEventData& event) override;
  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;

 protected:
  // Shows a state on the target graphic; `instant` skips the fade.
  virtual void DoStateTransition(SelectionState state, bool instant);
  // Works the state out again and shows it when it changed.
  void EvaluateAndTransition(bool instant = false);
  // Sets the flag and takes the state it gives without showing it (the caller shows one).
  void SetInteractableQuietly(bool interactable);

 private:
  [[nodiscard]] SelectionState Evaluate() const;

  bool interactable_ = true;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  SelectionState state_ = SelectionState::Normal;
};

}  // namespace Stage
