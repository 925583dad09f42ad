// Views as the scripts see them, and the five layers as the screen shows them.
#include <gtest/gtest.h>

#include <filesystem>

#include "script/ScriptBindings.h"
#include "stage/lua/State.h"
#include "stage/render/Png.h"
#include "tests/support/TempDir.h"
#include "tests/ui/views/ViewsFixture.h"

using Framework::UI::UIViewPtr;

namespace ViewsTest {
namespace {

// Opens views through the manager and checks them from Lua and on a saved screenshot. Opening only
// starts a view: it is loaded during a later frame, which leaves a script time to subscribe before
// the loaded event. The Lua state lives as long as one test, so successive Run calls share its
// globals.
class ViewScriptTest : public ViewsFixture {
 protected:
  void SetUp() override {
    ViewsFixture::SetUp();
    // The classes are bound before the state is made, so scripts find the view type from the
    // start.
    scriptExt::BindScriptClasses();
    Framework::UI::BindUIView();
    lua = std::make_unique<Stage::Lua::State>();
  }
  void TearDown() override {
    // The state goes first because its globals can still hold a view that belongs to the fixture.
    lua.reset();
    ViewsFixture::TearDown();
  }
  // Reports Lua's own error text and returns the result, so a caller can stop the test with
  // ASSERT_TRUE.
  bool Run(std::string_view code) {
    const bool ok = lua->Run(code);
    EXPECT_TRUE(ok) << lua->lastError();
    return ok;
  }
  std::unique_ptr<Stage::Lua::State> lua;
};

TEST_F(ViewScriptTest, ScriptsSubscribeSetTheCallbacksAndCloseTheView) {
  UIViewPtr view = manager->Open(kMain, 1, nullptr);
  lua->SetGlobal("view", view);
  // The table order is global because the second script reads it again. The animation callbacks
  // are set inside the loaded event, which still comes early enough for the enter animation.
  ASSERT_TRUE(Run(R"(
    order = {}
    local function note(text) return function() order[#order + 1] = text end end
    assert(view.isLoaded == false and view.layer == 1 and view.ResPath == "2_ui/1_main/view_main")
    assert(view.Injector == nil and view:GetSiblingIndex() == -1)
    view.loadedEvent:Add(function(v)
      order[#order + 1] = "loaded"
      assert(v.isLoaded)
      v.onEnterAnimEnter = note("enter start")
      v.onEnterAnimExit = note("enter end")
      v.onExitAnimEnter = note("exit start")
      v.onExitAnimExit = note("exit end")
    end)
  )"));
  Frame();
  // The exit callbacks have run by the time Release returns, with no frame in between. The second
  // Release must raise no error on a view already released.
  ASSERT_TRUE(Run(R"(
    assert(table.concat(order, ", ") == "loaded, enter start, enter end", table.concat(order, ", "))
    local parts = {}
    view.Injector:Inject(parts)
    assert(parts.title.name == "Title")
    assert(view:GetCamera() ~= nil and view:GetSiblingIndex() == 0)
    view:SetVisible(false)
    view:Release()
    assert(table.concat(order, ", ") == "loaded, enter start, enter end, exit start, exit end")
    assert(view.isLoaded == false and view.Injector == nil and view:GetCamera() ~= nil)
    view:Release()
  )"));
  EXPECT_FALSE(view->isLoaded);
  // Release also drops the callbacks the script had set, so the view keeps no Lua function.
  EXPECT_EQ(view->onExitAnimExit, nullptr);
}

// Popups are drawn over the normal layer whatever the order of opening; the screen is kept
// in the temporary folder for a look.
TEST_F(ViewScriptTest, UpperLayersDrawOverLowerOnes) {
  // The popup is opened first on purpose: if opening order decided the drawing, the main view
  // would cover it.
  UIViewPtr popup = manager->Open(kPopup, static_cast<int>(Framework::Const::UILayer::POPUP), nullptr);
  UIViewPtr main = manager->Open(kMain, static_cast<int>(Framework::Const::UILayer::NORMAL), nullptr);
  Frame();
  ASSERT_TRUE(popup->isLoaded && main->isLoaded);
  // The views were loaded in the frame before; this one draws them both for the screenshot.
  Frame();
  const auto shot = dir / "views-layers.png";
  ASSERT_EQ(app->Module<Stage::RenderSystem>().SaveScreenshot(shot), "");
  Stage::RgbaImage image;
  ASSERT_EQ(Stage::ReadPng(shot, image), "");
  ASSERT_EQ(image.width, 720);
  // Alpha is left out of the comparison.
  auto near = [](Stage::Color a, Stage::Color b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
  };
  // Points from the lower-left corner, as on screen.
  const Stage::Color panel = image.ColorAt(360, 640);
  // Beside the panel, and 500 above its middle in the next line, the main view shows through
  // darkened, while the panel itself keeps its full colour.
  const Stage::Color shadedGreen = image.ColorAt(20, 640);
  const Stage::Color shadedTitle = image.ColorAt(360, 640 + 500);
  EXPECT_TRUE(near(panel, {0.9f, 0.9f, 0.92f, 1})) << panel;
  EXPECT_TRUE(near(shadedGreen, {0.09f, 0.225f, 0.16f, 1})) << shadedGreen;
  EXPECT_TRUE(near(shadedTitle, {0.475f, 0.4f, 0.15f, 1})) << shadedTitle;
}

}  // namespace
}  // namespace ViewsTest
