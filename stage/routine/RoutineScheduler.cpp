/*
 * Keeps started coroutines in a list and drives them in three kinds of pass: frame, end of frame
 * and fixed step. A pass picks the entries whose wait belongs to it and is over; Resume then runs
 * the coroutine to its next wait, where Arm notes the clock values that Ready later compares.
 * Finish destroys the coroutine but leaves its entry in the list, and Compact drops such entries
 * once no pass is walking it. Since a routine may stop itself while it runs, the running and
 * stopRequested flags put off destroying a frame that is still executing.
 */
#include "stage/routine/RoutineScheduler.h"

#include <algorithm>

#include "stage/clock/TimeState.h"
#include "stage/object/Fault.h"
#include "stage/object/Object.h"

namespace Stage {
namespace {
// Clock sums of frame lengths may land a hair below a deadline they should meet.
constexpr double kDeadlineSlack = 1e-9;

std::string RoutineLabel(const std::string& name) { return name.empty() ? "a routine" : "routine " + name; }

// Excludes rather than lists, so a kind added to WaitState falls into the frame pass unless it is
// named here.
bool WantsFrame(const WaitState& w) {
  return w.kind != WaitState::Kind::EndOfFrame && w.kind != WaitState::Kind::FixedStep;
}
}  // namespace

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e && e->frame) Finish(*e);
}

RoutineHandle RoutineScheduler::Start(Object& owner, Routine routine, std::string name) {
  auto entry = std::make_unique<Entry>();
  entry->frame = routine.Release();
  entry->owner = Ref<Object>(owner);
  entry->status = std::make_shared<RoutineStatus>(RoutineStatus{++lastId_, false});
  entry->name = std::move(name);
  // Stays valid if the routine starts others: a growing vector moves its pointers, not the entries
  // they own.
  Entry& e = *entry;
  entries_.push_back(std::move(entry));
  RoutineHandle handle(e.status);
  Resume(e);
  return handle;
}

void RoutineScheduler::Resume(Entry& e) {
  e.running = true;
  e.frame.resume();
  e.running = false;
  auto& promise = e.frame.promise();
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& ex) {
      if (Object* owner = e.owner.get()) ReportFault(*owner, RoutineLabel(e.name), ex.what());
    } catch (...) {
      if (Object* owner = e.owner.get()) ReportFault(*owner, RoutineLabel(e.name), "unknown exception");
    }
    promise.error = nullptr;
    // A routine that threw takes the same way out as a stopped one and is not armed again.
    e.stopRequested = true;
  }
  if (e.stopRequested || e.frame.done())
    Finish(e);
  else
    Arm(e);
}

void RoutineScheduler::Arm(Entry& e) {
  const WaitState& w = e.frame.promise().wait;
  e.armedFrame = time_.frameCount;
  e.armedFixedTime = time_.fixedTime;
  if (w.kind == WaitState::Kind::Seconds) e.deadline = time_.time + w.seconds;
  if (w.kind == WaitState::Kind::RealSeconds) e.deadline = time_.unscaledTime + w.seconds;
}

bool RoutineScheduler::Ready(const Entry& e) const {
  const WaitState& w = e.frame.promise().wait;
  switch (w.kind) {
    case WaitState::Kind::EndOfFrame: return true;
    case WaitState::Kind::FixedStep: return time_.fixedTime > e.armedFixedTime;
    case WaitState::Kind::NextFrame: return time_.frameCount > e.armedFrame;
    // The frame test keeps even a zero-second wait from resuming in the frame that armed it. Ten
    // steps of 0.1 add up to 0.9999999999999999, which the slack still lets meet a deadline of
    // 1.0.
    case WaitState::Kind::Seconds: return time_.frameCount > e.armedFrame && time_.time + kDeadlineSlack >= e.deadline;
    case WaitState::Kind::RealSeconds:
      return time_.frameCount > e.armedFrame && time_.unscaledTime + kDeadlineSlack >= e.deadline;
    case WaitState::Kind::Until: return time_.frameCount > e.armedFrame && (!w.until || w.until());
  }
  return false;
}

void RoutineScheduler::Finish(Entry& e) {
  if (!e.frame) return;
  e.status->done = true;
  // The entry gives up its handle before the destroy, so a destructor in the routine that calls
  // Stop finds no frame and cannot destroy it twice.
  auto frame = std::exchange(e.frame, {});
  frame.destroy();  // locals of the routine are destroyed here
}

void RoutineScheduler::Stop(std::uint64_t id) {
  for (auto& e : entries_)
    if (e && e->frame && e->status->id == id) {
      // Only a suspended coroutine may be destroyed; Resume finishes a running one when it next
      // suspends.
      if (e->running)
        e->stopRequested = true;
      else
        Finish(*e);
    }
  Compact();
}

void RoutineScheduler::StopNamed(const Object& owner, std::string_view name) {
  for (auto& e : entries_)
    if (e && e->frame && e->owner.get() == &owner && e->name == name) Stop(e->status->id);
}

void RoutineScheduler::StopAll(const Object& owner) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry* e = entries_[i].get();
    if (!e || !e->frame || e->owner.get() != &owner) continue;
    if (e->running)
      e->stopRequested = true;
    else
      Finish(*e);
  }
  Compact();
}

std::size_t RoutineScheduler::runningCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e && e->frame; }));
}

std::optional<double> RoutineScheduler::NextResumeIn() const {
  std::optional<double> next;
  for (const auto& e : entries_) {
    if (!e || !e->frame || !e->owner) continue;
    const WaitState& w = e->frame.promise().wait;
    double in = 0;
    // Armed at time 10 for 2.5 seconds, the deadline is 12.5; at time 11 this gives 1.5, and once
    // overdue 0.
    if (w.kind == WaitState::Kind::Seconds) in = std::max(0.0, e->deadline - time_.time);
    if (w.kind == WaitState::Kind::RealSeconds) in = std::max(0.0, e->deadline - time_.unscaledTime);
    next = next ? std::min(*next, in) : in;
  }
  return next;
}

void RoutineScheduler::Pass(bool (*wants)(const WaitState&)) {
  ++passing_;
  // Routines started during the pass land beyond this count and wait for a later pass.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i].get();
    if (!e || !e->frame || e->running) continue;
    if (!e->owner) {
      Finish(*e);
      continue;
    }
    if (wants(e->frame.promise().wait) && Ready(*e)) Resume(*e);
  }
  --passing_;
  Compact();
}

void RoutineScheduler::ResumeFrame() { Pass(&WantsFrame); }
void RoutineScheduler::ResumeEndOfFrame() {
  Pass([](const WaitState& w) { return w.kind == WaitState::Kind::EndOfFrame; });
}
void RoutineScheduler::ResumeFixed() {
  Pass([](const WaitState& w) { return w.kind == WaitState::Kind::FixedStep; });
}

void RoutineScheduler::Compact() {
  // Erasing now would shift the indexes of a pass in progress; the outermost pass compacts when it
  // ends.
  if (passing_ > 0) return;
  std::erase_if(entries_, [](const auto& e) { return !e->frame && !e->running; });
}

}  // namespace Stage
