#pragma once
// A vertical pooled list on a headless screen: a 400 x 400 viewport whose top-left corner is
// at (100, 1200) on the screen, a column of 400 x 100 items 10 apart below 20 of padding.
#include <utility>
#include <vector>

#include "script/LuaInjector.h"
#include "stage/ui/ContentSizeFitter.h"
#include "stage/ui/HorizontalOrVerticalLayoutGroup.h"
#include "tests/stage/ui/UiFixture.h"
#include "ui/looplist/ScrollRectEx.h"
#include "ui/looplist/ScrollViewList.h"

namespace LoopListTest {

using namespace UiTest;
using namespace Framework::LoopList;
using scriptExt::LuaInjector;

constexpr double kFrame = 1.0 / 30;

// A rectangle hung from its parent's top-left corner by its own top-left corner.
inline RectTransform& TopLeft(RectTransform& rect, Vector2 at, Vector2 size) {
  rect.setAnchorMin({0, 1});
  rect.setAnchorMax({0, 1});
  rect.setPivot({0, 1});
  rect.setAnchoredPosition(at);
  rect.setSizeDelta(size);
  return rect;
}

struct LoopListFixture : UiFixture {
  Canvas& canvas = MakeCanvas("Canvas");
  ScrollRectEx* area = nullptr;
  ScrollViewList* list = nullptr;
  RectTransform* content = nullptr;
  VerticalLayoutGroup* column = nullptr;
  std::vector<std::pair<int, LuaInjector*>> changes;

  explicit LoopListFixture(Vector2 itemSize = {400, 100}) {
    Image& template_ = Make("Item", canvas.transform(), {0, 0}, itemSize, Color{0.9f, 0.5f, 0.2f, 1});
    template_.rectTransform()->setPivot({0.5f, 0.5f});  // an item's position is its centre
    template_.sceneObject().AddComponent<LuaInjector>();
    template_.sceneObject().SetActive(false);

    // The pieces are made inactive so the list wakes with its fields set, as from a template.
    auto& root = SceneObject::Create("List", canvas.transform());
    root.SetActive(false);
    root.AddComponent<RectTransform>();
    root.AddComponent<Image>().color = Color{0.2f, 0.2f, 0.3f, 1};
    RectTransform& view = TopLeft(*root.rectTransform(), {100, -80}, {400, 400});
    auto& contentObject = SceneObject::Create("Content", root.transform());
    content = &TopLeft(contentObject.AddComponent<RectTransform>(), {0, 0}, {400, 0});
    column = &contentObject.AddComponent<VerticalLayoutGroup>();
    column->spacing = 10;
    column->padding.top = 20;
    column->childControlWidth = column->childControlHeight = false;
    column->childForceExpandWidth = column->childForceExpandHeight = false;
    contentObject.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;

    area = &root.AddComponent<ScrollRectEx>();
    area->content = Ref<RectTransform>(*content);
    area->horizontal = false;
    list = &root.AddComponent<ScrollViewList>();
    list->viewport = Ref<RectTransform>(view);
    list->content = Ref<RectTransform>(*content);
    list->templete = Ref<RectTransform>(*template_.rectTransform());
    list->layoutType = LayoutType::Vertical;
    root.SetActive(true);
    list->onItemChange = [this](int index, LuaInjector* item) { changes.emplace_back(index, item); };
    app.Step(kFrame);
  }

  float contentY() const { return content->localPosition().y; }
};

}  // namespace LoopListTest
