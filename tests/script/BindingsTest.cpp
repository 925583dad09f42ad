// The script host's classes as the scripts see them: injectors filling a view's table,
// injector pools, labels with script texts, and load requests.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "assets/requests/AssetRequest.h"
#include "game/core/manager/LevelManager.h"
#include "script/LuaInjector.h"
#include "script/LuaInjectorPoolInfo.h"
#include "script/LuaStaticText.h"
#include "script/ScriptBindings.h"
#include "settings/GameSetting.h"
#include "stage/assets/TextAsset.h"
#include "stage/assets/Texture2D.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/lua/State.h"
#include "stage/services/AdService.h"
#include "stage/services/SocialService.h"
#include "stage/time/App.h"
#include "stage/ui/Text.h"

namespace ScriptTest {
namespace {

using Framework::Reusable::LuaInjectorPoolInfo;
using Framework::UIExt::LuaStaticText;
using scriptExt::Injection;
using scriptExt::LuaInjector;

// Runs Lua snippets against the C++ classes bound for scripts and checks the outcome from both
// sides. A test builds its objects in C++, hands them to Lua as globals and runs a script whose
// asserts check what the script sees; the C++ expectations then check what reached the objects and
// the log. One Lua state lasts for a whole test, so globals set in one Run can be read by the
// next, while a script's locals are gone when it ends.
class BindingsTest : public HostFixture {
 protected:
  // The classes are bound before the state is made. Each test gets a new state, so no script
  // global carries over from one test to another.
  void SetUp() override {
    HostFixture::SetUp();
    scriptExt::BindScriptClasses();
    lua = std::make_unique<Stage::Lua::State>();
  }
  // StringGetter is static and may hold a function that lives in this test's Lua state. It is
  // emptied while that state still exists, so no later test can call into a destroyed one.
  void TearDown() override {
    LuaStaticText::StringGetter = {};
    lua.reset();
    HostFixture::TearDown();
  }
  // A failed Lua assert becomes a test failure that carries Lua's message. The result is also
  // returned, so that ASSERT_TRUE around the call can stop the test. Scripts that are meant to
  // fail go to lua->Run directly.
  bool Run(std::string_view code) {
    const bool ok = lua->Run(code);
    EXPECT_TRUE(ok) << lua->lastError();
    return ok;
  }

