/*
 * Drives the engine one frame at a time: RunFor, RunFrames and Run only choose frame lengths, and
 * Step advances the clock and runs the phases in fixed order. Modules join a frame through hooks
 * kept per phase, which may be added or removed while that phase runs.
 */
#include "stage/time/App.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "stage/core/Behaviour.h"
#include "stage/core/Destroy.h"
#include "stage/core/FrameLists.h"
#include "stage/core/Invoker.h"
#include "stage/core/SceneObject.h"
#include "stage/routine/RoutineScheduler.h"

namespace Stage {
namespace {
// Per frame at most this many fixed steps run, so a long frame cannot snowball.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

App::App(AppOptions options) : options_(options), startedAt_(std::chrono::steady_clock::now()) {
  time_.targetFrameRate = options.targetFrameRate;
  time_.fixedDeltaTime = options.fixedDeltaTime;
}

App::~App() {
  // Scenes first: their behaviours' OnDestroy may still use the modules.
  scenes_->UnloadAll();
  destroyer_->Flush();
  // Newest first; a module leaves the list before it goes, so none finds a dying one.
  while (!modules_.empty()) {
    auto last = std::move(modules_.back().module);
    modules_.pop_back();
    last.reset();
  }
  scenes_.reset();
}

// The app is the only loop there is.
App& App::Current() { return static_cast<App&>(LoopState::Current()); }

App* App::TryCurrent() { return static_cast<App*>(LoopState::TryCurrent()); }

App::HookId App::AddHook(FramePhase phase, std::function<void()> hook) {
  // Ids count up from 1 across all phases, so 0 never names a hook and removing it does nothing.
  hooks_[static_cast<int>(phase)].push_back({++lastHook_, std::move(hook)});
  return lastHook_;
}

void App::RemoveHook(HookId id) {
  for (int phase = 0; phase < static_cast<int>(FramePhase::Count); ++phase) {
    auto& list = hooks_[phase];
    const auto it = std::find_if(list.begin(), list.end(), [id](const Hook& h) { return h.id == id; });
    if (it == list.end()) continue;
    // Erasing now would shift the entries RunHooks is indexing; a flagged hook is skipped and
    // swept later.
    if (runningHooks_[phase] > 0)
      it->removed = true;
    else
      list.erase(it);
    return;
  }
}

void App::RunHooks(FramePhase phase) {
  const auto index = static_cast<int>(phase);
  auto& list = hooks_[index];
  // A count, not a flag, because a hook may call Step and enter the same phase again; only the
  // outermost pass may sweep. The destructor lowers it even when a hook throws.
  struct Running {
    int& depth;
    explicit Running(int& d) : depth(d) { ++depth; }
    ~Running() { --depth; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  };
  {
    const Running running(runningHooks_[index]);
    // By index: hooks added meanwhile run in this pass too.
    for (std::size_t i = 0; i < list.size(); ++i)
      if (Hook& hook = list[i]; !hook.removed) hook.run();
  }
  if (runningHooks_[index] == 0) std::erase_if(list, [](const Hook& h) { return h.removed; });
}

void App::RunFixedSteps() {
  time_.fixedAccumulator += time_.deltaTime;
  int steps = 0;
  // With frames of 1/30 s and steps of 0.02 s, three frames run 1, 2 and 2 steps, carrying about
  // 0.0133, then 0.0067, then nothing. The tolerance keeps rounding from delaying that last step
  // by a frame.
  while (time_.fixedAccumulator + 1e-9 >= time_.fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
    time_.fixedAccumulator -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    frame_->RunFixedUpdate();
    routines_->ResumeFixed();
    RunHooks(FramePhase::FixedStep);
    time_.inFixedStep = false;
    ++steps;
  }
  // At the cap the backlog is dropped: 0.3 s at 0.02 s a step runs 8 steps and forgets the other
  // 0.14 s.
  if (steps == kMaxFixedStepsPerFrame) time_.fixedAccumulator = 0;
}

void App::Step(double seconds) {
  seconds = std::max(0.0, seconds);
  MakeCurrent();
  ++time_.frameCount;
  time_.unscaledDeltaTime = seconds;
  time_.unscaledTime += seconds;
  // Capped first, then scaled: with a cap of 0.1 and a scale of 0.5, a frame of 1 s advances game
  // time by 0.05 while unscaled time gains the full second.
  time_.deltaTime = std::min(seconds, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
  if (options_.manualClock)
    time_.realtimeSinceStartup += seconds;
  else
    time_.realtimeSinceStartup = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();

  // Scene changes come first, so this frame's hooks and updates meet the new scenes; the destroyer
  // is flushed last, after the Render hooks.
  scenes_->ApplyPending();
  RunHooks(FramePhase::Input);
  RunFixedSteps();
  frame_->RunStarts();
  RunHooks(FramePhase::EarlyUpdate);
  frame_->RunUpdate();
  routines_->ResumeFrame();
  invokes_->Run();
  RunHooks(FramePhase::Tweens);
  frame_->RunLateUpdate();
  routines_->ResumeEndOfFrame();
  RunHooks(FramePhase::Render);
  destroyer_->Flush();
}

double App::FrameInterval() const { return time_.targetFrameRate > 0 ? 1.0 / time_.targetFrameRate : 1.0 / 30.0; }

void App::RunFor(double seconds) {
  const double interval = FrameInterval();
  double remaining = seconds;
  // The tolerance stops a rounding remainder from becoming an extra, almost empty frame.
  while (remaining > 1e-9) {
    const double step = std::min(interval, remaining);
    Step(step);
    remaining -= step;
  }
}

void App::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step(FrameInterval());
}

void App::Run(std::int64_t maxFrames) {
  using Clock = std::chrono::steady_clock;
  // Clears an earlier request, so a Quit() made before Run has no effect.
  quit_ = false;
  auto last = Clock::now();
  for (std::int64_t frame = 0; !quit_ && (maxFrames < 0 || frame < maxFrames); ++frame) {
    const auto now = Clock::now();
    Step(std::chrono::duration<double>(now - last).count());
    last = now;
    if (time_.targetFrameRate > 0) {
      // Counted from the frame's start, so its work uses up part of the wait: at 30 frames per
      // second, 10 ms of work leaves about 23 ms of sleep. A deadline already past does not wait.
      const auto next =
          now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(FrameInterval()));
      std::this_thread::sleep_until(next);
    }
  }
}

void App::SetApplicationPaused(bool paused) {
  // Collected before the first call, since a handler may destroy behaviours or change the scenes
  // being walked. Enabled state is checked only here, so one disabled by an earlier handler is
  // still told.
  std::vector<Ref<Behaviour>> live;
  for (Scene* scene : scenes_->LoadedScenes())
    for (const auto& root : scene->roots()) {
      std::vector<Behaviour*> found;
      root->GetComponentsInChildren(found);
      for (Behaviour* b : found)
        if (b->isActiveAndEnabled()) live.emplace_back(b);
    }
  for (auto& b : live)
    if (b) b->OnApplicationPause(paused);
  applicationPaused.Invoke(paused);
}

}  // namespace Stage
