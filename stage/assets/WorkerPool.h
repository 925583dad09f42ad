#pragma once
// A fixed set of worker threads taking jobs from one queue. Jobs must not touch engine
// objects; they hand results back to the main thread through their own state.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Stage {

class WorkerPool {
 public:
  // At least one thread.
  explicit WorkerPool(int threads);
  // Stops taking jobs, lets running ones finish and joins; queued jobs are dropped.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Post(std::function<void()> job);
  [[nodiscard]] int threadCount() const { return static_cast<int>(threads_.size()); }

 private:
  void Run(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::jthread> threads_;
};

}  // namespace Stage