  // Built together with the fixture, so it is there before SetUp runs and outlives the Lua state,
  // which TearDown resets.
  Stage::App app;
  std::unique_ptr<Stage::Lua::State> lua;
};

TEST_F(BindingsTest, InjectionsFillTheTableByNamePathAndSlot) {
  auto& view = Stage::SceneObject::Create("View");
  auto& title = Stage::SceneObject::Create("Title", view.transform()).AddComponent<Stage::Text>();
  auto& icon = Stage::SceneObject::Create("Icon", view.transform());
  auto& injector = view.AddComponent<LuaInjector>();
  // The order matters: the logged errors are compared by position below, and the valid entry at
  // the end shows that the failed ones before it do not stop the rest.
  injector.injections = {
      {.key = "title", .value = scriptExt::InjectedObject(&title), .asComponent = true},
      {.key = "parts.icon", .value = scriptExt::InjectedObject(&icon)},
      {.key = "slots#3", .value = scriptExt::InjectedObject(&title), .asComponent = true},
      {.key = "broken#three", .value = scriptExt::InjectedObject(&icon)},                          // no index: logged
      {.key = "iconAsComponent", .value = scriptExt::InjectedObject(&icon), .asComponent = true},  // logged
      {.key = "missing#1", .value = scriptExt::InjectedObject(&icon)},                             // no table: logged
      {.key = "last", .value = scriptExt::InjectedObject(&view)},
  };
  lua->SetGlobal("injector", &injector);
  // The view starts with only a slots table. A dotted key makes the table it needs, so parts
  // appears by itself, but a key with # needs its table to exist: slots#3 fills index 3 and leaves
  // 1 nil, while missing#1 fails and creates nothing.
  ASSERT_TRUE(Run(R"(
    view = { slots = {} }
    injector:Inject(view)
    assert(view.title.text ~= nil and view.title.sceneObject.name == "Title")
    assert(view.parts.icon.name == "Icon")
    assert(view.slots[3] == view.title and view.slots[1] == nil)
    assert(view.broken == nil and view.iconAsComponent == nil and view.missing == nil)
    assert(view.last.name == "View")
  )"));
  const auto errors = lines.Errors();
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].text.find("broken#three"), std::string::npos);
  EXPECT_NE(errors[1].text.find("iconAsComponent"), std::string::npos);
  EXPECT_NE(errors[2].text.find("missing#1"), std::string::npos);
}

TEST_F(BindingsTest, AFailingTableWriteIsLoggedAndTheOthersGoOn) {
  auto& view = Stage::SceneObject::Create("View");
  auto& injector = view.AddComponent<LuaInjector>();
  // The failing entry comes first, so that view.open being set proves the injector went on after
  // the error.
  injector.injections = {{.key = "locked", .value = scriptExt::InjectedObject(&view)},
                         {.key = "open", .value = scriptExt::InjectedObject(&view)}};
  lua->SetGlobal("injector", &injector);
  // Lua calls __newindex only for keys the table does not have yet, which is the case for both
  // entries. The handler stores with rawset because a plain assignment would call it again without
  // end.
  ASSERT_TRUE(Run(R"(
    view = setmetatable({}, { __newindex = function(t, k, v)
      if k == "locked" then error("read-only field") end
      rawset(t, k, v)
    end })
    injector:Inject(view)
    assert(view.open ~= nil and rawget(view, "locked") == nil)
  )"));
  bool named = false;
  for (const auto& e : lines.Errors()) named = named || e.text.find("could not take View") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(BindingsTest, InjectorPoolsCloneTheTemplateAndReuseReleasedCopies) {
  auto& list = Stage::SceneObject::Create("List");
  auto& pool = list.AddComponent<LuaInjectorPoolInfo>();
  auto& cell = Stage::SceneObject::Create("Cell", list.transform()).AddComponent<LuaInjector>();
  auto& other = Stage::SceneObject::Create("Other", list.transform()).AddComponent<LuaInjector>();
  lua->SetGlobal("pool", &pool);
  lua->SetGlobal("cell", &cell);
  lua->SetGlobal("other", &other);
  // The log shows the order of calls: the pool's get handler runs before the callback passed to
  // Get. After the second Init, one Get reuses the released copy and the next one clones, giving
  // get2 twice. The last Release adds nothing, since the second Init passed no release handler and
  // ClearEvents came before it.
  ASSERT_TRUE(Run(R"(
    log = {}
    pool:Init(cell, function(i) log[#log + 1] = "get" end, function(i) log[#log + 1] = "release" end)
    first = pool:Get(function(i) log[#log + 1] = "callback" end)
    assert(first ~= cell and first.sceneObject.name:find("Cell"))
    pool:Release(first)
    -- A second Init only replaces the callbacks: the template stays the cell.
    pool:Init(other, function(i) log[#log + 1] = "get2" end, nil)
    again = pool:Get(nil)
    assert(again == first)
    fresh = pool:Get(nil)
    assert(fresh.sceneObject.name:find("Cell") and fresh ~= first)
    pool:ClearEvents()
    pool:Release(fresh)
    assert(table.concat(log, ",") == "get,callback,release,get2,get2", table.concat(log, ","))
  )"));
  // Two copies exist: first was taken again and is still out, so only fresh lies idle.
  EXPECT_EQ(pool.idleCount(), 1u);
}

TEST_F(BindingsTest, StaticTextsTakeTheirTextFromTheScriptsGetter) {
  auto& label = Stage::SceneObject::Create("Label").AddComponent<LuaStaticText>();
  label.configId = "shop.title";
  label.text = "placeholder";
  lua->SetGlobal("label", &label);
  ASSERT_TRUE(Run("label:RefreshText()"));
  EXPECT_EQ(label.text, "placeholder");  // no getter yet
  ASSERT_TRUE(Run(R"(
    LuaStaticText.StringGetter = function(id) return "text of " .. id end
    label:RefreshText()
  )"));
  EXPECT_EQ(label.text, "text of shop.title");
  // A getter that raises an error leaves the label with its last good text.
  ASSERT_TRUE(Run("LuaStaticText.StringGetter = function(id) error('no texts') end label:RefreshText()"));
  EXPECT_EQ(label.text, "text of shop.title");
  // The one error is from the failing getter; the earlier refresh without a getter logged nothing.
  EXPECT_EQ(lines.Errors().size(), 1u);
}

TEST_F(BindingsTest, LoadRequestsShowTheirStateAndCallTheScriptOnCompletion) {
  auto request = std::make_shared<hoard::AssetRequest>();
  request->url = "Assets/Res/hello.txt";
  request->text = "hello";
  // The zero in the middle checks that the bytes reach Lua by length and are not cut at the first
  // zero.
  request->bytes = {0x68, 0x00, 0x69};
  lua->SetGlobal("request", request);
  ASSERT_TRUE(Run(R"(
    assert(request.url == "Assets/Res/hello.txt" and request.text == "hello")
    assert(request.bytes == "h\0i" and request.assetType == "Object" and request.asset == nil)
    assert(request.loadState == 0 and request.isDone == false and request.progress == 1)
    assert(request:MoveNext() == true and request.error == "")
    assert(request.completed == nil)
    onDone = function(r) finished = r.text .. " " .. r.loadState end
    request.completed = onDone
    assert(request.completed == onDone)
    assert(not pcall(function() request.text = "changed" end))
  )"));
  // The handler runs inside this call, so the next line can read finished without stepping a
  // frame. The 2 in the expected text is Loaded as Lua sees it.
  request->setLoadState(hoard::LoadState::Loaded);
  EXPECT_EQ(lua->GetGlobal<std::string>("finished").value_or("(none)"), "hello 2");
  // Completion also drops the handler, so completed reads nil again.
  ASSERT_TRUE(Run("assert(request.isDone and not request:MoveNext() and request.completed == nil)"));
}

TEST_F(BindingsTest, ScriptsSetWhereARequestLoadsFromAndWhatItAsksFor) {
  auto request = std::make_shared<hoard::AssetRequest>();
  lua->SetGlobal("request", request);
  ASSERT_TRUE(Run(R"(
    request.url = "Assets/Res/ui/icon.png"
    request.assetType = "Texture2D"
    assert(request.url == "Assets/Res/ui/icon.png" and request.assetType == "Texture2D")
  )"));
  EXPECT_EQ(request->url, "Assets/Res/ui/icon.png");
  EXPECT_EQ(request->assetType.name(), "Texture2D");
  EXPECT_TRUE(request->assetType.Accepts(
      Stage::Texture2D("icon", Stage::ImageData{.width = 1, .height = 1, .rgba = {0, 0, 0, 255}})));
  EXPECT_FALSE(request->assetType.Accepts(Stage::TextAsset("notes", "text")));

  struct Case {
    const char* name;
    bool acceptsText;
  };
  // Object accepts a text asset as well, being the general type, while Sprite refuses it.
  for (const Case& c : {Case{"TextAsset", true}, Case{"Sprite", false}, Case{"Object", true}}) {
    ASSERT_TRUE(Run(std::string("request.assetType = '") + c.name + "'")) << c.name;
    EXPECT_EQ(request->assetType.name(), c.name);
    EXPECT_EQ(request->assetType.Accepts(Stage::TextAsset("notes", "text")), c.acceptsText) << c.name;
  }
  EXPECT_FALSE(lua->Run("request.assetType = 'Picture'"));
  EXPECT_NE(lua->lastError().find("no asset type is named \"Picture\""), std::string::npos) << lua->lastError();
  // A refused name leaves the type as it was, here Object from the last round of the loop.
  EXPECT_EQ(request->assetType.name(), "Object");
}

TEST_F(BindingsTest, ReadingCompletedGivesAHandlerThatRunsEveryHandlerInOrder) {
  auto request = std::make_shared<hoard::AssetRequest>();
  std::vector<std::string> told;
  request->AddCompleted([&](hoard::AssetRequest&) { told.push_back("system"); });
  lua->SetGlobal("request", request);
  // A script chains its handler after the ones already there, the usual way of adding one.
  ASSERT_TRUE(Run(R"(
    local before = request.completed
    assert(type(before) == "function")
    request.completed = function(r) before(r) table.insert(order, "script") end
    order = {}
  )"));
  request->setLoadState(hoard::LoadState::Loaded);
  // Exactly one entry: the system handler ran through the script's chain and was not called a
  // second time on its own.
  EXPECT_EQ(told, std::vector<std::string>{"system"});
  ASSERT_TRUE(Run(R"(assert(table.concat(order, ",") == "script"))"));
  ASSERT_TRUE(Run("request.completed = print; request.completed = nil; assert(request.completed == nil)"));
  EXPECT_FALSE(request->hasCompleted());
}

TEST_F(BindingsTest, TheLevelManagerTellsScriptsOfItsEvents) {
  auto& manager = Stage::SceneObject::Create("Level").AddComponent<Game::Korrow::LevelManager>();
  // layerDelay is compared within a range because 0.2 has no exact binary value.
  ASSERT_TRUE(Run(R"(
    manager = LevelManager.Instance()
    log = {}
    manager.onVictory:Add(function() log[#log + 1] = "victory" end)
    readyToken = manager:BindReadyEvent(function() log[#log + 1] = "ready" end)
    assert(manager.layerDelay > 0.19 and manager.layerDelay < 0.21)
    assert(manager.IsPrepared == false and manager.EliminateCount == 0)
    manager.SecDifficulty = 2
  )"));
  EXPECT_EQ(manager.SecDifficulty(), 2);
  manager.onReady();
  manager.onVictory();
  ASSERT_TRUE(Run("manager:UnBindReadyEvent(readyToken)"));
  // This third event comes after the token was unbound, so the log must still hold a single ready.
  manager.onReady();
  ASSERT_TRUE(Run(R"(assert(table.concat(log, ",") == "ready,victory", table.concat(log, ",")))"));
}

TEST_F(BindingsTest, ScriptsReachTheSavesSettingsAndServices) {
  auto& ads = app.Module<Stage::Services::AdService>();
  auto& social = app.Module<Stage::Services::SocialService>();
  // The raw string leaves \0\1\2 for Lua to decode, so the saved bytes begin with a real zero. The
  // refused advertisement is reported within ShowRewardAds itself, as results is read straight
  // after it.
  ASSERT_TRUE(Run(R"(
    local storage = StorageManager.Instance()
    storage:Save("coins=12", "wallet.sav")
    assert(storage:Load("wallet.sav") == "coins=12")
    assert(storage:Load("never.sav") == nil)
    storage:SaveBytes("\0\1\2", "raw.bin")
    assert(storage:LoadBytes("raw.bin") == "\0\1\2")
    storage:Delete("wallet.sav")
    assert(storage:Load("wallet.sav") == nil)
    assert(not pcall(function() storage:Save("x", "../outside") end), "a bad name is a Lua error")

    local setting = GameSetting.Instance()
    assert(setting:GetDefaultQuality() == 1 and setting.enableDepth == true)
    local told = {}
    setting.SetDepthBuffer = function(on) told[#told + 1] = tostring(on) end
    assert(type(setting.SetDepthBuffer) == "function")

    results, available = {}, {}
    local ads = Ads.Instance()
    ads:OnAvailabilityCallBack(function(v) available[#available + 1] = v end,
                               function(r) results[#results + 1] = r end)
    ads:Init("key")
    ads:ShowRewardAds()
    assert(results[1] == Ads.ADS_RESULT_NOREADY)

    local fb = FbSdk.Instance()
    local id, token = fb:GetFbLogInfo()
    assert(id == nil and token == nil and fb.IsLoggedIn == false)
    logins = {}
    fb:Init(nil, function(ok) logins[#logins + 1] = ok end)
    fb:Login()
    assert(AppleManager.Instance() == nil)
  )"));
  EXPECT_EQ(ads.appKey(), "key");
  // The login does not finish inside Login; its callback comes while the app steps, so logins is
  // checked only after these frames.
  for (int frame = 0; frame < 3; ++frame) app.Step(0.1);
  ASSERT_TRUE(Run(R"(
    assert(#logins == 1 and logins[1] == true)
    local id, token = FbSdk.Instance():GetFbLogInfo()
    assert(id == "10001" and token == "token-10001", tostring(id))
    Ads.Instance():Release()
    FbSdk.Instance():Release()
  )"));
  // Releasing the script's side does not log the player out of the service.
  EXPECT_TRUE(social.isLoggedIn());
  // The settings object is shared and outlives this test, and its handler is a function of this
  // Lua state, so it is cleared before TearDown destroys the state.
  Framework::Setting::GameSetting::Instance().SetDepthBuffer = nullptr;
}

}  // namespace
}  // namespace ScriptTest
