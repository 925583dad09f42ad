#pragma once
// A virtual X display for window tests: Xvfb started on a display number it finds free
// (-displayfd), made this process's DISPLAY while the object lives, then stopped.
#include <sys/types.h>

#include <string>

namespace Testing {

class VirtualDisplay {
 public:
  // A screen of `width × height` pixels at 24 bits.
  explicit VirtualDisplay(int width = 1440, int height = 1440);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Whether the Xvfb program is installed at all (tests skip without it).
  [[nodiscard]] static bool Available();
  [[nodiscard]] bool ok() const { return display_ >= 0; }
  [[nodiscard]] const std::string& error() const { return error_; }
  // ":N"
  [[nodiscard]] std::string name() const { return ":" + std::to_string(display_); }

 private:
  pid_t pid_ = -1;
  int display_ = -1;
  std::string error_;
  std::string previous_;
  bool hadPrevious_ = false;
};

// Runs xdotool with these arguments on the current display; its exit code.
int RunXdotool(const std::string& arguments);

}  // namespace Testing
