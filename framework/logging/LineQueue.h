#pragma once
// The lines queued for the file, as records in one block of memory: a line's text, or a format
// with copies of its items and the call's time and thread, formatted only when written. A
// caller copies a few bytes instead of formatting; the writer formats.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "framework/logging/LineItems.h"

namespace Framework::Debugger {

class LineQueue {
 public:
  void PushText(std::string_view text);
  void PushItems(const LineItems& items);

  // The records' bytes.
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] std::size_t capacity() const { return capacity_; }
  void swap(LineQueue& other) noexcept;
  // Empties the queue and keeps its memory.
  void clear() { size_ = 0; }
  // Writes over the records' bytes.
  void Overwrite();

  // Appends each record's line and a line break. `prefixes` serve the threads by their ids.
  void AppendTextTo(std::string& out, std::span<PrefixCache> prefixes) const;

 private:
  char* Extend(std::size_t bytes);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace Framework::Debugger
