// The app's frame hooks while their phase runs: a hook may remove itself or another hook, or
// add hooks (a module made on first use does), and the running one keeps what it holds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "stage/time/App.h"

using namespace Stage;

namespace {

constexpr FramePhase kPhase = FramePhase::EarlyUpdate;

// HookList named by letter that write their runs into one line per frame; `during` lets a hook
// act on the list as it runs.
struct HookList {
  App app;
  std::map<char, App::HookId> ids;
  std::string ran;

  void Add(char name, std::function<void(HookList&)> during = {}) {
    auto held = std::make_shared<std::string>(1, name);  // what it holds, read after it acted
    ids[name] = app.AddHook(kPhase, [this, held, during] {
      if (during) during(*this);
      ran += *held;
    });
  }
  std::string Frame() {
    ran.clear();
    app.Step(0.1);
    return ran;
  }
};

TEST(FrameHooksTest, AHookRemovedWhileItsPhaseRunsRunsNoMore) {
  struct Case {
    const char* name;
    char remover, removed;
    std::string first, next;  // the hooks run in the frame it happens and in the next
  };
  const Case cases[] = {
      {"itself", 'b', 'b', "abc", "ac"},
      {"a later one", 'a', 'c', "ab", "ab"},
      {"an earlier one", 'c', 'a', "abc", "bc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HookList hooks;
    bool done = false;
    for (char name : {'a', 'b', 'c'}) {
      std::function<void(HookList&)> during;
      if (name == c.remover)
        during = [&c, &done](HookList& h) {
          if (!done) h.app.RemoveHook(h.ids.at(c.removed));
          done = true;
        };
      hooks.Add(name, during);
    }
    EXPECT_EQ(hooks.Frame(), c.first);
    EXPECT_EQ(hooks.Frame(), c.next);
  }
}

TEST(FrameHooksTest, HooksAddedWhileAPhaseRunsRunInThatPassAndTheAdderKeepsItsState) {
  HookList hooks;
  struct Adder {
    HookList& hooks;
    bool added = false;
  } adder{hooks};
  hooks.Add('a');
  // Held in place by the hook, as a module's hook holds its module: read after the list grew.
  hooks.app.AddHook(kPhase, [at = &adder] {
    if (!at->added)
      for (int i = 0; i < 64; ++i) at->hooks.Add('n');
    at->added = true;
    at->hooks.ran += 'b';
  });
  hooks.Add('c');
  EXPECT_EQ(hooks.Frame(), "abc" + std::string(64, 'n'));
  EXPECT_EQ(hooks.Frame(), "abc" + std::string(64, 'n'));
}

TEST(FrameHooksTest, ARemovedHookLetsGoOfWhatItHolds) {
  HookList hooks;
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  const auto outside = hooks.app.AddHook(kPhase, [held] {});
  held.reset();
  hooks.app.RemoveHook(outside);
  EXPECT_TRUE(watch.expired()) << "removed between frames: at once";

  held = std::make_shared<int>(0);
  watch = held;
  bool aliveAfterRemoval = false;
  App::HookId self = 0;
  self = hooks.app.AddHook(kPhase, [held, &self, &watch, &aliveAfterRemoval, &hooks] {
    hooks.app.RemoveHook(self);
    aliveAfterRemoval = !watch.expired() && *held == 0;
  });
  held.reset();
  hooks.Frame();
  EXPECT_TRUE(aliveAfterRemoval) << "a hook removing itself is not destroyed mid-call";
  EXPECT_TRUE(watch.expired()) << "but by the end of its phase";
}

}  // namespace
