/*
 * Turns a system clock time into local calendar fields and finds the weekday of a date. Now()
 * passes the current time to FromTimePoint(), which splits off the milliseconds and takes the
 * other fields from a local time cached per thread.
 */
#include "util/format/DateTime.h"

#include <ctime>

namespace Framework::Utility {
namespace {

DateTime FromLocal(const std::tm& local, int millisecond) {
  // std::tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     millisecond};
}

}  // namespace

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // floor rounds down before 1970 too, which keeps the milliseconds in 0..999: -0.25 s becomes
  // second -1 and 750 ms.
  const auto whole = floor<seconds>(time);
  const auto millisecond = static_cast<int>(duration_cast<milliseconds>(time - whole).count());
  const std::time_t t = system_clock::to_time_t(whole);
  // The time zone lookup is the costly part; a thread asks once per second.
  thread_local std::time_t cachedSecond = -1;
  thread_local std::tm cachedLocal{};
  if (t != cachedSecond) {
    localtime_r(&t, &cachedLocal);
    cachedSecond = t;
  }
  return FromLocal(cachedLocal, millisecond);
}

DateTime DateTime::Now() { return FromTimePoint(std::chrono::system_clock::now()); }

int DateTime::DayOfWeek() const {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  return static_cast<int>(weekday(sys_days(date)).c_encoding());
}

}  // namespace Framework::Utility
