/*
 * Drives the UI manager on a manually stepped clock and checks what a caller can observe: the
 * order of callbacks, where the instance sits and how it is placed, and what the view still
 * reports after closing. The callbacks append to one shared event list, so a test clears it, acts,
 * then compares the whole sequence. A view that needs loading arrives in a later frame, while an
 * idle pooled instance is handed over within the open call, so frames are stepped only where one
 * is needed. Closing plays the exit animation, if there is one, before the instance goes back to
 * the pool or is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/logging/Debugger.h"
#include "stage/core/Destroy.h"
#include "stage/render/Camera.h"
#include "tests/ui/views/ViewsFixture.h"
#include "ui/anim/UIAnimatorBase.h"

using Framework::UI::UIManager;
using Framework::UI::UIView;
using Framework::UI::UIViewPtr;

namespace ViewsTest {
namespace {

// An animator whose exit clip ends when the test says so; it counts its starts.
class HeldAnimator : public UIAnimatorBase {
 public:
  static constexpr const char* kTypeName = "ViewsTest.HeldAnimator";
  static void Reflect(Stage::TypeBuilder<HeldAnimator>& t) { t.Base<UIAnimatorBase>(); }
  int inits = 0;
  // Empty until Release has run, so a test asserts that it is set before calling it.
  Callback endExit;
  // Finishes entering within the call: the base gets the callbacks first, then both enter reports
  // are made at once. A view with this animator therefore shows "enter start" and "enter end"
  // without a frame being stepped.
  void Init(Callback enter1, Callback enter2, Callback exit1, Callback exit2) override {
    ++inits;
    UIAnimatorBase::Init(std::move(enter1), std::move(enter2), std::move(exit1), std::move(exit2));
    OnEnterAnimEnter();
    OnEnterAnimExit();
  }
  // Reports the start of the exit and stores the rest in endExit, which leaves the view closing
  // for as long as the test wants. The callback is captured by copy because the parameter is gone
  // when this call returns.
  void Release(Callback callback) override {
    OnExitAnimEnter();
    endExit = [this, callback] {
      // The exit end is reported before the callback, which lets the instance go back to the pool.
      OnExitAnimExit();
      callback();
    };
  }
};

class ViewsTest : public ViewsFixture {
 protected:
  // One timeline for all views of a test. The callbacks keep no view name, so two views open at
  // once cannot be told apart in it.
  std::vector<std::string> events;

  // Opens as a script does: the animation callbacks are set inside the load callback.
  UIViewPtr Open(const char* path, int layer, bool pooled) {
    // May run within the open call or in a later frame. Setting the animation callbacks here is
    // early enough, since the enter animation starts only after the load callback has returned.
    auto done = [this](const UIViewPtr& view) {
      events.push_back("loaded");
      view->onEnterAnimEnter = [this] { events.push_back("enter start"); };
      view->onEnterAnimExit = [this] { events.push_back("enter end"); };
      view->onExitAnimEnter = [this] { events.push_back("exit start"); };
      view->onExitAnimExit = [this] { events.push_back("exit end"); };
    };
    return pooled ? manager->Open(path, layer, done) : manager->OpenWithoutPool(path, layer, done);
  }
  // Looks at direct children only and compares whole names, which works because an instance
  // carries its template's name. Each match adds 1, so the result also reveals duplicates.
  [[nodiscard]] static int Count(const Stage::Transform& parent, std::string_view name) {
    int n = 0;
    for (int i = 0; i < parent.childCount(); ++i) n += parent.GetChild(i).sceneObject().name() == name;
    return n;
  }
};

// Ten rounds: five layers with the pool, then five without. The pooled rounds come first and share
// one instance, and the unpooled rounds must neither take it nor add to the pool, so the final
// count is still 1.
TEST_F(ViewsTest, ViewsOpenAndCloseOnEveryLayerPooledAndNot) {
  for (const bool pooled : {true, false}) {
    for (int layer = 0; layer < UIManager::LAYER_COUNT; ++layer) {
      SCOPED_TRACE((pooled ? "pooled, layer " : "not pooled, layer ") + std::to_string(layer));
      events.clear();
      UIViewPtr view = Open(kMain, layer, pooled);
      ASSERT_TRUE(view);
      EXPECT_EQ(view->layer, layer);
      EXPECT_EQ(view->ResPath(), kMain);
      EXPECT_EQ(view->GetCamera(), manager->GetLayerCamera(layer));
      // Either arrival is accepted here, as only the first pooled round has to load. What must
      // hold is that isLoaded agrees with whether the load callback has already run.
      const bool arrivedAtOnce = !events.empty();
      EXPECT_EQ(view->isLoaded, arrivedAtOnce);
      if (!arrivedAtOnce) Frame();
      EXPECT_EQ(events, (std::vector<std::string>{"loaded", "enter start", "enter end"}));
      ASSERT_TRUE(view->isLoaded);

      Stage::SceneObject* instance = view->GameObject();
      ASSERT_TRUE(instance);
      Stage::RectTransform& rect = *instance->rectTransform();
      EXPECT_EQ(rect.parent(), &LayerRoot(layer));
      // Anchors at opposite corners with a zero size delta stretch the view over its layer: under
      // a parent 720 wide the width is 720 + 0.
      EXPECT_EQ(rect.anchorMin(), (Stage::Vector2{0, 0}));
      EXPECT_EQ(rect.anchorMax(), (Stage::Vector2{1, 1}));
      EXPECT_EQ(rect.sizeDelta(), (Stage::Vector2{0, 0}));
      EXPECT_EQ(rect.anchoredPosition3D(), (Stage::Vector3{0, 0, 0}));
      EXPECT_EQ(rect.localScale(), Stage::Vector3::one());
      EXPECT_EQ(view->RootRect(), &rect);
      ASSERT_TRUE(view->Injector());
      EXPECT_EQ(view->Injector()->sceneObject().name(), "view_main");

      events.clear();
      manager->Close(view);
      // Compared with no frame in between, so for this view both exit events happen within Close.
      EXPECT_EQ(events, (std::vector<std::string>{"exit start", "exit end"}));
      EXPECT_FALSE(view->isLoaded);
      EXPECT_EQ(view->Injector(), nullptr);
      EXPECT_EQ(view->GetCamera(), manager->GetLayerCamera(layer)) << "the camera stays";
      EXPECT_EQ(view->layer, layer);
      // A tracking reference, taken before the frame that may destroy the object. Afterwards it
      // can be tested for null, while the raw pointer could no longer be used in the unpooled
      // case.
      const Stage::Ref<Stage::SceneObject> was(instance);
      Frame();
      EXPECT_EQ(Count(LayerRoot(layer), "view_main"), 0);
      if (pooled) {
        ASSERT_TRUE(was) << "a pooled instance waits in the pool";
        EXPECT_EQ(was->transform().parent(), &IdleRoot());
      } else {
        EXPECT_FALSE(was) << "an unpooled instance is destroyed";
      }
    }
  }
  EXPECT_EQ(Count(IdleRoot(), "view_main"), 1) << "one pooled instance served every layer";
}

// Covers a cold open followed by a warm one. The second open uses layer 1 instead of 3, so the
// parent check cannot pass on a placement left over from the first.
TEST_F(ViewsTest, FirstOpenArrivesLaterAndAReopenReusesThePooledInstanceWithinOpen) {
  UIViewPtr first = Open(kPopup, 3, true);
  EXPECT_FALSE(first->isLoaded);
  EXPECT_TRUE(events.empty());
  Frame();
  ASSERT_TRUE(first->isLoaded);
  // Also checks that a component can be looked up through the view: if the lookup gives null,
  // instance is null and the next assertion stops the test.
  Stage::SceneObject* instance = first->GetComponent<Stage::Transform>() ? first->GameObject() : nullptr;
  ASSERT_TRUE(instance);
  manager->Close(first);
  // Moved while idle: the reopened view is placed again.
  instance->rectTransform()->setAnchoredPosition({33, 44});
  instance->transform().setLocalScale({2, 2, 2});

  events.clear();
  UIViewPtr second = Open(kPopup, 1, true);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "enter start", "enter end"})) << "arrived within Open";
  EXPECT_TRUE(second->isLoaded);
  EXPECT_EQ(second->GameObject(), instance);
  EXPECT_EQ(instance->transform().parent(), &LayerRoot(1));
  EXPECT_EQ(instance->rectTransform()->anchoredPosition(), (Stage::Vector2{0, 0}));
  EXPECT_EQ(instance->transform().localScale(), Stage::Vector3::one());
  EXPECT_NE(first, second) << "a new open is a new view";
}

// Close comes before the instance exists, so the pending load has to notice it on arrival and
// deliver nothing.
TEST_F(ViewsTest, ViewClosedWhileLoadingNeverArrivesPooledOrNot) {
  for (const bool pooled : {true, false}) {
    SCOPED_TRACE(pooled ? "pooled" : "not pooled");
    events.clear();
    UIViewPtr view = Open(kToast, 2, pooled);
    ASSERT_FALSE(view->isLoaded);
    manager->Close(view);
    // Gives the load ample time to complete; a late arrival would show up in the checks below.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(view->isLoaded);
    EXPECT_EQ(Count(LayerRoot(2), "view_toast"), 0);
    EXPECT_EQ(Stage::SceneObject::Find("view_toast"), nullptr) << "no orphan instance";
  }
  // The generator gave its template reference back: only this load holds it now.
  auto request = hoard::Assets::LoadAsset("Assets/Res/2_ui/3_toast/view_toast.template.json", Stage::AssetType::Any());
  // A reference still held by the abandoned unpooled load would make this 3.
  EXPECT_EQ(request->refCount, 2) << "this load and the pool's template request";
  // Gives back the reference this test took for the count.
  hoard::Assets::UnloadAsset(request);
}

// An instance returned twice would sit in the pool twice, and two later opens would then share one
// object. The double close sets up that situation and the two opens at the end would expose it.
TEST_F(ViewsTest, ClosingTwiceOrInsideTheLoadCallbackReturnsTheInstanceOnce) {
  // Closed inside its load callback: no enter animation, the instance goes back at once.
  UIViewPtr warm = Open(kPopup, 1, true);
  Frame();
  manager->Close(warm);
  manager->Close(warm);
  EXPECT_EQ(Count(IdleRoot(), "view_popup"), 1);

  events.clear();
  // Calls the manager directly because this load callback has to close its own view. It sets the
  // enter callback before closing, so an animation started by mistake would be recorded.
  UIViewPtr view = manager->Open(kPopup, 1, [this](const UIViewPtr& v) {
    events.push_back("loaded");
    v->onEnterAnimEnter = [this] { events.push_back("enter start"); };
    UIManager::Instance()->Close(v);
  });
  EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));
  EXPECT_FALSE(view->isLoaded);
  EXPECT_EQ(Count(IdleRoot(), "view_popup"), 1);
  EXPECT_EQ(Count(LayerRoot(1), "view_popup"), 0);

  // Only one instance is idle, so the first open takes it and the second needs another, which is
  // why a frame follows.
  UIViewPtr a = Open(kPopup, 1, true);
  UIViewPtr b = Open(kPopup, 1, true);
  Frame();
  ASSERT_TRUE(a->GameObject() && b->GameObject());
  EXPECT_NE(a->GameObject(), b->GameObject()) << "one pooled instance handed out twice";
}

// The toast has no animator of its own, so the test adds one to the idle instance after a first
// open and close. The next open must get that same instance back for the rest to mean anything,
// hence the assertion on its address.
TEST_F(ViewsTest, SecondCloseDuringTheExitClipAndCloseInsideTheLoadCallbackAnimateNothingMore) {
  UIViewPtr first = Open(kToast, 1, true);
  Frame();
  Stage::SceneObject& instance = Must(first->GameObject());
  manager->Close(first);
  // Added while the instance is idle; the next view to receive it picks the animator up on
  // arrival.
  auto& animator = instance.AddComponent<HeldAnimator>();

  events.clear();
  UIViewPtr view = Open(kToast, 1, true);
  ASSERT_EQ(view->GameObject(), &instance);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "enter start", "enter end"}));
  manager->Close(view);
  // The exit is still pending here, since endExit has not been called. A second exit would add
  // another "exit start" to the list.
  manager->Close(view);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "enter start", "enter end", "exit start"}));
  EXPECT_EQ(instance.transform().parent(), &LayerRoot(1)) << "still on screen while the exit clip plays";
  ASSERT_TRUE(animator.endExit);
  animator.endExit();
  EXPECT_EQ(events.back(), "exit end");
  EXPECT_EQ(instance.transform().parent(), &IdleRoot());
  EXPECT_EQ(Count(IdleRoot(), "view_toast"), 1);

  // Closed inside its load callback: the returned instance is not animated in.
  const int inits = animator.inits;
  UIViewPtr again = manager->Open(kToast, 1, [](const UIViewPtr& v) { UIManager::Instance()->Close(v); });
  // The events cannot show this, as the callback above records nothing; the animator's own count
  // of starts does.
  EXPECT_EQ(animator.inits, inits);
  EXPECT_EQ(instance.transform().parent(), &IdleRoot());
}

// With no animator there is nothing to wait for, so Close returns the instance without a frame and
// the four animation callbacks stay silent.
TEST_F(ViewsTest, ViewWithoutAnimatorGoesBackAtOnceAndNoCallbackRuns) {
  UIViewPtr view = Open(kToast, 4, true);
  Frame();
  ASSERT_TRUE(view->isLoaded);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));
  EXPECT_EQ(view->Injector(), nullptr);
  Stage::SceneObject* instance = view->GameObject();
  manager->Close(view);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));
  EXPECT_EQ(Must(instance).transform().parent(), &IdleRoot()) << "back in the pool within Close";
}

TEST_F(ViewsTest, LaterViewsOfALayerDrawAboveAndSiblingOperationsReorder) {
  std::vector<UIViewPtr> views;
  // All three are requested before any frame runs, so the order checked below is the order of the
  // Open calls.
  for (const char* path : {kMain, kPopup, kToast}) views.push_back(Open(path, 1, true));
  Frame();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(views[static_cast<std::size_t>(i)]->GetSiblingIndex(), i);
  // Starting from main, popup, toast, the moves give: toast to 0, toast main popup; toast to the
  // end, main popup toast; toast to 1, main toast popup; main last, toast popup main; main first,
  // main toast popup. An index below zero counts as 0.
  views[2]->SetSiblingIndex(-1);
  EXPECT_EQ(views[2]->GetSiblingIndex(), 0);
  views[2]->SetSiblingIndex(3);
  EXPECT_EQ(views[2]->GetSiblingIndex(), 2) << "at or past the child count: last";
  views[2]->SetSiblingIndex(1);
  EXPECT_EQ(views[2]->GetSiblingIndex(), 1);
  views[0]->SetAsLastSibling();
  EXPECT_EQ(views[0]->GetSiblingIndex(), 2);
  views[0]->SetAsFirstSibling();
  EXPECT_EQ(views[0]->GetSiblingIndex(), 0);

  views[1]->SetVisible(false);
  EXPECT_FALSE(Must(views[1]->GameObject()).activeSelf());
  views[1]->SetVisible(true);
  EXPECT_TRUE(Must(views[1]->GameObject()).activeSelf());

  // Opened without the pool, so it has not arrived yet even though another view of the same
  // template is on screen. Until then the calls below have no instance to act on and must simply
  // do nothing.
  UIViewPtr loading = Open(kMain, 0, false);
  EXPECT_EQ(loading->GetSiblingIndex(), -1) << "nothing to order before arrival";
  loading->SetSiblingIndex(0);
  loading->SetVisible(false);
  EXPECT_EQ(loading->GetComponent<Stage::Transform>(), nullptr);
}

// Tries the values just outside both ends of 0 to 4 and one far beyond. The load callback can be
// null because a refused open never gets as far as running it.
TEST_F(ViewsTest, LayersOutsideTheFiveAreRefusedAndLogged) {
  const Testing::LogCapture quiet(Testing::LogCapture::Echo::Quiet);
  for (const int layer : {-1, 5, 1000}) {
    SCOPED_TRACE(layer);
    EXPECT_EQ(manager->Open(kMain, layer, nullptr), nullptr);
    EXPECT_EQ(manager->OpenWithoutPool(kMain, layer, nullptr), nullptr);
    EXPECT_EQ(manager->GetLayerCamera(layer), nullptr);
    EXPECT_EQ(manager->GetCanvasRectTransform(layer), nullptr);
    EXPECT_TRUE(quiet.Has("UIManager.Open: layer " + std::to_string(layer) + " is not a view layer (0-4)"));
    EXPECT_TRUE(quiet.Has("UIManager.GetCanvasRectTransform: layer " + std::to_string(layer) + " is not a view layer"));
  }
  // Lets frames pass, so that a load started despite the refusal would leave an instance to find.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Stage::SceneObject::Find("view_main"), nullptr);
}

TEST_F(ViewsTest, LayerCamerasAndRootsComeFromTheRootTemplate) {
  std::vector<Stage::Camera*> cameras;
  for (int layer = 0; layer < UIManager::LAYER_COUNT; ++layer) {
    Stage::Camera* camera = manager->GetLayerCamera(layer);
    ASSERT_TRUE(camera);
    cameras.push_back(camera);
    ASSERT_TRUE(manager->GetCanvasRectTransform(layer));
    EXPECT_EQ(manager->GetCanvasRectTransform(layer), LayerRoot(layer).asRect());
    // Layer 0 has no layer below it to compare with.
    if (layer > 0) {
      EXPECT_GT(camera->depth, cameras[static_cast<std::size_t>(layer - 1)]->depth) << "drawn in layer order";
    }
  }
  // A missing entry falls back to the main camera.
  Stage::SceneObject& eye = Stage::SceneObject::Create("Eye");
  eye.setTag(Stage::Camera::kMainCameraTag);
  auto& main = eye.AddComponent<Stage::Camera>();
  // Leaves entries 0 and 1 only. Layer 3 is still a valid number but has no entry, so its camera
  // falls back and its canvas is null, while layer 1 keeps its own camera. LayerRoot would throw
  // for layers 2 to 4 from here on.
  manager->_roots.resize(2);
  EXPECT_EQ(manager->GetLayerCamera(3), &main);
  EXPECT_EQ(manager->GetCanvasRectTransform(3), nullptr);
  EXPECT_EQ(manager->GetLayerCamera(1), cameras[1]);
}

// The callbacks and log lines of views whose animators play clips, on the manual clock: the
// enter end comes when the enter clip (0.3 s) has played, the exit end when the exit clip
// (0.2 s) has, and only then does the instance go back to its loader.
TEST_F(ViewsTest, AnimatedViewsCallBackWhenTheirClipsEnd) {
  // One view opened one way, with the events expected at the end of its enter clip and of its exit
  // clip.
  struct Case {
    const char* path;
    bool pooled;
    std::vector<std::string> enter;
    std::vector<std::string> exit;
  };
  const std::vector<Case> cases{
      {kDialog, true, {"enter end", "log:Animator Exit"}, {"exit end", "log:Exit Animator Exit"}},
      {kDialog, false, {"enter end", "log:Animator Exit"}, {"exit end", "log:Exit Animator Exit"}},
      {kBanner, true, {"enter end"}, {"exit end"}},
      {kBanner, false, {"enter end"}, {"exit end"}},
  };
  // The animators log through the game's log; its lines join the timeline.
  struct Sink : Framework::Debugger::ILogger {
    // Keeps a reference to the fixture's list, so this logger must be uninstalled before the
    // fixture goes away.
    explicit Sink(std::vector<std::string>& e) : events(e) {}
    void Log(std::string msg, std::string, Stage::LogLevel) override { events.push_back("log:" + msg); }
    std::vector<std::string>& events;
  };
  // Puts the previous logger back when the test body ends, including when a failed assertion
  // returns early or Must throws.
  struct Installed {
    std::shared_ptr<Framework::Debugger::ILogger> previous;
    ~Installed() { Framework::Debugger::Debugger::logger.store(previous); }
  } const installed{Framework::Debugger::Debugger::logger.exchange(std::make_shared<Sink>(events))};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.pooled ? " pooled" : " not pooled"));
    events.clear();
    UIViewPtr view = Open(c.path, 3, c.pooled);
    if (events.empty()) Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "enter start"}));
    events.clear();
    // At 30 frames a second the enter clip lasts 9 frames. Five frames fall well inside it and
    // eleven well past it, so the checks do not depend on the exact frame in which it ends.
    for (int i = 0; i < 5; ++i) Frame();  // 0.17 s
    EXPECT_TRUE(events.empty()) << "the enter clip still plays";
    for (int i = 0; i < 6; ++i) Frame();  // 0.37 s
    EXPECT_EQ(events, c.enter);

    events.clear();
    Stage::SceneObject& instance = Must(view->GameObject());
    // Taken before closing, since the plain reference may only be used later if the instance was
    // pooled.
    const Stage::Ref<Stage::SceneObject> alive(&instance);
    manager->Close(view);
    manager->Close(view);
    EXPECT_EQ(events, (std::vector<std::string>{"exit start"}));
    Frame();
    EXPECT_EQ(instance.transform().parent(), &LayerRoot(3)) << "on screen while the exit clip plays";
    events.clear();
    // With the frame above this makes 8 since Close, past the 6 frames of the exit clip.
    for (int i = 0; i < 7; ++i) Frame();  // 0.27 s
    EXPECT_EQ(events, c.exit);
    if (c.pooled) {
      ASSERT_TRUE(alive);
      EXPECT_EQ(instance.transform().parent(), &IdleRoot());
    } else {
      EXPECT_FALSE(alive) << "destroyed once the exit clip ended";
    }
  }
}

// A notched phone: 102 pixels of 2436 at the bottom and 132 at the top lie outside the safe
// area, which the screen adapter turns into reference units.
TEST_F(ViewsTest, StandardFitInsetsTheArrivedViewOnlyByTheSafeArea) {
  screen->SetScreen({.width = 1125, .height = 2436, .safeArea = {0, 102, 1125, 2202}});
  // Lets the new screen size take effect before a view is opened on it.
  Frame();
  UIViewPtr view = Open(kMain, 1, false);
  view->StandardFit();  // nothing has arrived
  Frame();
  Stage::RectTransform& rect = Must(view->RootRect());
  // Still zero: the call made before arrival was not saved up and applied later.
  EXPECT_EQ(rect.offsetMin(), (Stage::Vector2{0, 0}));
  EXPECT_EQ(rect.offsetMax(), (Stage::Vector2{0, 0}));
  view->StandardFit();
  EXPECT_NEAR(rect.offsetMin().y, 69.4f, 0.05f);
  EXPECT_NEAR(rect.offsetMax().y, -53.6f, 0.05f);
  // The safe area starts at x = 0 and spans the full width of 1125, so there is no inset at the
  // side.
  EXPECT_FLOAT_EQ(rect.offsetMin().x, 0);

  UIViewPtr pooled = Open(kPopup, 3, true);
  Frame();
  // Fetched before closing, while the view still has its instance. The pool keeps the object
  // alive, so the reference can be read afterwards.
  Stage::RectTransform& idle = Must(pooled->RootRect());
  manager->Close(pooled);
  pooled->StandardFit();  // released: the pooled instance is left alone
  EXPECT_EQ(idle.offsetMin(), (Stage::Vector2{0, 0}));
  EXPECT_EQ(idle.offsetMax(), (Stage::Vector2{0, 0}));
}

// No scene is loaded here; the test checks that the manager lives in the keep-alive scene, on
// which its survival rests.
TEST_F(ViewsTest, UIManagerOutlivesASceneLoad) {
  EXPECT_EQ(manager->sceneObject().scene(), &app->scenes().keepAliveScene());
}

}  // namespace
}  // namespace ViewsTest
