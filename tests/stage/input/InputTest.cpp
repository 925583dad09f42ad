#include <gtest/gtest.h>

#include "stage/input/Input.h"
#include "stage/time/App.h"

using namespace Stage;

namespace {

TEST(InputTest, EventsQueuedBetweenFramesShowInTheNextFrame) {
  App app;
  Input& input = app.Module<Input>();
  input.Press(10, 20);
  EXPECT_FALSE(input.GetMouseButtonDown(0));  // not before the frame reads it
  app.Step(0.02);
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_EQ(input.mousePosition(), (Vector2{10, 20}));
  EXPECT_EQ(input.touchCount(), 1);

  input.Move(15, 26);
  app.Step(0.02);
  const PointerState* finger = input.GetPointer(0);
  ASSERT_NE(finger, nullptr);
  EXPECT_FALSE(finger->pressedThisFrame);
  // From (10, 20) to (15, 26) is a move of (5, 6).
  EXPECT_EQ(finger->delta, (Vector2{5, 6}));

  input.Release(15, 26);
  app.Step(0.02);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButton(0));
  app.Step(0.02);
  EXPECT_EQ(input.touchCount(), 0);  // a lifted finger is gone a frame later
  EXPECT_TRUE(input.frameEvents().empty());
}

TEST(InputTest, APressAndReleaseInOneFrameAreBothSeenInOrder) {
  App app;
  Input& input = app.Module<Input>();
  input.Press(1, 1);
  input.Move(2, 2);  // a second finger that never went down cannot move
  input.Release(3, 3);
  input.Move(9, 9, 1);
  app.Step(0.02);
  // All four events are listed, even the move of finger 1, although that one creates no pointer.
  ASSERT_EQ(input.frameEvents().size(), 4u);
  EXPECT_EQ(input.frameEvents()[0].action, PointerAction::Press);
  EXPECT_EQ(input.frameEvents()[2].action, PointerAction::Release);
  // Down and up are both true for this frame, so a tap shorter than a frame is not lost.
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_EQ(input.GetPointer(1), nullptr);
}

TEST(InputTest, TheMouseIsKnownWhileItHoversAndCancelEndsATouch) {
  App app;
  Input& input = app.Module<Input>();
  input.MouseMove(50, 60);
  input.Press(5, 5, 3);
  app.Step(0.02);
  const PointerState* mouse = input.GetPointer(Input::kMouseId);
  ASSERT_NE(mouse, nullptr);
  EXPECT_FALSE(mouse->pressed);
  EXPECT_EQ(mouse->kind, PointerKind::Mouse);
  input.Cancel(3);
  app.Step(0.02);
  ASSERT_NE(input.GetPointer(3), nullptr);
  EXPECT_TRUE(input.GetPointer(3)->releasedThisFrame);
  // Cancel is given no position, so its event carries the finger's last one.
  EXPECT_EQ(input.frameEvents().back().position, (Vector2{5, 5}));
  app.Step(0.02);
  EXPECT_EQ(input.GetPointer(3), nullptr);
  EXPECT_NE(input.GetPointer(Input::kMouseId), nullptr);
}

}  // namespace

namespace {

// Keys, typed text and the wheel: seen in the frame after they came, then gone; a held key
// stays held until it is released. The feed (a window's event pump) runs first in each frame.
TEST(InputTest, KeysTextAndScrollBelongToTheNextFrame) {
  App app;
  Input& input = app.Module<Input>();
  int feeds = 0;
  input.SetFeed([&] {
    if (++feeds == 2) input.QueueKey({KeyCode::Escape, true});  // pumped inside the frame's input
  });
  input.QueueText("你好");
  input.QueueText("!");
  input.Scroll({0, 1});
  input.Scroll({0, 2});
  input.QueueKey({KeyCode::Return, true});
  app.Step(0.02);
  EXPECT_EQ(input.inputString(), "你好!");
  EXPECT_EQ(input.mouseScrollDelta(), (Vector2{0, 3}));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Return));
  EXPECT_TRUE(input.GetKey(KeyCode::Return));
  EXPECT_FALSE(input.GetKeyDown(KeyCode::Escape));

  app.Step(0.02);
  EXPECT_EQ(input.inputString(), "");
  EXPECT_EQ(input.mouseScrollDelta(), (Vector2{0, 0}));
  EXPECT_FALSE(input.GetKeyDown(KeyCode::Return));
  EXPECT_TRUE(input.GetKey(KeyCode::Return));      // still held
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));  // the feed's key, in its own frame

  input.QueueKey({KeyCode::Return, false});
  app.Step(0.02);
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Return));
  EXPECT_FALSE(input.GetKey(KeyCode::Return));
  EXPECT_EQ(feeds, 3);
}

}  // namespace
