#include "stage/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using Stage::Event;

TEST(EventTest, HandlersRemovedDuringARaiseAreSkippedAndAddedOnesWaitForTheNext) {
  Event<int> event;
  std::vector<int> calls;
  Event<int>::Token second = 0;
  event.Add([&](int v) {
    calls.push_back(v);
    event.Remove(second);
    event.Add([&](int w) { calls.push_back(100 + w); });
  });
  second = event.Add([&](int v) { calls.push_back(10 + v); });
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  calls.clear();
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{2, 102}));
}

// A click handler that destroys the button it belongs to: the raise ends there, later
// handlers do not run and nothing of the freed event is touched (the sanitizer build sees it).
TEST(EventTest, AHandlerThatDestroysTheEventEndsTheRaise) {
  auto owner = std::make_optional<Event<>>();
  int later = 0;
  owner->Add([&] { owner.reset(); });
  owner->Add([&] { ++later; });
  owner->Invoke();
  EXPECT_FALSE(owner);
  EXPECT_EQ(later, 0);
}

TEST(EventTest, DestroyedInsideANestedRaiseEndsTheOuterRaiseToo) {
  auto owner = std::make_unique<Event<int>>();
  std::vector<int> calls;
  owner->Add([&](int depth) {
    calls.push_back(depth);
    if (depth == 0)
      owner->Invoke(1);
    else
      owner.reset();
  });
  owner->Add([&](int depth) { calls.push_back(10 + depth); });
  owner->Invoke(0);
  EXPECT_FALSE(owner);
  EXPECT_EQ(calls, (std::vector<int>{0, 1}));
}

TEST(EventTest, ACopyTakesTheHandlers) {
  Event<> event;
  int calls = 0;
  event.Add([&] { ++calls; });
  Event<> copy = event;
  copy.Invoke();
  event.Invoke();
  EXPECT_EQ(calls, 2);
}

}  // namespace
