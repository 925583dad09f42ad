#pragma once
// One piece of worker work shared between the worker and the main thread: run once, by a
// worker or inline when the main thread cannot wait; its progress and end read from both.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace Stage {

class WorkerTask {
 public:
  using Work = std::function<void(std::atomic<float>& progress)>;
  explicit WorkerTask(Work work) : work_(std::move(work)) {}

  // Runs the work unless it already ran or is running elsewhere.
  void Run() {
    int expected = kQueued;
    if (!state_.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel)) return;
    work_(progress_);
    {
      std::lock_guard lock(mutex_);
      state_.store(kFinished, std::memory_order_release);
    }
    ended_.notify_all();
  }
  // Main thread: finishes the work now, inline or by waiting for the worker running it.
  void Complete() {
    Run();
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return finished(); });
  }
  [[nodiscard]] bool finished() const { return state_.load(std::memory_order_acquire) == kFinished; }
  [[nodiscard]] float progress() const { return progress_.load(std::memory_order_relaxed); }

 private:
  static constexpr int kQueued = 0, kRunning = 1, kFinished = 2;
  Work work_;
  std::atomic<int> state_{kQueued};
  std::atomic<float> progress_{0};
  std::mutex mutex_;
  std::condition_variable ended_;
};

}  // namespace Stage
