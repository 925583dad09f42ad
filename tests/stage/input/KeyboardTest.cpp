#include <gtest/gtest.h>

#include "stage/input/Keyboard.h"
#include "stage/time/App.h"

using namespace Stage;

namespace {

TEST(KeyboardTest, KeysAndTextComeInTheNextFrameInTheOrderTyped) {
  App app;
  Keyboard& keyboard = app.Module<Keyboard>();
  keyboard.TypeText("ab");
  keyboard.PressKey(KeyCode::Backspace);
  keyboard.TypeText("");  // nothing typed is no event
  keyboard.TypeText("好");
  EXPECT_TRUE(keyboard.frameEvents().empty());
  app.Step(0.02);
  ASSERT_EQ(keyboard.frameEvents().size(), 3u);
  EXPECT_EQ(keyboard.frameEvents()[0].text, "ab");
  EXPECT_EQ(keyboard.frameEvents()[1].key, KeyCode::Backspace);
  EXPECT_EQ(keyboard.inputString(), "ab好");
  EXPECT_TRUE(keyboard.GetKeyDown(KeyCode::Backspace));
  app.Step(0.02);  // read once only
  EXPECT_TRUE(keyboard.frameEvents().empty());
  EXPECT_FALSE(keyboard.GetKeyDown(KeyCode::Backspace));
}

}  // namespace
