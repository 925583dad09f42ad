#pragma once
// How a service substitute answers: each operation takes the next outcome of its own script
// (succeed, fail or cancel, after so many frames), or its standing outcome once the script is
// used up. Answers wait on a frame schedule that the service advances once a frame.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Stage::Services {

enum class Result { Succeed, Fail, Cancel };

struct Outcome {
  Result result = Result::Succeed;
  // Frames between the call and its answer; 0 answers in the next advance of the schedule.
  int afterFrames = 1;
  // The error text of a failure; empty gives the service's own text.
  std::string error;
};

// "succeed", "fail", "cancel"; none for any other word.
[[nodiscard]] std::optional<Result> ResultNamed(std::string_view word);
[[nodiscard]] std::string_view ResultName(Result result);

class OutcomeScript {
 public:
  // Queued outcomes are taken one per call, in order.
  void Push(std::string_view operation, Outcome outcome);
  // What the operation answers once its queue is empty (Succeed after 1 frame unless set).
  void SetStanding(std::string_view operation, Outcome outcome);
  [[nodiscard]] Outcome Next(std::string_view operation);
  [[nodiscard]] std::size_t queued(std::string_view operation) const;
  void Clear();

 private:
  std::map<std::string, std::deque<Outcome>, std::less<>> queued_;
  std::map<std::string, Outcome, std::less<>> standing_;
};

class FrameSchedule {
 public:
  // Runs `work` on the `frames`-th advance from now (0 and 1 both mean the next one).
  void After(int frames, std::function<void()> work);
  // One frame: runs what is due, in the order it was scheduled. Work scheduled while it runs
  // waits for a later advance.
  void Advance();
  [[nodiscard]] std::size_t pending() const { return items_.size(); }
  void Clear() { items_.clear(); }

 private:
  struct Item {
    int framesLeft;
    std::function<void()> work;
  };
  std::vector<Item> items_;
};

}  // namespace Stage::Services
