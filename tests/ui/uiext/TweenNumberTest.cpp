// The number tween, from C++ and from a script, on the manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "stage/lua/State.h"
#include "stage/time/App.h"
#include "tests/support/LogCapture.h"
#include "ui/uiext/TweenNumber.h"

using Framework::Tweener::TweenNumber;

namespace {

struct TweenNumberTest : ::testing::Test {
  Stage::App app;
  std::vector<float> sent;
  int done = 0;
  std::shared_ptr<TweenNumber> number = std::make_shared<TweenNumber>([this](float v) { sent.push_back(v); }, 2.f);
  std::function<void()> Done() {
    return [this] { ++done; };
  }
};

TEST_F(TweenNumberTest, ALongRunTakesTheLongestDurationAShortOneGoesAtItsSpeed) {
  struct Case {
    float from, to, speed;
    bool useSpeed;
    float duration;  // as stored: units a second with the speed, else seconds
    double secondsToEnd;
  };
  const Case cases[] = {{0, 100, 10, false, 2, 2},  // 10 s at that speed: capped at 2 s
                        {0, 10, 10, true, 10, 1},   // 1 s at 10 a second
                        {5, 1, 8, true, 8, 0.5},    // downwards too
                        {0, 10, 0, false, 2, 2}};   // no speed: the longest duration
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    sent.clear();
    done = 0;
    number->Execute(c.from, c.to, c.speed, Done());
    EXPECT_EQ(number->useSpeed(), c.useSpeed);
    EXPECT_FLOAT_EQ(number->duration(), c.duration);
    app.RunFor(c.secondsToEnd / 2);
    EXPECT_NEAR(number->tempValue(), (c.from + c.to) / 2, 1e-3f);  // linear
    EXPECT_EQ(done, 0);
    app.RunFor(c.secondsToEnd / 2);
    EXPECT_FLOAT_EQ(sent.back(), c.to);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(number->IsActive());
  }
}

TEST_F(TweenNumberTest, ANewRunStartsWhereTheRunningOneIsAndReleaseStopsWithoutArriving) {
  number->Execute(0, 100, 0, Done());
  app.RunFor(0.5);  // a quarter of 2 s
  EXPECT_NEAR(number->tempValue(), 25, 1e-3f);
  number->Execute(1000, 0, 0, Done());  // from 25, not 1000
  app.RunFor(1);
  EXPECT_NEAR(number->tempValue(), 12.5f, 1e-3f);
  number->Pause();
  app.RunFor(1);
  EXPECT_NEAR(number->tempValue(), 12.5f, 1e-3f);
  number->Execute(50, 60, 0, nullptr);  // paused is not playing: from the given start
  app.RunFor(0.0001);
  EXPECT_NEAR(number->tempValue(), 50, 0.01f);
  number->Release();
  app.RunFor(5);
  EXPECT_LT(number->tempValue(), 51);
  EXPECT_EQ(done, 0);
}

TEST_F(TweenNumberTest, ScriptsMakeAndRunOneAndItLivesWhileRunning) {
  Framework::Tweener::BindTweenNumber();
  Testing::LogCapture log;
  Stage::Lua::State lua;
  ASSERT_TRUE(lua.Run(R"(
    seen = {}
    finished = 0
    local counter = Framework.Tweener.TweenNumber(function(v) seen[#seen + 1] = v end, 2)
    counter:Execute(0, 10, 10, function() finished = finished + 1 end)
    assert(counter._useSpeed and counter._duration == 10 and counter._maxDuration == 2)
    counter = nil
    collectgarbage()
  )")) << lua.lastError();
  app.RunFor(0.5);
  lua.Run("collectgarbage()");
  app.RunFor(0.5);
  EXPECT_EQ(lua.GetGlobal<int>("finished"), 1);
  ASSERT_TRUE(lua.Run("last = seen[#seen]")) << lua.lastError();
  EXPECT_EQ(lua.GetGlobal<double>("last"), 10);
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
