#pragma once
// The full-screen loading view shown while content is updated and the first scenes load. One
// is shown at a time; its bar glides towards the target progress at a fixed speed.
#include <functional>
#include <memory>

#include "stage/object/Ref.h"
#include "stage/ui/Text.h"
#include "ui/uiext/MaskSlider.h"
#include "ui/views/UIView.h"

namespace Game::Gadget {

class StaticLoading {
 public:
  using CallBack = std::function<void()>;
  static constexpr const char* VIEW_PATH = "2_ui/13_loading/view_loading";
  static constexpr int VIEW_LAYER = 2;  // UILayer FIXED

  // Opens the loading view unless one is shown (then `callBack` is not called either);
  // `callBack` runs once the view has arrived.
  static void Show(CallBack callBack);
  static void SetProgress(float v);
  // Advances the glide; the view's own component calls it every frame.
  static void Update();
  static void Dispose();
  // The loading screen now shown, or null.
  [[nodiscard]] static StaticLoading* Current() { return _loading.get(); }

  explicit StaticLoading(CallBack callBack);
  ~StaticLoading();
  StaticLoading(const StaticLoading&) = delete;
  StaticLoading& operator=(const StaticLoading&) = delete;

  float speed = 2;

  void SetProgressValue(float v) { _targetV = v; }
  void UpdateProgress();
  void SetProgressBar(float v);
  void Destroy();

  [[nodiscard]] float TargetValue() const { return _targetV; }
  [[nodiscard]] float ShownValue() const { return _curV; }
  [[nodiscard]] const Framework::UI::UIViewPtr& View() const { return _uiView; }

 private:
  inline static std::unique_ptr<StaticLoading> _loading;

  Framework::UI::UIViewPtr _uiView;
  Stage::Ref<Framework::UIExt::MaskSlider> _slider;
  Stage::Ref<Stage::Text> _loadingTxt1;
  Stage::Ref<Stage::Text> _loadingTxt2;
  float _targetV = 0;
  float _curV = 0;
  // Watched by the view's load callback, which may outlive this screen.
  std::shared_ptr<StaticLoading*> _self;
};

}  // namespace Game::Gadget
