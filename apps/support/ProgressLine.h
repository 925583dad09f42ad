#pragma once
// A line of progress on standard error while a tool works ("exporting: 41% (123000/300000
// tiles)"), redrawn in place, and only when standard error is a terminal: logs and pipes get
// nothing.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace Tools {

class ProgressLine {
 public:
  // Draws on `out` when `terminal`; otherwise every call does nothing.
  ProgressLine(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
  // On standard error, when it is a terminal.
  [[nodiscard]] static ProgressLine OnStandardError();
  ~ProgressLine() { Finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ProgressLine(ProgressLine&&) = default;

  // `what`: done of total units; redrawn when the whole percentage changes.
  void Show(std::string_view what, std::size_t done, std::size_t total, std::string_view units);
  // A step without a count ("building the scene"), redrawn at once.
  void Show(std::string_view what);
  // Clears the line so that what follows starts on a clean one.
  void Finish();

 private:
  void Draw(const std::string& text);
  std::ostream& out_;
  bool terminal_;
  bool drawn_ = false;
  std::string lastWhat_;
  int lastPercent_ = -1;
};

}  // namespace Tools
