#include "ui/looplist/ScrollViewList.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/tween/Tweens.h"
#include "stage/ui/LayoutRebuilder.h"

namespace Framework::LoopList {

using scriptExt::LuaInjector;
using Stage::Ref;
using Stage::SceneObject;

void ScrollViewList::Reflect(Stage::TypeBuilder<ScrollViewList>& t) {
  t.Base<Stage::Behaviour>()
      .Field("scrollRect", &ScrollViewList::scrollRect)
      .Field("viewport", &ScrollViewList::viewport)
      .Field("content", &ScrollViewList::content)
      .Field("templete", &ScrollViewList::templete)
      .Field("layoutType", &ScrollViewList::layoutType)
      .Field("rollingMode", &ScrollViewList::rollingMode)
      .Field("duration", &ScrollViewList::duration)
      .Field("placeholder", &ScrollViewList::placeholder)
      .Field("layoutGroup", &ScrollViewList::layoutGroup)
      .Field("gridLayout", &ScrollViewList::gridLayout)
      .Property("LayoutType", &ScrollViewList::getLayoutType, &ScrollViewList::setLayoutType)
      .Method("InitList", &ScrollViewList::InitList)
      .Method("Release", &ScrollViewList::Release)
      .Method("ReleaseTween", &ScrollViewList::ReleaseTween)
      .Method("AutoLast", &ScrollViewList::AutoLast)
      .Method("AutoNext", &ScrollViewList::AutoNext);
}

float ScrollViewList::AlongAxis(const Stage::RectTransform* rect) const {
  if (!rect) return 0;
  const Stage::Rect r = rect->rect();
  return layoutType == LayoutType::Horizontal ? r.width : r.height;
}

float ScrollViewList::spacing() const {
  if (const auto* group = layoutGroup.get()) return group->spacing;
  if (const auto* grid = gridLayout.get())
    return layoutType == LayoutType::Horizontal ? grid->spacing.x : grid->spacing.y;
  return 0;
}

Stage::RectOffset ScrollViewList::padding() const {
  if (const auto* group = layoutGroup.get()) return group->padding;
  if (const auto* grid = gridLayout.get()) return grid->padding;
  return {};
}

float ScrollViewList::rollingOffset() const {
  const float v = viewPortSize();
  switch (rollingMode) {
    case RollingMode::TopOrLeft: return 0;
    case RollingMode::Quarter: return 0.25f * v;
    case RollingMode::ThreeQuater: return 0.75f * v;
    case RollingMode::BottomOrRight: return v - 0.5f * templeteSize();
    case RollingMode::Middle: break;
  }
  return 0.5f * v;
}

void ScrollViewList::Awake() {
  if (!scrollRect)
    if (auto* own = GetComponent<Stage::ScrollRect>()) scrollRect = Ref<Stage::ScrollRect>(*own);
  if (const Stage::RectTransform* c = content.get()) {
    if (!layoutGroup)
      if (auto* g = c->sceneObject().GetComponent<Stage::HorizontalOrVerticalLayoutGroup>())
        layoutGroup = Ref<Stage::HorizontalOrVerticalLayoutGroup>(*g);
    if (!gridLayout)
      if (auto* g = c->sceneObject().GetComponent<Stage::GridLayoutGroup>())
        gridLayout = Ref<Stage::GridLayoutGroup>(*g);
  }
  if (Stage::RectTransform* t = templete.get())
    pool_ = std::make_unique<Pool::SimplePool<SceneObject>>(
        t->sceneObject(), [](SceneObject& o) { o.SetActive(true); }, [](SceneObject& o) { o.SetActive(false); });
  if (Stage::ScrollRect* area = scrollRect.get()) {
    area->onValueChanged.Clear();
    area->onValueChanged.Add([this](Stage::Vector2 position) { OnValueChange(position); });
  }
}

void ScrollViewList::OnDestroy() {
  if (Stage::ScrollRect* area = scrollRect.get()) area->onValueChanged.Clear();
  if (Stage::ChildWindow* w = window_.get()) w->setEnabled(false);
  tween.Kill();
}

void ScrollViewList::Init(int count) {
  if (count < 0) {
    Stage::Log::Warning("ScrollViewList.Init: the count " + std::to_string(count) + " is negative; the list is kept");
    return;
  }
  if (count == itemCount()) return;
  if (count > itemCount())
    AddItem(count);
  else
    RemoveItem(count);
}

void ScrollViewList::AddItem(int count) {
  if (!pool_ || !content) {
    Stage::Log::Error("ScrollViewList.AddItem: the list has no template or no content");
    return;
  }
  for (int index = itemCount(); index < count; ++index) {
    SceneObject* object = pool_->Get();
    if (!object) {
      Stage::Log::Error("ScrollViewList.AddItem: the template is gone");
      break;
    }
    auto* item = object->GetComponent<LuaInjector>();
    if (!item) {
      Stage::Log::Error("ScrollViewList.AddItem: the template has no LuaInjector");
      pool_->Release(Ref<SceneObject>(*object));
      break;
    }
    object->transform().SetParent(content.get(), false);
    object->transform().setLocalScale({1, 1, 1});
    items.emplace_back(*item);
    if (onItemChange) onItemChange(index, item);
  }
  ContentLayoutChanged();
}

void ScrollViewList::RemoveItem(int count) {
  if (count < 0) {
    Stage::Log::Warning("ScrollViewList.RemoveItem: the count " + std::to_string(count) +
                        " is negative; the list is kept");
    return;
  }
  for (int index = itemCount() - 1; index >= count; --index) {
    const Ref<LuaInjector> item = items[static_cast<std::size_t>(index)];
    if (pool_ && item) pool_->Release(Ref<SceneObject>(item->sceneObject()));
    items.erase(items.begin() + index);
    if (onItemChange) onItemChange(index, nullptr);
  }
  ContentLayoutChanged();
}

void ScrollViewList::InitList() {
  for (int index = 0; index < itemCount(); ++index)
    if (onItemChange) onItemChange(index, items[static_cast<std::size_t>(index)].get());
}

void ScrollViewList::ContentLayoutChanged() {
  if (Stage::RectTransform* c = content.get()) Stage::LayoutRebuilder::MarkLayoutForRebuild(*c);
  if (Stage::ChildWindow* w = window_.get()) w->setEnabled(false);
}

void ScrollViewList::UpdateWindow() {
  Stage::RectTransform* c = content.get();
  const Stage::RectTransform* view = viewport.get();
  if (!c || !view || (!layoutGroup && !gridLayout)) return;
  if (!window_) window_ = Ref<Stage::ChildWindow>(c->sceneObject().GetOrAddComponent<Stage::ChildWindow>());
  const bool horizontal = layoutType == LayoutType::Horizontal;
  // Along the list, in the content's space: x grows to the right, a column grows down (-y).
  auto along = [horizontal](Stage::Vector3 p) { return horizontal ? p.x : -p.y; };
  float viewStart = INFINITY, viewEnd = -INFINITY;
  for (const Stage::Vector3& corner : view->GetWorldCorners()) {
    const float a = along(c->InverseTransformPoint(corner));
    viewStart = std::min(viewStart, a);
    viewEnd = std::max(viewEnd, a);
  }
  auto extent = [&](const Ref<LuaInjector>& item) -> std::pair<float, float> {
    const Stage::RectTransform* r = item ? item->sceneObject().rectTransform() : nullptr;
    if (!r) return {0, 0};
    const Stage::Rect rect = r->rect();
    const Stage::Vector3 at = r->localPosition();
    const float a = along({at.x + rect.x, at.y + rect.y, 0});
    const float b = along({at.x + rect.x + rect.width, at.y + rect.y + rect.height, 0});
    return {std::min(a, b), std::max(a, b)};
  };
  const auto first = std::partition_point(items.begin(), items.end(),
                                          [&](const Ref<LuaInjector>& i) { return extent(i).second <= viewStart; });
  const auto last =
      std::partition_point(first, items.end(), [&](const Ref<LuaInjector>& i) { return extent(i).first < viewEnd; });
  Stage::ChildWindow& w = *window_;
  w.shown.clear();
  for (auto it = first; it != last; ++it)
    if (*it) w.shown.emplace_back((*it)->sceneObject());
  w.setEnabled(true);
}

void ScrollViewList::ScrollTo(int index) {
  if (items.empty()) {
    Stage::Log::Warning("ScrollViewList.ScrollTo: the list has no items to scroll to");
    return;
  }
  Stage::RectTransform* c = content.get();
  if (!c) {
    Stage::Log::Error("ScrollViewList.ScrollTo: the list has no content");
    return;
  }
  index = std::clamp(index, 0, itemCount() - 1);
  currentIndex_ = index;
  // Items added this frame have no place yet.
  Stage::LayoutRebuilder::ForceRebuildLayoutImmediate(*c);
  const Stage::RectTransform* item = items[static_cast<std::size_t>(index)].get()
                                         ? items[static_cast<std::size_t>(index)]->sceneObject().rectTransform()
                                         : nullptr;
  if (!item) return;
  const bool horizontal = layoutType == LayoutType::Horizontal;
  const float p = horizontal ? item->anchoredPosition().x : item->anchoredPosition().y;
  const float limit = std::max(0.0f, contentSize() - viewPortSize());
  const float target = std::clamp(std::fabs(p) - rollingOffset(), 0.0f, limit);
  tween.Kill();
  Stage::Transform& moved = *c;
  tween = Stage::Tweens::Value(
      Ref<Stage::Object>(moved),
      [&moved, horizontal] { return horizontal ? moved.localPosition().x : moved.localPosition().y; },
      [&moved, horizontal](float v) {
        Stage::Vector3 at = moved.localPosition();
        (horizontal ? at.x : at.y) = v;
        moved.setLocalPosition(at);
      },
      horizontal ? -target : target, duration);
}

void ScrollViewList::Release() {
  for (int index = itemCount() - 1; index >= 0; --index)
    if (const auto& item = items[static_cast<std::size_t>(index)]; pool_ && item)
      pool_->Release(Ref<SceneObject>(item->sceneObject()));
  items.clear();
  onItemChange = nullptr;
  onValueChange.Clear();
  tween.Kill();
  ContentLayoutChanged();
}

void ScrollViewList::ReleaseTween() { tween.Kill(); }

void ScrollViewList::AutoLast() {
  if (!items.empty()) ScrollTo(std::clamp(currentIndex_ - 1, 0, itemCount() - 1));
}

void ScrollViewList::AutoNext() {
  if (!items.empty()) ScrollTo(std::clamp(currentIndex_ + 1, 0, itemCount() - 1));
}

int ScrollViewList::LastVisibleNumber() const {
  const float step = templeteSize() + spacing();
  const Stage::RectTransform* c = content.get();
  if (!(step > 0) || !c) return -1;
  const Stage::RectOffset pad = padding();
  const Stage::Vector3 at = c->localPosition();
  const float reach = layoutType == LayoutType::Horizontal
                          ? viewPortSize() - at.x - static_cast<float>(pad.left) - placeholder
                          : at.y + viewPortSize() - static_cast<float>(pad.top) - placeholder;
  const float n = std::ceil(reach / step);
  return static_cast<int>(std::clamp(n, 0.0f, static_cast<float>(itemCount())));
}

void ScrollViewList::OnValueChange(Stage::Vector2 position) {
  UpdateWindow();
  onValueChange(position.x, position.y);
  const int n = LastVisibleNumber();
  if (n >= 0) onScrollChange(n);
}

}  // namespace Framework::LoopList
