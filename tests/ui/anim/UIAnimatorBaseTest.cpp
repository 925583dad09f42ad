/*
 * Checks the callback contract of the view animators through DefaultUIAnimator, which plays
 * nothing and so calls back directly inside Init, Release and PlayIdleAnima. Init stores four
 * callbacks and runs the enter pair; Release runs the exit pair and then its completion. Further
 * cases cover handlers added beside the stored ones, creation and delayed calls by name, and a
 * view destroyed from its own callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"
#include "stage/time/App.h"
#include "ui/anim/AnimTypes.h"
#include "ui/anim/DefaultUIAnimator.h"

using Framework::UI::UIAnim::DefaultUIAnimator;

namespace {

// Collects callback names in the order they are called.
struct Calls {
  std::vector<std::string> seen;
  // The returned callback points back to this object, so it must not run after the object is gone
  // or moved.
  UIAnimatorBase::Callback operator()(std::string name) {
    return [this, name = std::move(name)] { seen.push_back(name); };
  }
};

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { Framework::UI::UIAnim::RegisterAnimTypes(); }
  Stage::App app;
  Calls calls;
  // Members are built before SetUp, so this animator already exists when the types are registered.
  DefaultUIAnimator& animator = Stage::SceneObject::Create("View").AddComponent<DefaultUIAnimator>();
};

TEST_F(AnimatorTest, DefaultAnimatorCallsBothEnterCallbacksInsideInit) {
  animator.Init(calls("enter1"), calls("enter2"), calls("exit1"), calls("exit2"));
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"enter1", "enter2"}));
  // Another second of game time shows that neither callback is repeated later.
  app.RunFor(1);
  EXPECT_EQ(calls.seen.size(), 2u);
}

TEST_F(AnimatorTest, DefaultAnimatorReleaseCallsExitStartExitEndThenCompletion) {
  animator.Init(calls("enter1"), calls("enter2"), calls("exit1"), calls("exit2"));
  calls.seen.clear();
  animator.Release(calls("done"));
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"exit1", "exit2", "done"}));
  animator.Release(nullptr);  // no completion is fine
  // Release leaves the stored callbacks in place, so a second one runs the exit pair again.
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"exit1", "exit2", "done", "exit1", "exit2"}));
}

TEST_F(AnimatorTest, InitReplacesStoredCallbacksAndKeepsNoneForEmptyOnes) {
  animator.Init(calls("old1"), calls("old2"), calls("old3"), calls("old4"));
  calls.seen.clear();
  animator.Init(calls("new1"), nullptr, calls("new3"), nullptr);
  animator.Release(calls("done"));
  // Nothing is cleared after the second Init, so its enter callback is in the list. An old
  // callback kept for either null argument would show up here as "old2" or "old4".
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"new1", "new3", "done"}));
}

TEST_F(AnimatorTest, AccessorsAddAndRemoveHandlersBesideTheStoredCallback) {
  animator.Init(nullptr, nullptr, calls("exit1"), nullptr);
  // Add returns a handle, which is what Remove needs later to take out this handler alone.
  const auto first = animator.onExitAnimEnter().Add(calls("added"));
  animator.onExitAnimExit().Add(calls("exitEndAdded"));
  animator.Release(nullptr);
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"exit1", "added", "exitEndAdded"}));

  calls.seen.clear();
  animator.onExitAnimEnter().Remove(first);
  animator.Release(nullptr);
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"exit1", "exitEndAdded"}));
}

TEST_F(AnimatorTest, PlayIdleStoresTheIdleCallbacksAndStartsWithIdleEnter) {
  animator.PlayIdleAnima(calls("idle1"), calls("idle2"));
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"idle1"}));
  // Called by hand, because this animator does not end its idle phase by itself.
  animator.OnIdleAnimExit();
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"idle1", "idle2"}));
  animator.DoAnim();
  EXPECT_EQ(calls.seen.size(), 2u);
}

TEST_F(AnimatorTest, RegistryMakesTheAnimatorByNameAndCallsItsOperationsByName) {
  const auto* info = Stage::TypeRegistry::Instance().FindComponent("DefaultUIAnimator");
  ASSERT_NE(info, nullptr);
  const auto* base = Stage::TypeRegistry::Instance().FindComponent("UIAnimatorBase");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(info->base, base);
  EXPECT_FALSE(base->create) << "the base is abstract";

  // The cast is valid because info describes exactly this type.
  auto& made = static_cast<DefaultUIAnimator&>(Stage::SceneObject::Create("Other").AddComponent(*info));
  made.Init(calls("enter1"), calls("enter2"), calls("exit1"), calls("exit2"));
  calls.seen.clear();
  // A delayed call by name reaches the override of the virtual operation.
  made.Invoke("OnExitAnimEnter", 0.5);
  // 0.4 s falls short of the 0.5 s delay, and the next 0.2 s passes it.
  app.RunFor(0.4);
  EXPECT_TRUE(calls.seen.empty());
  app.RunFor(0.2);
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"exit1"}));
}

TEST_F(AnimatorTest, AnExitCallbackMayDestroyTheViewAtOnce) {
  auto& object = animator.sceneObject();
  // The stored callback runs before the added handler, so the view is gone in the middle of
  // Release. The remaining handler and the completion are still expected, so Release must not
  // depend on the view being alive once it has started calling. The test must not touch the
  // animator afterwards either.
  animator.Init(nullptr, nullptr, nullptr, [&] { Stage::DestroyImmediate(object); });
  animator.onExitAnimExit().Add(calls("after"));
  animator.Release(calls("done"));
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"after", "done"}));
}

}  // namespace
