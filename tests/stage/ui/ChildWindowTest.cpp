/*
 * Shows that a child window narrows both drawing and raycasts to the children it lists, while the
 * row carrying it still draws and takes hits, and that disabling it brings the unlisted child
 * back.
 */
#include "stage/ui/ChildWindow.h"

#include "UiFixture.h"

using namespace UiTest;

namespace {

TEST_F(UiFixture, AChildWindowDrawsAndHitsOnlyTheChildrenItLists) {
  Canvas& canvas = MakeCanvas("Canvas");
  Image& row = Make("Row", canvas.transform(), {0, 0}, {300, 100});
  Make("A", row.transform(), {0, 0}, {100, 100});
  Image& b = Make("B", row.transform(), {100, 0}, {100, 100});
  Image& c = Make("C", row.transform(), {200, 0}, {100, 100});
  auto& window = row.sceneObject().AddComponent<ChildWindow>();
  window.shown = {Ref<SceneObject>(b.sceneObject()), Ref<SceneObject>(c.sceneObject()),
                  Ref<SceneObject>(canvas.sceneObject())};  // not a child: ignored
  EXPECT_EQ(Names(Frame()), (std::vector<std::string>{"Row", "B", "C"}));
  EventSystem& events = app.Module<EventSystem>();
  // The point lies inside A, which is not listed, so the hit falls to the row behind.
  EXPECT_EQ(events.RaycastTop({50, 50}).object.get(), &row.sceneObject());
  EXPECT_EQ(events.RaycastTop({150, 50}).object.get(), &b.sceneObject());
  window.setEnabled(false);
  EXPECT_EQ(Names(Frame()), (std::vector<std::string>{"Row", "A", "B", "C"}));
}

}  // namespace
