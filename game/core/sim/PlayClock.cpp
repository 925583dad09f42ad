#include "game/core/sim/PlayClock.h"

#include <algorithm>
#include <optional>

#include "stage/core/Invoker.h"
#include "stage/routine/RoutineScheduler.h"
#include "stage/tween/TweenEngine.h"
#include "stage/tween/Tweens.h"

namespace Game::Korrow::Sim {
namespace {

std::optional<double> NextEventIn(Stage::App& app) {
  std::optional<double> next = app.routines().NextResumeIn();
  auto merge = [&next](std::optional<double> in) {
    if (in) next = next ? std::min(*next, *in) : *in;
  };
  merge(app.invokes().NextCallIn());
  merge(Stage::Tweens::Engine().NextEventIn());
  return next;
}

}  // namespace

bool RunToRest(Stage::App& app, Stepping stepping, double maxSeconds) {
  const double until = app.time().time + maxSeconds;
  int instantSteps = 0;
  while (app.time().time < until) {
    const std::optional<double> next = NextEventIn(app);
    if (!next) return true;
    if (stepping == Stepping::FrameByFrame) {
      app.Step(kSimFrame);
      continue;
    }
    // A frame wait, or a tween learning its length, needs a frame of any length; a row of
    // them (a routine that waits for a condition) gets real frames so that time moves on.
    double step = std::min(*next, app.time().maximumDeltaTime);
    if (step <= 0 && ++instantSteps > 8) step = kSimFrame;
    if (step > 0) instantSteps = 0;
    app.Step(step);
  }
  return false;
}

}  // namespace Game::Korrow::Sim
