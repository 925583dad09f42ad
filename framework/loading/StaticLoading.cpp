/*
 * Manages a single loading view held in `_loading`, with static calls that do nothing when none
 * exists. Show builds the object and opens the view, whose own component then calls Update to move
 * the bar a little towards its target. Dispose releases the view and drops the object, after which
 * Show can open a new one.
 */
#include "framework/loading/StaticLoading.h"

#include <cmath>

#include "framework/loading/LoadingTypes.h"
#include "framework/loading/MessageBox.h"
#include "framework/loading/StaticLoadingMono.h"
#include "stage/log/Log.h"
#include "stage/time/Time.h"
#include "ui/views/UIManager.h"
#include "util/format/Format.h"

namespace Game::Gadget {

void RegisterLoadingTypes() {
  (void)Stage::TypeOf<StaticLoadingMono>();
  (void)Stage::TypeOf<MessageBoxMono>();
}

void StaticLoadingMono::Update() { StaticLoading::Update(); }

void StaticLoading::Show(CallBack callBack) {
  // A second Show while one is open is ignored, and its `callBack` is dropped without being
  // called.
  if (_loading) return;
  _loading = std::make_unique<StaticLoading>(std::move(callBack));
}

void StaticLoading::SetProgress(float v) {
  if (_loading) _loading->SetProgressValue(v);
}

void StaticLoading::Update() {
  if (_loading) _loading->UpdateProgress();
}

void StaticLoading::Dispose() {
  if (!_loading) return;
  // The view is released explicitly because the defaulted destructor does not call Release; this
  // must come before the object is reset.
  _loading->Destroy();
  _loading.reset();
}

// `_self` is a life token: it dies with the object, so a weak copy tells a late callback whether
// `this` still exists.
StaticLoading::StaticLoading(CallBack callBack) : _self(std::make_shared<StaticLoading*>(this)) {
  speed = 2;
  Framework::UI::UIManager* manager = Framework::UI::UIManager::Instance();
  // The object still exists after this failure, so further Show calls are ignored until Dispose.
  if (!manager) {
    Stage::Log::Error("StaticLoading: no view manager to open " + std::string(VIEW_PATH) + " with");
    return;
  }
  std::weak_ptr<StaticLoading*> self = _self;
  _uiView = manager->OpenWithoutPool(VIEW_PATH, VIEW_LAYER,
                                     [self, callBack = std::move(callBack)](const Framework::UI::UIViewPtr& view) {
                                       auto alive = self.lock();
                                       // The loading was disposed before its view opened: neither
                                       // the members nor `callBack` may be touched.
                                       if (!alive) return;
                                       StaticLoading& loading = **alive;
                                       // If the view lacks the component, the references stay
                                       // empty and no progress is drawn, but `callBack` still
                                       // runs.
                                       if (const auto* mono = view->GetComponent<StaticLoadingMono>()) {
                                         loading._slider = mono->slider;
                                         loading._loadingTxt1 = mono->loadingTxt1;
                                         loading._loadingTxt2 = mono->loadingTxt2;
                                       }
                                       if (callBack) callBack();
                                     });
  _targetV = 0;
  _curV = 0;
}

StaticLoading::~StaticLoading() = default;

void StaticLoading::UpdateProgress() {
  // `speed` is in bar lengths per second: at 2 the bar needs half a second from 0 to 1, and a 0.02
  // second frame moves it 0.04.
  const float step = Stage::Time::deltaTime() * speed;
  const float gap = _targetV - _curV;
  // Snapping when the gap fits in one step prevents overshoot and jitter: from 0.48 towards 0.5
  // with step 0.04 it lands on 0.5. The copied sign lets the bar also move back.
  _curV = std::fabs(gap) <= step ? _targetV : _curV + std::copysign(step, gap);
  SetProgressBar(_curV);
}

void StaticLoading::SetProgressBar(float v) {
  Framework::UIExt::MaskSlider* slider = _slider.get();
  Stage::Text* label = _loadingTxt2.get();
  if (!slider || !label) return;
  slider->SetValue(v);
  // Rounding down keeps 100% for a full bar: 0.996 shows 99%.
  label->text = Framework::Utility::Format("{0}%", static_cast<int>(std::floor(v * 100)));
}

void StaticLoading::Destroy() {
  if (_uiView) _uiView->Release();
}

}  // namespace Game::Gadget
