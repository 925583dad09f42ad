/*
 * Checks Format and DateTime by their results. One table pins the text that a single value and
 * specifier must give. What depends on several arguments, on a stream operator or ends in
 * FormatError has its own test, and the current time is only held to bounds.
 */
#include "util/format/Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace Framework::Utility {
namespace {

struct Case {
  const char* format;
  FormatArg arg;
  const char* expected;
};

TEST(Format, ValuesWithTheirFormats) {
  // A Thursday with single-digit month, day, hour, minute and second, so padded and unpadded
  // specifiers differ: MM gives 03 and M gives 3. The 45 milliseconds print as 045 with fff but as
  // 0 with f, which keeps tenths only.
  const DateTime when{2024, 3, 7, 9, 5, 2, 45};
  const std::vector<Case> cases{
      {"{0}", 42, "42"},
      {"{0}", -7, "-7"},
      {"{0}", "text", "text"},
      {"{0}", true, "True"},
      {"{0}", 'c', "c"},
      {"{0:x2}", std::uint8_t{0x0a}, "0a"},
      {"{0:x2}", std::uint8_t{0xff}, "ff"},
      {"{0:X4}", 255, "00FF"},
      {"{0:x}", -1, "ffffffff"},
      {"{0:x}", std::int64_t{-1}, "ffffffffffffffff"},
      {"{0:D3}", 7, "007"},
      {"{0:D3}", -7, "-007"},
      {"{0:f2}", 3.14159, "3.14"},
      {"{0:f2}", 2.5f, "2.50"},
      {"{0:F0}", 2.5, "2"},  // the exact binary value, ties to even
      {"{0:f2}", 5, "5.00"},
      {"{0:f2}", 1048576.0f / 1048576.0f, "1.00"},
      {"{0:f2}", -0.004, "-0.00"},
      {"{0:N2}", 1234567.891, "1,234,567.89"},
      {"{0:N0}", -1234567, "-1,234,567"},
      {"{0:P1}", 0.256, "25.6 %"},
      {"{0:E2}", 12345.0, "1.23E+004"},
      {"{0}", 0.1, "0.1"},
      {"{0}", 0.1f, "0.1"},
      {"{0}", 1.5e15, "1.5E+15"},
      {"{0}", 123456789012345.0, "123456789012345"},
      {"{0}", 1e7f, "1E+07"},
      {"{0}", 0.00001, "1E-05"},
      {"{0}", 0.0001, "0.0001"},
      {"{0}", 100.0, "100"},
      {"{0}", std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {"{0}", -std::numeric_limits<double>::infinity(), "-Infinity"},
      {"{0}", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {"{0}", std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
      {"{0:yyyy/MM/dd HH:mm:ss:fff}", when, "2024/03/07 09:05:02:045"},
      {"{0:yy-M-d H:m:s.f}", when, "24-3-7 9:5:2.0"},
      {"{0:ddd dddd MMM MMMM}", when, "Thu Thursday Mar March"},
      {"{0:hh:mm tt}", DateTime{2024, 3, 7, 15, 30, 0, 0}, "03:30 PM"},
      {"{0:HH 'h' mm\\m}", when, "09 h 05m"},
      {"{0:ss.FFF}", DateTime{2024, 1, 1, 0, 0, 1, 500}, "01.5"},
      {"{0:ss.FFF}", DateTime{2024, 1, 1, 0, 0, 1, 0}, "01"},
      {"{0:s}", when, "2024-03-07T09:05:02"},
      {"{0}", when, "03/07/2024 09:05:02"},
      {"{0,5}", 42, "   42"},
      {"{0,-5}|", 42, "42   |"},
      {"{0,2}", "long", "long"},
      {"{{{0}}}", 1, "{1}"},
      {"a}}b{{c", 0, "a}b{c"},
      {"{0:whatever}", "strings ignore formats", "strings ignore formats"},
  };
  for (const auto& c : cases) {
    // The span of one makes the row's argument the whole list, so 0 is the only valid index. The
    // format is printed on failure to tell which row broke.
    EXPECT_EQ(Format(c.format, std::span<const FormatArg>(&c.arg, 1)), c.expected) << c.format;
  }
}

TEST(Format, SeveralArgumentsInAnyOrderAndRepeated) {
  EXPECT_EQ(Format("{1}_{0}_{1}", "layer", 3), "3_layer_3");
  EXPECT_EQ(Format("{0}:[{1}]{2}{3}", "t", 17, " ||...", "hello"), "t:[17] ||...hello");
  EXPECT_EQ(Format("no items"), "no items");
  // An array or a span supplies its elements as the arguments instead of counting as argument 0.
  const FormatArg list[] = {"a", 2};
  EXPECT_EQ(Format("{1}{0}", list), "2a");
  EXPECT_EQ(Format("{1}{0}", std::span<const FormatArg>(list)), "2a");
}

// Offers nothing but a stream operator, so its text can come only from there.
struct Cell {
  int x, y;
  friend std::ostream& operator<<(std::ostream& o, const Cell& c) { return o << '(' << c.x << ", " << c.y << ')'; }
};

TEST(Format, StreamableValuesShowTheirText) { EXPECT_EQ(Format("at {0}", Cell{1, 2}), "at (1, 2)"); }

TEST(Format, MalformedFormatsAreClearErrors) {
  // The argument is a number because a string would ignore its specifier and let {0:q} pass. {1}
  // fails since one argument allows index 0 only.
  for (const char* bad : {"{", "{0", "{a}", "}", "{0:f2", "{1}", "{0,}", "{0:q}", "{0:f2x}"}) {
    EXPECT_THROW((void)Format(bad, 5), FormatError) << bad;
  }
  EXPECT_THROW((void)Format("{0:D}", 1.5), FormatError);  // D takes integers only
  EXPECT_THROW((void)Format("{0:yyyy 'open}", DateTime{}), FormatError);
  // EXPECT_THROW would not show the message, which must state the argument count: two arguments
  // allow indexes 0 and 1, so {2} is out of range.
  try {
    (void)Format("{2}", 1, 2);
    ADD_FAILURE();
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("2 given"), std::string::npos) << e.what();
  }
}

TEST(DateTime, NowIsALocalCalendarTime) {
  const DateTime now = DateTime::Now();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_LT(now.millisecond, 1000);
  // 7 March 2024 is a Thursday, which is 4 when Sunday counts as 0.
  EXPECT_EQ((DateTime{2024, 3, 7}).DayOfWeek(), 4);
}

}  // namespace
}  // namespace Framework::Utility
