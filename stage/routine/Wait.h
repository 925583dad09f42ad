#pragma once
// What a suspended frame routine waits for, and the awaitables that set it.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>

namespace Stage {

struct WaitState {
  enum class Kind { NextFrame, EndOfFrame, FixedStep, Seconds, RealSeconds, Until };
  Kind kind = Kind::NextFrame;
  double seconds = 0;           // Seconds, RealSeconds: length, turned into a deadline on suspension
  std::function<bool()> until;  // Until: resume once true
};

// Resume after this many seconds of scaled game time. Reusable: each await starts anew.
struct WaitForSeconds {
  double seconds = 0;
};
// Resume after this many seconds of unscaled time.
struct WaitForSecondsRealtime {
  double seconds = 0;
};
// Resume in the next frame, after the behaviours' updates.
struct NextFrame {};
// Resume at the end of this frame, after late updates.
struct EndOfFrame {};
// Resume at the next fixed step.
struct FixedStep {};
// Resume once the predicate holds (checked once per frame).
struct WaitUntil {
  std::function<bool()> predicate;
};
// Resume once the predicate stops holding.
struct WaitWhile {
  std::function<bool()> predicate;
};

// Anything that reports completion: load requests, web requests, operations.
template <class T>
concept DoneQuery = requires(const T& t) {
  { t.isDone() } -> std::convertible_to<bool>;
}
|| requires(const T& t) {
  { t.isDone } -> std::convertible_to<bool>;
};

template <DoneQuery T>
bool IsDone(const T& t) {
  if constexpr (requires { t.isDone(); })
    return t.isDone();
  else
    return t.isDone;
}

}  // namespace Stage
