#pragma once
// A local calendar date and time of day, to the millisecond, as the formatter shows it.
#include <chrono>
#include <compare>

namespace Framework::Utility {

struct DateTime {
  int year = 1;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  // The local time now. Cheap enough to call for every log line.
  [[nodiscard]] static DateTime Now();
  // `time` in the local time zone.
  [[nodiscard]] static DateTime FromTimePoint(std::chrono::system_clock::time_point time);

  // 0 Sunday .. 6 Saturday.
  [[nodiscard]] int DayOfWeek() const;

  auto operator<=>(const DateTime&) const = default;
};

}  // namespace Framework::Utility
