#pragma once
// Frame routines: C++20 coroutines run by the frame loop. A routine suspends with
// `co_await` on a wait and is resumed by its scheduler; stopping it destroys its frame.
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

#include "stage/routine/Wait.h"

namespace Stage {

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    // A routine runs only when started, up to its first wait.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    auto await_transform(WaitForSeconds w) {
      return Suspend(WaitState{.kind = WaitState::Kind::Seconds, .seconds = w.seconds});
    }
    auto await_transform(WaitForSecondsRealtime w) {
      return Suspend(WaitState{.kind = WaitState::Kind::RealSeconds, .seconds = w.seconds});
    }
    auto await_transform(NextFrame) { return Suspend(WaitState{.kind = WaitState::Kind::NextFrame}); }
    auto await_transform(EndOfFrame) { return Suspend(WaitState{.kind = WaitState::Kind::EndOfFrame}); }
    auto await_transform(FixedStep) { return Suspend(WaitState{.kind = WaitState::Kind::FixedStep}); }
    auto await_transform(WaitUntil w) {
      return Suspend(WaitState{.kind = WaitState::Kind::Until, .until = std::move(w.predicate)});
    }
    auto await_transform(WaitWhile w) {
      return Suspend(WaitState{.kind = WaitState::Kind::Until, .until = [p = std::move(w.predicate)] { return !p(); }});
    }
    // Load requests and the like, held by shared pointer (kept alive while waited on) or by reference.
    template <DoneQuery T>
    auto await_transform(std::shared_ptr<T> target) {
      return Suspend(
          WaitState{.kind = WaitState::Kind::Until, .until = [t = std::move(target)] { return !t || IsDone(*t); }});
    }
    template <DoneQuery T>
    auto await_transform(T& target) {
      return Suspend(WaitState{.kind = WaitState::Kind::Until, .until = [t = &target] { return IsDone(*t); }});
    }

   private:
    struct Suspend {
      explicit Suspend(WaitState s) : state(std::move(s)) {}
      WaitState state;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> h) noexcept { h.promise().wait = std::move(state); }
      void await_resume() const noexcept {}
    };
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }
  [[nodiscard]] bool done() const { return !handle_ || handle_.done(); }
  // Gives the frame to a scheduler.
  [[nodiscard]] std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace Stage
