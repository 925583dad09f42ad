#include "framework/logging/LoggerSlot.h"

#include <array>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

namespace Framework::Debugger {
namespace {

// Borrows open at once on one thread: a logger that logs from inside its call borrows again.
constexpr int kMarks = 8;

}  // namespace

// One thread's marks, on a cache line of its own so that readers never share one.
struct alignas(64) LoggerSlot::Reader {
  std::array<std::atomic<ILogger*>, kMarks> marks{};  // the loggers this thread is handing lines
  int depth = 0;                                      // borrows open on this thread
  bool inUse = false;                                 // under the registry's lock
  // Loggers this thread replaced while it was handing them a line; let go when its last
  // borrow ends. Only this thread touches them.
  std::vector<std::shared_ptr<ILogger>> retired;
};

namespace {

// Every thread's record; a record outlives its thread and serves the next one.
struct Registry {
  std::mutex mutex;
  std::deque<LoggerSlot::Reader> readers;
};

// Never destroyed: threads may still log while the process's statics go away.
Registry& Readers() {
  union Immortal {
    Registry registry;
    Immortal() : registry() {}
    ~Immortal() {}
  };
  static Immortal immortal;
  return immortal.registry;
}

struct ThreadRecord {
  LoggerSlot::Reader* reader = nullptr;
  ThreadRecord() = default;
  ThreadRecord(const ThreadRecord&) = delete;
  ThreadRecord& operator=(const ThreadRecord&) = delete;
  ~ThreadRecord() {
    if (reader == nullptr) return;
    Registry& registry = Readers();
    const std::scoped_lock lock(registry.mutex);
    reader->inUse = false;
    // A later destructor of this thread that logs takes a record of its own, not this one.
    reader = nullptr;
  }
};

thread_local ThreadRecord threadRecord;

LoggerSlot::Reader& ThisThread() {
  if (threadRecord.reader != nullptr) return *threadRecord.reader;
  Registry& registry = Readers();
  const std::scoped_lock lock(registry.mutex);
  LoggerSlot::Reader* free = nullptr;
  for (auto& reader : registry.readers) {
    if (!reader.inUse) {
      free = &reader;
      break;
    }
  }
  if (free == nullptr) free = &registry.readers.emplace_back();
  free->inUse = true;
  threadRecord.reader = free;
  return *free;
}

}  // namespace

LoggerSlot::Borrowed LoggerSlot::Borrow() const {
  Reader& reader = ThisThread();
  const int depth = reader.depth++;
  // Deeper still, a line goes to the logger the innermost mark keeps.
  if (depth >= kMarks) return {reader, reader.marks[kMarks - 1].load(std::memory_order_relaxed)};
  auto& mark = reader.marks[static_cast<std::size_t>(depth)];
  ILogger* logger = current_.load(std::memory_order_relaxed);
  // Marked, then read again: a replacement either sees the mark or is seen here.
  for (;;) {
    mark.store(logger, std::memory_order_seq_cst);
    ILogger* again = current_.load(std::memory_order_seq_cst);
    if (again == logger) break;
    logger = again;
  }
  return {reader, logger};
}

LoggerSlot::Borrowed::~Borrowed() {
  const int depth = --reader_.depth;
  if (depth < kMarks) reader_.marks[static_cast<std::size_t>(depth)].store(nullptr, std::memory_order_release);
  if (depth == 0 && !reader_.retired.empty()) {
    // Taken out first: a logger that logs while it is destroyed borrows afresh.
    const auto retired = std::exchange(reader_.retired, {});
  }
}

std::shared_ptr<ILogger> LoggerSlot::exchange(std::shared_ptr<ILogger> next, std::memory_order /*order*/) {
  std::shared_ptr<ILogger> old;
  {
    const std::scoped_lock lock(mutex_);
    old = std::exchange(owner_, std::move(next));
    current_.store(owner_.get(), std::memory_order_seq_cst);
  }
  if (old == nullptr) return old;
  Reader* self = threadRecord.reader;
  Registry& registry = Readers();
  const std::scoped_lock lock(registry.mutex);
  for (const auto& reader : registry.readers) {
    for (const auto& mark : reader.marks) {
      if (&reader == self) {
        // This thread is inside a call of the old logger: it lives until that call ends.
        if (mark.load(std::memory_order_relaxed) == old.get()) {
          self->retired.push_back(old);
          break;
        }
        continue;
      }
      while (mark.load(std::memory_order_seq_cst) == old.get()) std::this_thread::yield();
    }
  }
  return old;
}

void LoggerSlot::store(std::shared_ptr<ILogger> next, std::memory_order order) { exchange(std::move(next), order); }

std::shared_ptr<ILogger> LoggerSlot::load(std::memory_order /*order*/) const {
  const std::scoped_lock lock(mutex_);
  return owner_;
}

}  // namespace Framework::Debugger
