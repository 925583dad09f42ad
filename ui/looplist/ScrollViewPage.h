#pragma once
// A paged carousel: the pages side by side in a scroll area's content, positioned by a bar
// value from 0 (the first page) to 1 (the last), snapped to a page after a swipe and, when
// asked, paged automatically back and forth: 1, 2, ..., last, ..., 2, 1, 2, ...
//
// The bar value is the scroll bar's (the scroll area's horizontal bar, which moves the pages);
// without a bar, the scroll area's horizontal normalized position.
#include <functional>

#include "stage/core/Behaviour.h"
#include "stage/core/Event.h"
#include "stage/object/Ref.h"
#include "stage/ui/PointerEvents.h"
#include "stage/ui/ScrollRect.h"
#include "stage/ui/Scrollbar.h"

namespace PanelExtend::ScrollViewPage {

class ScrollViewPage : public Stage::Behaviour, public Stage::PointerDownReceiver, public Stage::PointerUpReceiver {
 public:
  static constexpr const char* kTypeName = "ScrollViewPage";
  static void Reflect(Stage::TypeBuilder<ScrollViewPage>& t);

  static constexpr float SMOOTH_TIME = 0.2f;

  Stage::Ref<Stage::Scrollbar> m_Scrollbar;
  Stage::Ref<Stage::ScrollRect> m_ScrollRect;
  float mTargetValue = 0;
  bool mNeedMove = false;
  float mMoveSpeed = 0;
  float currentTime = 0;
  int startPage = 1;
  int endPage = 0;
  int currentPage = 1;
  int countPage = 0;
  bool autoPlay = false;
  float intervalTime = 0;
  bool isMoved = false;  // automatic paging runs backwards
  float downScorllBarValue = 0;
  std::function<void(int page)> OnChanged;
  float posX = 0;
  float posY = 0;

  void Init(int maxPage, std::function<void(int)> onChanged, float interval, bool play);
  [[nodiscard]] float GetCurrentPage() const;
  void Release();
  void OnPointerDown();
  void OnPointerUp();

  // A page's bar value: (p - 1) / (countPage - 1); 0 with fewer than 2 pages.
  [[nodiscard]] float PagePosition(int page) const;
  [[nodiscard]] float barValue() const;

  void OnPointerDown(Stage::PointerEventData& event) override;
  void OnPointerUp(Stage::PointerEventData& event) override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SetBarValue(float value);
  void Listen();
  void StopListening();
  void BarValueChanged(float value);
  void GlideTo(int page);
  void AutoMove(bool forward);
  void JumpTo(int page);
  void Changed(int page);
  // Turns the automatic paging at the reference page (the first or the last).
  void TurnAt(int reference);

  // The bar's value event, or the scroll area's without a bar.
  Stage::Event<float>::Token listeningBar_ = 0;
  Stage::Ref<Stage::Scrollbar> listenedBar_;
  Stage::Event<Stage::Vector2>::Token listening_ = 0;
};

}  // namespace PanelExtend::ScrollViewPage
