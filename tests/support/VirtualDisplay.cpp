/*
 * Starts Xvfb as a child, learns its display number through a pipe and points DISPLAY at it; the
 * destructor ends the child and puts the old DISPLAY back. DISPLAY belongs to the whole process,
 * so programs started meanwhile, such as xdotool, inherit it.
 */
#include "tests/support/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace Testing {
namespace {

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // For "/usr/bin:/bin" the pieces are 0-8 and 9-13; start then becomes 14, past the size of 13,
  // and the loop ends.
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(dirs.substr(start, end - start)) / program, ec)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool VirtualDisplay::Available() { return OnPath("Xvfb"); }

VirtualDisplay::VirtualDisplay(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "no pipe for Xvfb";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The child inherits the write end under the same number, so it can be passed as an argument.
  const std::string fd = std::to_string(fds[1]);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    // Xvfb's chatter stays out of the test's output.
    if (int null = ::open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2), dup2(null, 1);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With our copy closed, an Xvfb that exits early ends the read at once instead of using up the
  // timeout.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    error_ = "cannot start Xvfb";
    return;
  }
  // Xvfb writes the display number once it accepts clients.
  std::string number;
  pollfd waiting{fds[0], POLLIN, 0};
  // Waits up to 20 seconds for each byte; "99" and a newline give display 99.
  while (poll(&waiting, 1, 20000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) {
    error_ = "Xvfb did not report a display";
    return;
  }
  display_ = std::stoi(number);
  if (const char* old = std::getenv("DISPLAY")) previous_ = old, hadPrevious_ = true;
  setenv("DISPLAY", name().c_str(), 1);
}

VirtualDisplay::~VirtualDisplay() {
  // After a failed start there may be a child but no display: it is reaped, and DISPLAY, never
  // changed, is left alone.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (display_ >= 0) {
    if (hadPrevious_)
      setenv("DISPLAY", previous_.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }
}

// The arguments pass through the shell, so its quoting rules apply. A missing xdotool gives 127.
int RunXdotool(const std::string& arguments) {
  const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace Testing
