/*
 * Sets up an app with a null render backend of 720×1280 pixels and gives tests short ways to build
 * canvases and graphics, run frames and tap. A test creates objects, queues input, steps the app
 * and then reads the last draw list or the journal. Recorder components write the events they
 * receive to that journal, which outlives a single test, so a test that compares it has to clear
 * it first.
 */
#pragma once
// A headless screen with helpers to build canvases and graphics in screen pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/input/Input.h"
#include "stage/render/RenderSystem.h"
#include "stage/time/App.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/EventSystem.h"
#include "stage/ui/Image.h"
#include "stage/ui/PointerEvents.h"
#include "stage/ui/UiTypes.h"

namespace UiTest {

using namespace Stage;

struct UiFixture : ::testing::Test {
  // Declared first because the references below are initialised from it, and members are
  // initialised in declaration order.
  App app;
  NullRenderBackend& screen;
  Input& input;

  UiFixture()
      : screen(app.Module<RenderSystem>().UseNullBackend({.width = 720, .height = 1280})), input(app.Module<Input>()) {
    // Runs in the constructor, so the types are registered before a test body builds or loads
    // components.
    RegisterUiTypes();
  }

  static Canvas& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    auto& object = SceneObject::Create(name);
    auto& canvas = object.AddComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    return canvas;
  }

  // An image whose lower-left corner sits at `at` in its parent's lower-left based space.
  template <class G = Image>
  static G& Make(const std::string& name, Transform& parent, Vector2 at, Vector2 size, Color color = Color::white()) {
    auto& object = SceneObject::Create(name, parent);
    auto& graphic = object.AddComponent<G>();
    // Fetched after the graphic is added: nothing else in this helper gives the object a
    // RectTransform.
    RectTransform& rect = *object.rectTransform();
    // With anchors and pivot at the lower left, the anchored position is the graphic's own corner
    // and the size delta its full size: {100, 200} with size {50, 40} covers x 100 to 150 and y
    // 200 to 240.
    rect.setAnchorMin({0, 0});
    rect.setAnchorMax({0, 0});
    rect.setPivot({0, 0});
    rect.setAnchoredPosition(at);
    rect.setSizeDelta(size);
    graphic.color = color;
    return graphic;
  }

  // The reference is to the backend's last frame, so copy what must outlive the next step.
  const DrawList& Frame() {
    app.Step(1.0 / 30);
    return screen.lastFrame();
  }

  static std::vector<std::string> Names(const DrawList& list) {
    std::vector<std::string> names;
    for (const auto& item : list.items) names.push_back(item.name);
    return names;
  }

  void Tap(float x, float y) {
    // Press and release fall in separate frames, so the down is handled a frame before the click.
    input.Press(x, y);
    app.Step(1.0 / 30);
    input.Release(x, y);
    app.Step(1.0 / 30);
  }
};

inline std::vector<std::string>& Journal() {
  // The static of an inline function is one object for all source files that include it.
  static std::vector<std::string> journal;
  return journal;
}

// A button: writes the pointer events it receives to the journal as "<object>:<event>".
class ButtonRecorder : public Behaviour,
                       public PointerEnterReceiver,
                       public PointerExitReceiver,
                       public PointerDownReceiver,
                       public PointerUpReceiver,
                       public PointerClickReceiver {
 public:
  static constexpr const char* kTypeName = "Test.ButtonRecorder";
  void Note(const char* what) { Journal().push_back(sceneObject().name() + ":" + what); }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
};

// A scroll area: a button that can also be dragged.
class PointerRecorder : public ButtonRecorder, public BeginDragReceiver, public DragReceiver, public EndDragReceiver {
 public:
  static constexpr const char* kTypeName = "Test.PointerRecorder";
  // These go to the same journal as the inherited button events, so tests can check the order
  // between them.
  void OnBeginDrag(PointerEventData&) override { Note("begin-drag"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("end-drag"); }
};

// Takes clicks only, as a plain button does.
class ClickCounter : public Behaviour, public PointerClickReceiver {
 public:
  static constexpr const char* kTypeName = "Test.ClickCounter";
  int clicks = 0;
  // Counts without writing to the journal, so it can sit beside a recorder without changing the
  // expected list.
  void OnPointerClick(PointerEventData&) override { ++clicks; }
};

}  // namespace UiTest
