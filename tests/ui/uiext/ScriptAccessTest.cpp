// Scripts read and set the widgets' fields through the same registry entries templates use.
#include "stage/lua/State.h"
#include "tests/stage/ui/UiFixture.h"
#include "tests/support/LogCapture.h"
#include "ui/uiext/ButtonPro.h"
#include "ui/uiext/UIExtTypes.h"

using namespace UiTest;

namespace {

// Runs a script that finds an object by name and reads and writes its ButtonPro, then checks the
// same fields from C++. The types are registered before the Lua state is made.
TEST(ScriptAccessTest, ScriptsReadAndSetWidgetFields) {
  Testing::LogCapture log;
  App app;
  app.Module<RenderSystem>().UseNullBackend({.width = 100, .height = 100});
  Framework::UIExt::RegisterUIExtTypes();
  auto& object = SceneObject::Create("Play");
  object.AddComponent<Image>();
  auto& button = object.AddComponent<Framework::UIExt::ButtonPro>();
  // 0.25 is exact in both float and double, so the value can be compared exactly after its trip
  // through Lua.
  button.colors.fadeDuration = 0.25f;
  Stage::Lua::State lua;
  ASSERT_TRUE(lua.Run(R"(
    local button = SceneObject.Find("Play"):GetComponent("ButtonPro")
    fade = button.colors.fadeDuration
    wasActive = button.isActive
    button.isActive = false
    button.interactable = false
  )")) << lua.lastError();
  EXPECT_EQ(lua.GetGlobal<double>("fade"), 0.25);
  EXPECT_EQ(lua.GetGlobal<bool>("wasActive"), true);
  EXPECT_FALSE(button.isActive());
  EXPECT_FALSE(button.interactable());
  // The script's write reaches the button's state as well as its flag, without a frame in between.
  EXPECT_EQ(button.currentSelectionState(), Stage::SelectionState::Disabled);
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
