#include "stage/services/Outcome.h"

#include <utility>

namespace Stage::Services {

std::optional<Result> ResultNamed(std::string_view word) {
  if (word == "succeed") return Result::Succeed;
  if (word == "fail") return Result::Fail;
  if (word == "cancel") return Result::Cancel;
  return std::nullopt;
}

std::string_view ResultName(Result result) {
  switch (result) {
    case Result::Succeed: return "succeed";
    case Result::Fail: return "fail";
    case Result::Cancel: return "cancel";
  }
  return "fail";
}

void OutcomeScript::Push(std::string_view operation, Outcome outcome) {
  auto it = queued_.find(operation);
  if (it == queued_.end()) it = queued_.emplace(std::string(operation), std::deque<Outcome>{}).first;
  it->second.push_back(std::move(outcome));
}

void OutcomeScript::SetStanding(std::string_view operation, Outcome outcome) {
  standing_.insert_or_assign(std::string(operation), std::move(outcome));
}

Outcome OutcomeScript::Next(std::string_view operation) {
  if (auto it = queued_.find(operation); it != queued_.end() && !it->second.empty()) {
    Outcome next = std::move(it->second.front());
    it->second.pop_front();
    return next;
  }
  if (auto it = standing_.find(operation); it != standing_.end()) return it->second;
  return {};
}

std::size_t OutcomeScript::queued(std::string_view operation) const {
  const auto it = queued_.find(operation);
  return it == queued_.end() ? 0 : it->second.size();
}

void OutcomeScript::Clear() {
  queued_.clear();
  standing_.clear();
}

void FrameSchedule::After(int frames, std::function<void()> work) {
  items_.push_back({frames < 1 ? 1 : frames, std::move(work)});
}

void FrameSchedule::Advance() {
  // Count down first: work scheduled by a running item joins after this pass.
  std::vector<std::function<void()>> due;
  std::vector<Item> waiting;
  for (auto& item : items_) {
    if (--item.framesLeft <= 0)
      due.push_back(std::move(item.work));
    else
      waiting.push_back(std::move(item));
  }
  items_ = std::move(waiting);
  for (auto& work : due)
    if (work) work();
}

}  // namespace Stage::Services
