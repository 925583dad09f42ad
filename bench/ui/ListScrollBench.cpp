// One frame of a pooled list of a thousand items while it scrolls, beside the same frame of a
// list of ten: only the items in view may cost.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/support/BenchResults.h"
#include "script/LuaInjector.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/render/RenderSystem.h"
#include "stage/time/App.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/ContentSizeFitter.h"
#include "stage/ui/HorizontalOrVerticalLayoutGroup.h"
#include "stage/ui/Image.h"
#include "stage/ui/ScrollRect.h"
#include "stage/ui/UiTypes.h"
#include "ui/looplist/ScrollViewList.h"

namespace {

using namespace Stage;

// Anchors and pivot all sit in the top-left corner, so `at` is the offset from the parent's
// top-left with negative y going down. Because the anchors coincide, the size delta is the size
// itself.
RectTransform& TopLeft(RectTransform& rect, Vector2 at, Vector2 size) {
  rect.setAnchorMin({0, 1});
  rect.setAnchorMax({0, 1});
  rect.setPivot({0, 1});
  rect.setAnchoredPosition(at);
  rect.setSizeDelta(size);
  return rect;
}

// A 400 x 400 list of 400 x 100 items, 10 apart, on a phone screen.
struct ListScene {
  App app;
  RectTransform* content = nullptr;
  float range = 0;

  explicit ListScene(int items) {
    app.Module<RenderSystem>().UseNullBackend({.width = 720, .height = 1280});
    RegisterUiTypes();
    auto& canvas = SceneObject::Create("Canvas").AddComponent<Canvas>();
    auto& item = SceneObject::Create("Item", canvas.transform());
    item.AddComponent<RectTransform>();
    item.AddComponent<Image>();
    TopLeft(*item.rectTransform(), {0, 0}, {400, 100});
    item.AddComponent<scriptExt::LuaInjector>();
    item.SetActive(false);

    auto& root = SceneObject::Create("List", canvas.transform());
    // Held inactive until the components below are wired, so that none of them starts with an
    // empty viewport, content or template.
    root.SetActive(false);
    root.AddComponent<RectTransform>();
    root.AddComponent<Image>();
    RectTransform& view = TopLeft(*root.rectTransform(), {100, -80}, {400, 400});
    auto& column = SceneObject::Create("Content", root.transform());
    content = &TopLeft(column.AddComponent<RectTransform>(), {0, 0}, {400, 0});
    auto& group = column.AddComponent<VerticalLayoutGroup>();
    group.spacing = 10;
    // Items keep their own height of 100 instead of being stretched. The fitter then takes the
    // content from its initial height of 0 to what the group asks for.
    group.childControlHeight = group.childForceExpandHeight = false;
    column.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto& area = root.AddComponent<ScrollRect>();
    area.content = Ref<RectTransform>(*content);
    area.horizontal = false;
    auto& list = root.AddComponent<Framework::LoopList::ScrollViewList>();
    list.viewport = Ref<RectTransform>(view);
    list.content = Ref<RectTransform>(*content);
    list.templete = Ref<RectTransform>(*item.rectTransform());
    list.layoutType = Framework::LoopList::LayoutType::Vertical;
    root.SetActive(true);
    list.Init(items);
    // A frame has to run before the height is read, since layout has not yet sized the content.
    app.Step(1.0 / 60);
    // With content as tall as its items, ten give 10 * 100 + 9 * 10 = 1090 and leave 690 to
    // scroll; a thousand leave 109,590, cut to 700. Both runs thus cover nearly the same distance.
    range = std::min(700.0f, content->rect().height - 400);
  }
};

void Scroll(benchmark::State& state, int items) {
  ListScene scene(items);
  if (!BenchSupport::WorkDone(state, scene.range > 0, "the list does not scroll")) return;
  float y = 0;
  for (auto _ : state) {
    // Items repeat every 110 units, so at 7 a frame a new one comes into view about every 16
    // frames, and the average mixes frames with and without that change. A step that would pass
    // the range restarts at 0.
    y = y + 7 > scene.range ? 0 : y + 7;
    scene.content->setAnchoredPosition({0, y});
    scene.app.Step(1.0 / 60);
  }
}

void BM_Korrow_ListFrame_1000Items(benchmark::State& state) { Scroll(state, 1000); }
void BM_Reference_ListFrame_10Items(benchmark::State& state) { Scroll(state, 10); }

BENCHMARK(BM_Korrow_ListFrame_1000Items)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference_ListFrame_10Items)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  std::printf("\nOne frame of a scrolling pooled list (4 of its items in view)\n");
  // These strings must equal the function names given to BENCHMARK, which registers each benchmark
  // under its function's name.
  reporter.PrintRatio("1,000 items vs 10 items, per frame", "BM_Korrow_ListFrame_1000Items",
                      "BM_Reference_ListFrame_10Items", 1, 1.5);
  benchmark::Shutdown();
  return reporter.Finish();
}
