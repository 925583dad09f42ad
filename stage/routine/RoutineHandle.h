#pragma once
// A started frame routine, to stop it or wait for it.
#include <cstdint>
#include <memory>

namespace Stage {

struct RoutineStatus {
  std::uint64_t id = 0;
  bool done = false;
};

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineStatus> status) : status_(std::move(status)) {}
  [[nodiscard]] bool valid() const { return static_cast<bool>(status_); }
  // Ended, stopped, or never started.
  [[nodiscard]] bool isDone() const { return !status_ || status_->done; }
  [[nodiscard]] std::uint64_t id() const { return status_ ? status_->id : 0; }
  explicit operator bool() const { return valid(); }

 private:
  std::shared_ptr<RoutineStatus> status_;
};

}  // namespace Stage
