// UI widgets: labels, buttons, toggles, fields, images, sliders, canvas groups and layouts.
#include <string>

#include "objects/SpriteAtlasManager.h"
#include "script/bridge/LuaUtility.h"
#include "script/bridge/ScriptListeners.h"
#include "stage/core/RectTransform.h"
#include "stage/log/Log.h"
#include "stage/lua/ArgError.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/Button.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/Image.h"
#include "stage/ui/InputField.h"
#include "stage/ui/LayoutRebuilder.h"
#include "stage/ui/Slider.h"
#include "stage/ui/Text.h"
#include "stage/ui/Toggle.h"
#include "ui/uiext/ScrollBarEx.h"
#include "ui/uiext/ToggleBtnGroup.h"
#include "util/format/Format.h"
#include "util/general/Utils.h"

namespace LuaBridge {

namespace {

// A component as the engine prints one: its object's name and its type, or "null".
std::string Describe(const Stage::Component* component) {
  // Must come before the typeid below, which throws std::bad_typeid for a dereferenced null
  // pointer of a polymorphic type.
  if (!component) return "null";
  // Taking typeid of the object, not the pointer, gives its real class. A class the registry does
  // not know prints as "Component", so an object named title reads "title (Component)".
  const Stage::TypeInfo* type = Stage::TypeRegistry::Instance().Find(std::type_index(typeid(*component)));
  return component->name() + " (" + (type ? type->name : std::string("Component")) + ")";
}

// The component of kind T on `com`'s object, or null.
template <class T>
T* LookUp(const Stage::Component* com) {
  // Searches the whole object, so the canvas group members accept any component beside the group.
  // Members that use dynamic_cast need the widget itself.
  return com ? com->sceneObject().GetComponent<T>() : nullptr;
}

}  // namespace

// A wrong component is logged with the text that was lost, and the script goes on. SetTextColor
// throws for the same mistake.
void LuaUtility::SetTextTxt(Stage::Component* component, std::string_view txt) {
  if (auto* label = dynamic_cast<Stage::Text*>(component)) {
    label->text = txt;
    return;
  }
  Stage::Log::Error(
      Framework::Utility::Format("text component is null->{0},{1}", std::string(txt), Describe(component)));
}

void LuaUtility::SetTextColor(Stage::Component* component, std::uint32_t color) {
  auto* label = dynamic_cast<Stage::Text*>(component);
  // Thrown before the color is parsed, so a wrong component changes nothing. For null the message
  // ends in "got null".
  if (!label) throw Stage::Lua::ArgError("Text expected, got " + Describe(component));
  label->color = Framework::Utility::Utils::Parse_RGBA_Color(color);
}

void LuaUtility::BindButtonOnClick(Stage::Component* component, Callback onClick) {
  auto* button = dynamic_cast<Stage::Button*>(component);
  if (!button || !onClick) return;
  // Added through ScriptListeners, which keeps the token; a handler added straight to onClick
  // would not be found when the scripts unbind. Binding again adds a further handler and keeps the
  // earlier ones.
  ScriptListeners::Add(*button, button->onClick, std::move(onClick));
}

// The handler argument is ignored: unbinding one handler takes away those of every script on this
// button's click.
void LuaUtility::UnBindButtonOnClick(Stage::Component* component, Callback /*onClick*/) {
  auto* button = dynamic_cast<Stage::Button*>(component);
  if (!button) return;
  // The given handler is one of the scripts' own, which all go; the template's stay and run.
  ScriptListeners::RemoveAll(*button, button->onClick);
  // Raised after the removal; the other way round, the scripts' handlers would get one more click
  // while being unbound.
  button->onClick.Invoke();
}

void LuaUtility::SetButtonInteractable(Stage::Component* component, bool interactable) {
  if (auto* button = dynamic_cast<Stage::Button*>(component)) button->setInteractable(interactable);
}

void LuaUtility::SetToggleGroup(Stage::Component* component, std::int32_t index) {
  if (auto* group = dynamic_cast<Framework::UIExt::ToggleBtnGroup*>(component)) group->Init(index);
}

void LuaUtility::SetToggleValue(Stage::Component* toggle, bool val) {
  if (auto* typed = dynamic_cast<Stage::Toggle*>(toggle)) typed->setIsOn(val);
}

void LuaUtility::ToggleBindEvent(Stage::Component* toggle, std::function<void(bool)> onValueChangedCb) {
  auto* typed = dynamic_cast<Stage::Toggle*>(toggle);
  if (!typed || !onValueChangedCb) return;
  ScriptListeners::Add(*typed, typed->onValueChanged, std::move(onValueChangedCb));
}

void LuaUtility::ToggleUnBindEvent(Stage::Component* toggle) {
  auto* typed = dynamic_cast<Stage::Toggle*>(toggle);
  if (!typed) return;
  ScriptListeners::RemoveAll(*typed, typed->onValueChanged);
  // The remaining handlers are told false whatever the toggle shows; its own state is neither read
  // nor set here.
  typed->onValueChanged.Invoke(false);
}

// An empty string stands both for an empty field and for a component that is no input field, so
// the caller cannot tell them apart.
std::string LuaUtility::InputFieldGetText(Stage::Component* component) {
  if (auto* field = dynamic_cast<Stage::InputField*>(component)) return field->text();
  return {};
}

void LuaUtility::SetImgSprite(Stage::Component* component, const std::string& spriteName, bool nativeSize,
                              bool rotate) {
  auto* image = dynamic_cast<Stage::Image*>(component);
  if (!image) return;
  Stage::Transform& transform = image->transform();
  const Stage::Vector3 angles = transform.localEulerAngles();
  // The content's tilted pictures lean by 38 degrees, not a right angle.
  transform.setLocalEulerAngles({angles.x, angles.y, rotate ? 38.0f : 0.0f});
  auto* atlases = Game::SpriteAtlasManager::SpriteAtlasManager::Instance();
  // Without an atlas manager the sprite becomes null, which takes away the former picture instead
  // of leaving a stale one.
  image->sprite = atlases ? atlases->GetSprite(spriteName) : nullptr;
  // Comes after the assignment, so that the size is taken from the new sprite and not from the one
  // it replaced.
  if (nativeSize) image->SetNativeSize();
}

void LuaUtility::SetSliderValue(Stage::Component* component, float v) {
  if (auto* slider = dynamic_cast<Stage::Slider*>(component)) slider->setValue(v);
}

void LuaUtility::SetScrollBarValue(Stage::Component* component, float v, bool doAnim) {
  if (auto* bar = dynamic_cast<Framework::UIExt::ScrollBarEx*>(component)) bar->SetVal(v, doAnim);
}

void LuaUtility::CanvasGroupRaycast(Stage::Component* com, bool blocksRaycasts) {
  if (auto* group = LookUp<Stage::CanvasGroup>(com)) group->blocksRaycasts = blocksRaycasts;
}

void LuaUtility::CanvasGroupSetAlpha(Stage::Component* com, float alpha) {
  if (auto* group = LookUp<Stage::CanvasGroup>(com)) group->alpha = alpha;
}

// Rebuilds at once, for code that reads sizes right afterwards, and needs the RectTransform
// itself. MarkLayoutForRebuild only marks the layout and accepts any component on the object.
void LuaUtility::RebuildLayoutGroup(Stage::RectTransform* rect) {
  if (rect) Stage::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
}

// A null component and an object without a RectTransform both end here quietly.
void LuaUtility::MarkLayoutForRebuild(Stage::Component* com) {
  if (auto* rect = com ? com->sceneObject().rectTransform() : nullptr)
    Stage::LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

}  // namespace LuaBridge
