#pragma once
// Layouts marked for a rebuild are rebuilt twice a frame: before Update and before LateUpdate
// (so scroll areas, which move in LateUpdate, see their content laid out). A rebuild lays out
// the highest rectangle of an unbroken chain of layout groups above the marked one, first all
// widths top-down, then all heights: content size fitters size their own rectangle, then
// layout groups place their children.
//
// Field changes and children added, removed, activated or deactivated are not watched: who
// makes them marks the layout (LayoutGroup::MarkForRebuild), or rebuilds it at once.
#include <vector>

#include "stage/core/RectTransform.h"
#include "stage/object/Ref.h"
#include "stage/time/App.h"

namespace Stage {

class LayoutRebuilder final : public AppModule {
 public:
  explicit LayoutRebuilder(App& app);
  ~LayoutRebuilder() override;

  // On the current app.
  static void MarkLayoutForRebuild(RectTransform& rect);
  static void ForceRebuildLayoutImmediate(RectTransform& rect);

  void Mark(RectTransform& rect);
  void RebuildMarked();
  [[nodiscard]] bool pending() const { return !marked_.empty(); }

 private:
  App& app_;
  App::HookId beforeUpdate_ = 0;
  App::HookId beforeLateUpdate_ = 0;
  std::vector<Ref<RectTransform>> marked_;
};

}  // namespace Stage
