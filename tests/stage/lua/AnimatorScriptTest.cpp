/*
 * Drives the two animation components from Lua scripts and checks the outcome from C++ through the
 * x position that the clips write. Each test makes an App, a Lua state and one scene object, then
 * gives the component to Lua as a global pointer. Script runs alternate with app.Step calls,
 * because a script's play requests show in the position only after a step.
 */
#include <gtest/gtest.h>

#include "stage/anim/Animation.h"
#include "stage/anim/Animator.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/lua/Binding.h"
#include "stage/lua/State.h"
#include "stage/time/App.h"
#include "tests/support/LogCapture.h"

using namespace Stage;

namespace {

// The single curve runs from 0 at time 0 to ten times the length at the end, so x is ten times the
// clip time whatever the length: 0.25 seconds in, x is 2.5.
DataRef<AnimationClip> Slide(std::string name, float length, WrapMode mode = WrapMode::Default) {
  AnimationClip clip;
  clip.wrapMode = mode;
  clip.curves = {ClipCurve{.type = "Transform",
                           .property = "localPosition.x",
                           .keys = {{.time = 0, .value = {0}}, {.time = length, .value = {length * 10}}}}};
  return AnimationClip::Make(std::move(name), std::move(clip));
}

TEST(AnimatorScriptTest, ScriptsPlayStatesByNameOrHashAndReadTheCurrentState) {
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  App app;
  Lua::State lua;
  AnimatorController controller;
  controller.states = {{.name = "Enter", .motion = Slide("enter", 1), .next = "Normal"},
                       {.name = "Normal", .motion = Slide("normal", 2, WrapMode::Loop)},
                       {.name = "Exit", .motion = Slide("exit", 0.5f)}};
  auto& object = SceneObject::Create("View");
  auto& animator = object.AddComponent<Animator>();
  animator.runtimeAnimatorController = AnimatorController::Make("views", controller);
  lua.SetGlobal("animator", &animator);
  // A quarter of the one-second Enter clip gives the normalizedTime of 0.25 that the script reads
  // next.
  app.Step(0.25);

  ASSERT_TRUE(lua.Run(R"(
    local info = animator:GetCurrentAnimatorStateInfo(0)
    assert(info:IsName("Enter") and not info:IsName("Exit"), "enter first")
    assert(math.abs(info.normalizedTime - 0.25) < 1e-6 and info.length == 1 and not info.loop)
    assert(animator:HasState(0, Animator.StringToHash("Exit")))
    animator.speed = 2
    animator:Play("Exit")
  )",
                      "test"))
      << lua.lastError();
  // At speed 2, a step of 0.125 covers 0.25 seconds of Exit, so x is 2.5 and the half-second clip
  // is not over yet.
  app.Step(0.125);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo().IsName("Exit"));
  EXPECT_FLOAT_EQ(object.transform().localPosition().x, 2.5f) << "twice as fast";
  EXPECT_EQ(animator.speed, 2);

  // The raw string is split so that the C++ hash lands in the script as a decimal number, which
  // makes both languages agree on it.
  ASSERT_TRUE(lua.Run(R"(
    assert(Animator.StringToHash("Normal") == )" +
                          std::to_string(Animator::StringToHash("Normal")) + R"()
    animator:Play(Animator.StringToHash("Normal"), -1, 0.5)
  )",
                      "test"))
      << lua.lastError();
  // A step of zero applies the Play without moving time: 0.5 of the two-second clip is second 1,
  // where x is 10.
  app.Step(0);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo().IsName("Normal"));
  EXPECT_FLOAT_EQ(object.transform().localPosition().x, 10);
}

// The clip-list animation describes its script methods in its own registry entry.
TEST(AnimatorScriptTest, ScriptsPlayStopAndRewindTheClipsOfAClipListAnimation) {
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  App app;
  Lua::State lua;
  auto& object = SceneObject::Create("Coin");
  // The object stays inactive until its clips and playAutomatically are set, so activation finds
  // them in place.
  object.SetActive(false);
  auto& animation = object.AddComponent<Animation>();
  animation.playAutomatically = false;
  animation.clip = Slide("spin", 1);
  animation.clips = {Slide("drop", 2)};
  object.SetActive(true);
  lua.SetGlobal("animation", &animation);

  ASSERT_TRUE(lua.Run(R"(
    assert(animation:GetClipCount() == 2 and not animation:IsPlaying())
    assert(animation:Play("drop") and animation:IsPlaying("drop") and not animation:IsPlaying("spin"))
    assert(not animation:Play("none"), "an unknown clip does not play")
    assert(animation:PlayQueued("spin"))
  )",
                      "test"))
      << lua.lastError();
  app.Step(0.25);
  EXPECT_FLOAT_EQ(object.transform().localPosition().x, 2.5f);
  ASSERT_TRUE(lua.Run("animation:Stop('drop')", "test")) << lua.lastError();
  // With "drop" stopped, this zero step is what lets the queued "spin" start.
  app.Step(0);
  ASSERT_TRUE(lua.Run(R"(
    assert(animation:IsPlaying("spin"), "the queued clip starts once nothing else plays")
    animation:Stop()
    assert(not animation:IsPlaying())
    assert(animation:Play())
  )",
                      "test"))
      << lua.lastError();
  app.Step(0.25);
  EXPECT_FLOAT_EQ(object.transform().localPosition().x, 2.5f);
  // Sample writes the rewound pose at once, with no step, and the clip still counts as playing.
  ASSERT_TRUE(lua.Run("animation:Rewind(); animation:Sample()", "test")) << lua.lastError();
  EXPECT_FLOAT_EQ(object.transform().localPosition().x, 0);
  EXPECT_TRUE(animation.IsPlaying("spin"));
}

}  // namespace
