/*
 * Reads and changes the clock of whichever app is current, looking it up on each call, so all of
 * these throw std::logic_error when no app exists.
 */
#include "stage/time/Time.h"

#include "stage/time/App.h"

namespace Stage {
namespace {
TimeState& State() { return App::Current().time(); }
}  // namespace

float Time::deltaTime() {
  const TimeState& t = State();
  return static_cast<float>(t.inFixedStep ? t.fixedDeltaTime : t.deltaTime);
}
float Time::unscaledDeltaTime() { return static_cast<float>(State().unscaledDeltaTime); }
double Time::time() { return State().time; }
double Time::unscaledTime() { return State().unscaledTime; }
double Time::realtimeSinceStartup() { return State().realtimeSinceStartup; }
double Time::timeSinceLevelLoad() { return State().time - State().sceneLoadTime; }
std::int64_t Time::frameCount() { return State().frameCount; }
float Time::timeScale() { return static_cast<float>(State().timeScale); }
// A negative scale becomes 0, which halts scaled time while unscaled time goes on.
void Time::setTimeScale(float scale) { State().timeScale = scale < 0 ? 0.0 : static_cast<double>(scale); }
float Time::fixedDeltaTime() { return static_cast<float>(State().fixedDeltaTime); }
void Time::setFixedDeltaTime(float seconds) {
  // Zero and negative steps are ignored: subtracting zero would never use up the accumulator, and
  // each frame would run to the step limit.
  if (seconds > 0) State().fixedDeltaTime = static_cast<double>(seconds);
}
double Time::fixedTime() { return State().fixedTime; }
int Time::targetFrameRate() { return State().targetFrameRate; }
void Time::setTargetFrameRate(int fps) { State().targetFrameRate = fps; }

}  // namespace Stage
