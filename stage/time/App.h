#pragma once
// The running engine: scenes, the frame loop and its clock, routines, delayed calls,
// deferred destruction and the platform modules. One app runs at a time; it makes itself
// current while it lives.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "stage/core/Event.h"
#include "stage/core/LoopState.h"
#include "stage/core/SceneManager.h"
#include "stage/time/FramePhase.h"
#include "stage/time/Time.h"

namespace Stage {

struct AppOptions {
  // Manual: the clock moves only by Step/RunFor (tests, simulation). Real: by the wall clock.
  bool manualClock = true;
  // Work handed to other threads or the network in one frame is waited for in the next, so
  // that what frame N sees does not depend on the machine's speed (replays, fixed-clock runs).
  bool waitForDueWork = false;
  int targetFrameRate = 30;
  double fixedDeltaTime = 0.02;
};

// A platform module owned by the app (tweens, assets, input…), made on first use.
class AppModule {
 public:
  virtual ~AppModule() = default;
};

class App : public LoopState {
 public:
  explicit App(AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  [[nodiscard]] static App& Current();
  [[nodiscard]] static App* TryCurrent();

  [[nodiscard]] bool manualClock() const { return options_.manualClock; }
  [[nodiscard]] bool waitsForDueWork() const { return options_.waitForDueWork; }

  template <class M>
  requires std::derived_from<M, AppModule> M& Module() {
    // Looked up often (every graphic asks for the default material): a handful of modules
    // compared by type identity, without hashing type names.
    for (const auto& slot : modules_)
      if (slot.type == &typeid(M)) return static_cast<M&>(*slot.module);
    for (const auto& slot : modules_)  // the same type known through another library
      if (*slot.type == typeid(M)) return static_cast<M&>(*slot.module);
    // Made before it joins the list: modules it makes on the way join first and go last.
    auto module = std::make_unique<M>(*this);
    M& made = *module;
    modules_.push_back({&typeid(M), std::move(module)});
    return made;
  }

  using HookId = std::uint64_t;
  HookId AddHook(FramePhase phase, std::function<void()> hook);
  void RemoveHook(HookId id);

  // One frame of `seconds` (the manual clock; the real clock also uses it).
  void Step(double seconds);
  // Frames of 1 / target frame rate, the last one shorter, until `seconds` have passed.
  void RunFor(double seconds);
  void RunFrames(int frames);
  // The real-clock loop: runs until Quit() or `maxFrames` frames (negative: no limit).
  void Run(std::int64_t maxFrames = -1);
  void Quit() { quit_ = true; }
  [[nodiscard]] bool quitRequested() const { return quit_; }

  // Tells every live behaviour that the application was paused or resumed.
  void SetApplicationPaused(bool paused);
  Event<bool> applicationPaused;

 private:
  [[nodiscard]] double FrameInterval() const;
  void RunHooks(FramePhase phase);
  void RunFixedSteps();

  AppOptions options_;
  std::chrono::steady_clock::time_point startedAt_;
  struct ModuleSlot {
    const std::type_info* type;
    std::unique_ptr<AppModule> module;
  };
  std::vector<ModuleSlot> modules_;  // in the order they were made; torn down in reverse
  struct Hook {
    HookId id;
    std::function<void()> run;
    bool removed = false;
  };
  // A deque: a hook that adds hooks (a module made on first use) leaves the running one where
  // it is. A hook removed while its phase runs goes when the phase is over, so that a hook
  // removing itself is not destroyed mid-call.
  std::deque<Hook> hooks_[static_cast<int>(FramePhase::Count)];
  int runningHooks_[static_cast<int>(FramePhase::Count)] = {};
  HookId lastHook_ = 0;
  bool quit_ = false;
};

// Shorthands for the current app.
[[nodiscard]] inline SceneManager& Scenes() { return App::Current().scenes(); }

}  // namespace Stage
