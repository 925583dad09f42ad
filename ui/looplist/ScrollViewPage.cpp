#include "ui/looplist/ScrollViewPage.h"

#include <cmath>

#include "stage/core/RectTransform.h"
#include "stage/math/SmoothDamp.h"
#include "stage/time/Time.h"

namespace PanelExtend::ScrollViewPage {

void ScrollViewPage::Reflect(Stage::TypeBuilder<ScrollViewPage>& t) {
  t.Base<Stage::Behaviour>()
      .Field("m_Scrollbar", &ScrollViewPage::m_Scrollbar)
      .Field("m_ScrollRect", &ScrollViewPage::m_ScrollRect)
      .Field("autoPlay", &ScrollViewPage::autoPlay)
      .Field("intervalTime", &ScrollViewPage::intervalTime)
      .Field("startPage", &ScrollViewPage::startPage)
      .Field("endPage", &ScrollViewPage::endPage)
      .Field("currentPage", &ScrollViewPage::currentPage)
      .Field("countPage", &ScrollViewPage::countPage)
      .Method("Release", &ScrollViewPage::Release)
      .Method("OnPointerDown", static_cast<void (ScrollViewPage::*)()>(&ScrollViewPage::OnPointerDown))
      .Method("OnPointerUp", static_cast<void (ScrollViewPage::*)()>(&ScrollViewPage::OnPointerUp));
}

float ScrollViewPage::PagePosition(int page) const {
  if (countPage < 2) return 0;
  return static_cast<float>(page - 1) / static_cast<float>(countPage - 1);
}

float ScrollViewPage::barValue() const {
  if (const Stage::Scrollbar* bar = m_Scrollbar.get()) return bar->value();
  const Stage::ScrollRect* area = m_ScrollRect.get();
  return area ? area->horizontalNormalizedPosition() : 0;
}

void ScrollViewPage::SetBarValue(float value) {
  if (Stage::Scrollbar* bar = m_Scrollbar.get())
    bar->setValue(value);
  else if (Stage::ScrollRect* area = m_ScrollRect.get())
    area->setHorizontalNormalizedPosition(value);
}

void ScrollViewPage::Listen() {
  StopListening();
  if (Stage::Scrollbar* bar = m_Scrollbar.get()) {
    listenedBar_ = m_Scrollbar;
    listeningBar_ = bar->onValueChanged.Add([this](float v) { BarValueChanged(v); });
  } else if (Stage::ScrollRect* area = m_ScrollRect.get()) {
    listening_ = area->onValueChanged.Add([this](Stage::Vector2 v) { BarValueChanged(v.x); });
  }
}

// The scroll area and the bar may outlive the carousel.
void ScrollViewPage::StopListening() {
  if (Stage::Scrollbar* bar = listenedBar_.get(); bar && listeningBar_) bar->onValueChanged.Remove(listeningBar_);
  if (Stage::ScrollRect* area = m_ScrollRect.get(); area && listening_) area->onValueChanged.Remove(listening_);
  listenedBar_.reset();
  listeningBar_ = listening_ = 0;
}

// Scripts may leave the callback unset (or release the carousel) while the bar still moves.
void ScrollViewPage::Changed(int page) {
  if (OnChanged) OnChanged(page);
}

void ScrollViewPage::Init(int maxPage, std::function<void(int)> onChanged, float interval, bool play) {
  countPage = maxPage;
  startPage = currentPage = 1;
  if (Stage::RectTransform* content = m_ScrollRect ? m_ScrollRect->content.get() : nullptr) {
    const Stage::Vector2 size = content->sizeDelta();
    posX = size.x;
    posY = size.y;
    content->setSizeDelta({posX * static_cast<float>(countPage), posY});
  }
  autoPlay = false;
  if (countPage < 2) return;
  intervalTime = interval;
  endPage = countPage;
  OnChanged = std::move(onChanged);
  autoPlay = play;
  SetBarValue(PagePosition(currentPage));
  Listen();
}

void ScrollViewPage::BarValueChanged(float value) {
  if (value <= 0)
    Changed(startPage);
  else if (value >= 1)
    Changed(endPage);
}

void ScrollViewPage::GlideTo(int page) {
  mNeedMove = true;
  currentPage = page;
  mTargetValue = PagePosition(currentPage);
  currentTime = 0;
}

void ScrollViewPage::AutoMove(bool forward) {
  GlideTo(currentPage + (forward ? 1 : -1));
  Changed(currentPage);
}

void ScrollViewPage::JumpTo(int page) {
  currentPage = page;
  SetBarValue(PagePosition(page));
}

void ScrollViewPage::TurnAt(int reference) {
  if (currentPage == reference || std::fabs(barValue() - PagePosition(reference)) < 0.0001f) isMoved = !isMoved;
}

float ScrollViewPage::GetCurrentPage() const { return currentPage <= 0 ? 1.0f : static_cast<float>(currentPage); }

void ScrollViewPage::Release() {
  if (Stage::RectTransform* content = m_ScrollRect ? m_ScrollRect->content.get() : nullptr; content && posX > 0)
    content->setSizeDelta({posX, posY});
  autoPlay = false;
  endPage = countPage = 0;
  startPage = currentPage = 1;
  OnChanged = nullptr;
  mNeedMove = false;
  // With a bar, only the carousel's own listener goes: the scroll area listens to the same
  // bar to move the pages, and would no longer follow it after the next Init.
  if (Stage::Scrollbar* bar = m_Scrollbar.get()) {
    StopListening();
    bar->onValueChanged.Invoke(0.0f);
  } else if (Stage::ScrollRect* area = m_ScrollRect.get()) {
    area->onValueChanged.Clear();
    area->onValueChanged.Invoke({0, 0});
    listening_ = 0;
  }
}

void ScrollViewPage::OnPointerDown() {
  if (countPage < 2) return;
  downScorllBarValue = barValue();
  Changed(currentPage);
}

// A swipe past the first (last) page glides back to it: pages 0 and n + 1 are never shown.
void ScrollViewPage::OnPointerUp() {
  if (countPage < 2) return;
  const float d = barValue() - downScorllBarValue;
  int reference = 0;
  if (d < -0.01f) {
    reference = startPage;
    if (currentPage < startPage)
      JumpTo(startPage);
    else if (currentPage > startPage)
      AutoMove(false);
    else
      GlideTo(startPage);
  } else if (d > 0.01f) {
    reference = endPage;
    if (endPage < currentPage)
      JumpTo(endPage);
    else if (currentPage < endPage)
      AutoMove(true);
    else
      GlideTo(endPage);
  } else {
    Changed(currentPage);
    mMoveSpeed = 0;
    return;
  }
  TurnAt(reference);
  Changed(currentPage);
  mMoveSpeed = 0;
}

void ScrollViewPage::OnDestroy() { StopListening(); }

void ScrollViewPage::OnPointerDown(Stage::PointerEventData& /*event*/) { OnPointerDown(); }
void ScrollViewPage::OnPointerUp(Stage::PointerEventData& /*event*/) { OnPointerUp(); }

void ScrollViewPage::Update() {
  if (mNeedMove) {
    const float value = barValue();
    if (std::fabs(value - mTargetValue) < 0.01f) {
      SetBarValue(mTargetValue);
      mNeedMove = false;
      return;
    }
    SetBarValue(Stage::SmoothDamp(value, mTargetValue, mMoveSpeed, SMOOTH_TIME, Stage::Time::deltaTime()));
  }
  if (!autoPlay || countPage < 2) return;
  currentTime += Stage::Time::deltaTime();
  if (intervalTime - currentTime >= 0.01f) return;
  // A swipe may have turned the paging at an end page: it turns back instead of leaving the pages.
  if (isMoved && currentPage <= startPage)
    isMoved = false;
  else if (!isMoved && currentPage >= endPage)
    isMoved = true;
  AutoMove(!isMoved);
  TurnAt(isMoved ? startPage : endPage);
}

}  // namespace PanelExtend::ScrollViewPage
