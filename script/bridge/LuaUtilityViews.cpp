// Views, the number tween, view animations and the tutorial mask widgets.
#include <string>

#include "script/bridge/LuaUtility.h"
#include "stage/core/RectTransform.h"
#include "stage/log/Log.h"
#include "stage/render/Camera.h"
#include "ui/anim/LegacyAnimation.h"
#include "ui/uiext/HoleMaskImg.h"
#include "ui/uiext/MaskSlider.h"
#include "ui/uiext/TweenNumber.h"
#include "ui/views/UIManager.h"
#include "ui/views/UIView.h"
#include "util/format/Format.h"

namespace LuaBridge {

using Framework::Anim::LegacyAnimation;
using Framework::UI::HoleMaskImg;
using Framework::UI::UIManager;

// Null comes back for a bad layer or a missing manager; in both cases the log tells why and
// loadDone is not called, so a script must not wait for it.
LuaUtility::ViewPtr LuaUtility::OpenView(const std::string& viewPath, std::int32_t layer,
                                         std::function<void(ViewPtr)> loadDone) {
  // Scripts count layers from 1 (BACKGROUND) to 5 (SUPERTOP).
  if (layer < 1 || layer > UIManager::LAYER_COUNT) {
    Stage::Log::Error(
        Framework::Utility::Format("LuaUtility.OpenView: layer {0} is not a view layer (1-5): {1}", layer, viewPath));
    return nullptr;
  }
  auto* manager = UIManager::Instance();
  if (!manager) {
    Stage::Log::Error("LuaUtility.OpenView: no view manager for " + viewPath);
    return nullptr;
  }
  // The manager counts layers from 0, so the script's 1 becomes 0 and its 5 becomes 4.
  return manager->Open(viewPath, layer - 1, std::move(loadDone));
}

// With a manager the view goes to it, even when null. Without one the view is released directly,
// so it can still be closed after the manager has gone.
void LuaUtility::CloseView(const ViewPtr& uiView) {
  if (auto* manager = UIManager::Instance())
    manager->Close(uiView);
  else if (uiView)
    uiView->Release();
}

// No reference to the tween is kept here, so it lives only as long as the caller holds the
// returned pointer or passes it on.
std::shared_ptr<Framework::Tweener::TweenNumber> LuaUtility::CreateTweener(std::function<void(float)> callBack,
                                                                           float maxDuration) {
  return std::make_shared<Framework::Tweener::TweenNumber>(std::move(callBack), maxDuration);
}

void LuaUtility::PlayAnim(Stage::Component* component, std::string animName, Callback playDone, Callback eventCb,
                          float delay) {
  // The lambda moves the captured arguments out, so it can serve one run only, and it has to run
  // before PlayAnim returns because it captures them by reference.
  CheckDo<LegacyAnimation>(component, [&](LegacyAnimation& anim) {
    anim.PlayAnim(std::move(animName), std::move(playDone), std::move(eventCb), delay);
  });
}

void LuaUtility::SetAnimDefault(Stage::Component* component) {
  CheckDo<LegacyAnimation>(component, [](LegacyAnimation& anim) { anim.SetDefaultDisplay(); });
}

void LuaUtility::StopAnimation(Stage::Component* component) {
  CheckDo<LegacyAnimation>(component, [](LegacyAnimation& anim) { anim.StopAnim(); });
}

// The name is only a view of the script's string, good for the length of this call.
void LuaUtility::ResetAnimation(Stage::Component* component, std::string_view animName, bool startFrame) {
  CheckDo<LegacyAnimation>(component, [&](LegacyAnimation& anim) { anim.ResetAnim(animName, startFrame); });
}

void LuaUtility::InitHoleMask(Stage::Component* component, Stage::Camera* cam) {
  CheckDo<HoleMaskImg>(component, [&](HoleMaskImg& mask) { mask.Init(cam); });
}

namespace {
// The rectangle is taken from the component's object, so any component on that object can name the
// target. Null in gives null out.
const Stage::RectTransform* RectOf(const Stage::Component* rect) {
  return rect ? rect->sceneObject().rectTransform() : nullptr;
}
}  // namespace

// HoleFor takes the rectangle as a pointer, so a missing one is passed on as null.
// HoleMaskEventFor needs a reference and skips the call instead.
void LuaUtility::HoleMaskHoleFor(Stage::Component* component, Stage::Camera* cam, Stage::Component* rect) {
  CheckDo<HoleMaskImg>(component, [&](HoleMaskImg& mask) { mask.HoleFor(cam, RectOf(rect), nullptr); });
}

void LuaUtility::HoleMaskEventFor(Stage::Component* component, Stage::Camera* cam, Stage::Component* rect) {
  CheckDo<HoleMaskImg>(component, [&](HoleMaskImg& mask) {
    // Without a rectangle there is nothing to put the click hole over.
    if (const auto* target = RectOf(rect)) mask.EventFor(cam, *target);
  });
}

// The value goes to the slider as given; no range is enforced here.
void LuaUtility::SetMaskSlider(Stage::Component* component, float val) {
  CheckDo<Framework::UIExt::MaskSlider>(component,
                                        [val](Framework::UIExt::MaskSlider& slider) { slider.SetValue(val); });
}

}  // namespace LuaBridge
