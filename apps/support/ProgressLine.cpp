/*
 * Keeps one terminal line current by returning to its start, writing over it and erasing the rest.
 * The text and percentage last shown are remembered to skip needless redraws, and Finish clears
 * both the line and that memory.
 */
#include "apps/support/ProgressLine.h"

#include <unistd.h>

#include <iostream>

namespace Tools {

ProgressLine ProgressLine::OnStandardError() { return ProgressLine(std::cerr, ::isatty(STDERR_FILENO) == 1); }

void ProgressLine::Show(std::string_view what, std::size_t done, std::size_t total, std::string_view units) {
  if (!terminal_) return;
  // A total of 0 counts as 100%, which also avoids dividing by zero.
  const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
  // The last unit is drawn even at an unchanged percentage, so the line ends on the full count.
  if (percent == lastPercent_ && what == lastWhat_ && done != total) return;
  lastPercent_ = percent;
  lastWhat_ = std::string(what);
  Draw(std::string(what) + ": " + std::to_string(percent) + "% (" + std::to_string(done) + "/" + std::to_string(total) +
       " " + std::string(units) + ")");
}

void ProgressLine::Show(std::string_view what) {
  if (!terminal_) return;
  lastWhat_ = std::string(what);
  // No real percentage is -1, so the next counted call draws even under the same text.
  lastPercent_ = -1;
  Draw(std::string(what) + " ...");
}

void ProgressLine::Draw(const std::string& text) {
  // Carriage return, the text, then erase what a longer earlier line left to its right.
  out_ << '\r' << text << "\x1b[K" << std::flush;
  drawn_ = true;
}

void ProgressLine::Finish() {
  if (!drawn_) return;
  out_ << "\r\x1b[K" << std::flush;
  drawn_ = false;
  lastPercent_ = -1;
  lastWhat_.clear();
}

}  // namespace Tools
