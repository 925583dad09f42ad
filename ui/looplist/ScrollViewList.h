#pragma once
// A scroll list whose items are copies of one template, taken from and given back to a pool,
// each handed to the script as its LuaInjector. Scrolls to an item with a tween and reports
// the last item reaching into the viewport.
#include <functional>
#include <memory>
#include <vector>

#include "framework/pool/SimplePool.h"
#include "script/LuaInjector.h"
#include "stage/core/Behaviour.h"
#include "stage/core/Event.h"
#include "stage/core/RectTransform.h"
#include "stage/object/Ref.h"
#include "stage/tween/Tween.h"
#include "stage/ui/ChildWindow.h"
#include "stage/ui/GridLayoutGroup.h"
#include "stage/ui/HorizontalOrVerticalLayoutGroup.h"
#include "stage/ui/ScrollRect.h"
#include "ui/looplist/LoopListTypes.h"

namespace Framework::LoopList {

class ScrollViewList : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "ScrollViewList";
  static void Reflect(Stage::TypeBuilder<ScrollViewList>& t);

  // An item was made or announced again (with its injector) or removed (null).
  using ItemChange = std::function<void(int index, scriptExt::LuaInjector* item)>;

  Stage::Ref<Stage::ScrollRect> scrollRect;  // this object's when unset
  Stage::Ref<Stage::RectTransform> viewport;
  Stage::Ref<Stage::RectTransform> content;
  Stage::Ref<Stage::RectTransform> templete;
  LayoutType layoutType = LayoutType::Horizontal;
  RollingMode rollingMode = RollingMode::Middle;
  float duration = 1;
  float placeholder = 0;  // leading room before the first item
  std::vector<Stage::Ref<scriptExt::LuaInjector>> items;
  Stage::Tween tween;
  Stage::Ref<Stage::HorizontalOrVerticalLayoutGroup> layoutGroup;
  Stage::Ref<Stage::GridLayoutGroup> gridLayout;
  ItemChange onItemChange;
  Stage::Event<float, float> onValueChange;
  Stage::Event<int> onScrollChange;

  [[nodiscard]] LayoutType getLayoutType() const { return layoutType; }
  void setLayoutType(LayoutType type) { layoutType = type; }

  // Sizes along the scroll axis; 0 for a missing object.
  [[nodiscard]] float templeteSize() const { return AlongAxis(templete.get()); }
  [[nodiscard]] float viewPortSize() const { return AlongAxis(viewport.get()); }
  [[nodiscard]] float contentSize() const { return AlongAxis(content.get()); }
  [[nodiscard]] float spacing() const;
  [[nodiscard]] Stage::RectOffset padding() const;
  [[nodiscard]] float rollingOffset() const;
  [[nodiscard]] int itemCount() const { return static_cast<int>(items.size()); }
  // The item last scrolled to (AutoLast and AutoNext step from it).
  [[nodiscard]] int currentIndex() const { return currentIndex_; }

  void Init(int count);
  void AddItem(int count);
  void RemoveItem(int count);
  void InitList();
  void ScrollTo(int index);
  void Release();
  void ReleaseTween();
  void AutoLast();
  void AutoNext();
  // The visible-index report; the scroll area calls it whenever its position changes.
  void OnValueChange(Stage::Vector2 position);
  // The report's number for the content where it stands now, or -1 when item sizes are 0.
  [[nodiscard]] int LastVisibleNumber() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  [[nodiscard]] float AlongAxis(const Stage::RectTransform* rect) const;
  void ContentLayoutChanged();
  // Keeps the content's drawn children to the items in view (found by halving, since a layout
  // group lays the items out in order); until the items have their places, all are drawn.
  void UpdateWindow();

  std::unique_ptr<Pool::SimplePool<Stage::SceneObject>> pool_;
  Stage::Ref<Stage::ChildWindow> window_;
  int currentIndex_ = 0;
};

}  // namespace Framework::LoopList
