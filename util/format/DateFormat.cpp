// Custom date and time patterns of the invariant culture ("yyyy/MM/dd HH:mm:ss:fff").
#include <array>
#include <charconv>

#include "util/format/FormatParts.h"

namespace Framework::Utility::Detail {
namespace {

// Indexed by month - 1. The short form is the first three letters of the same entry, so
// "September" also gives "Sep".
constexpr std::array<std::string_view, 12> kMonths{"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
// Sunday comes first to match DayOfWeek(), which returns 0 for it.
constexpr std::array<std::string_view, 7> kDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};

// Zeros go in front until the text has `width` characters; a longer number is kept whole, so 2024
// at width 3 stays "2024".
void AppendPadded(std::string& out, int value, std::size_t width) {
  std::array<char, 16> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  const auto size = static_cast<std::size_t>(end - buffer.data());
  if (size < width) out.append(width - size, '0');
  out.append(buffer.data(), size);
}

std::size_t RunLength(std::string_view pattern, std::size_t i) {
  std::size_t n = 1;
  while (i + n < pattern.size() && pattern[i + n] == pattern[i]) ++n;
  return n;
}

// Fractions of a second: we know milliseconds, finer digits are zeros.
void AppendFraction(std::string& out, int millisecond, std::size_t digits, bool dropTrailingZeros) {
  if (digits > 7) throw FormatError("date format: more than 7 fraction digits");
  std::string text;
  // Padding to three digits first keeps the place values when the text is cut: 45 ms becomes
  // "045", and two digits of it are "04". Digits are cut, not rounded.
  AppendPadded(text, millisecond, 3);
  text.resize(digits < 3 ? digits : 3);
  if (digits > 3) text.append(digits - 3, '0');
  // With 'F', 120 ms under "FFF" ends up as "12", and 0 ms under "ss.FFF" shows just the seconds.
  if (dropTrailingZeros) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    // A dropped fraction takes the full stop before it along.
    if (text.empty() && !out.empty() && out.back() == '.') out.pop_back();
  }
  out += text;
}

// The standard one-letter forms the game uses, as custom patterns.
std::string_view StandardPattern(char letter) {
  switch (letter) {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    default: throw FormatError("unsupported standard date format \"" + std::string(1, letter) + "\"");
  }
}

}  // namespace

void FormatDate(std::string& out, const DateTime& value, std::string_view spec) {
  // This must come before the one-letter test, which then expands the "G".
  if (spec.empty()) spec = "G";
  // A single character is looked up as a standard form, so "d" is the whole date and not the day
  // alone.
  if (spec.size() == 1) spec = StandardPattern(spec[0]);
  std::size_t i = 0;
  while (i < spec.size()) {
    const char c = spec[i];
    const std::size_t n = RunLength(spec, i);
    switch (c) {
      case 'y':
        // 2005 gives "5" for "y", "05" for "yy" and "02005" for "yyyyy".
        if (n <= 2) {
          AppendPadded(out, value.year % 100, n);
        } else {
          AppendPadded(out, value.year, n);
        }
        break;
      case 'M':
        if (n <= 2) {
          AppendPadded(out, value.month, n);
        } else {
          // at() throws std::out_of_range for a month outside 1..12; the cast turns month 0 into a
          // huge index.
          const auto name = kMonths.at(static_cast<std::size_t>(value.month - 1));
          out += n == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'd':
        if (n <= 2) {
          AppendPadded(out, value.day, n);
        } else {
          const auto name = kDays.at(static_cast<std::size_t>(value.DayOfWeek()));
          out += n == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'H': AppendPadded(out, value.hour, n >= 2 ? 2 : 1); break;
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      case 'h': AppendPadded(out, value.hour % 12 == 0 ? 12 : value.hour % 12, n >= 2 ? 2 : 1); break;
      case 'm': AppendPadded(out, value.minute, n >= 2 ? 2 : 1); break;
      case 's': AppendPadded(out, value.second, n >= 2 ? 2 : 1); break;
      case 'f':
      case 'F': AppendFraction(out, value.millisecond, n, c == 'F'); break;
      case 't': out += std::string_view(value.hour < 12 ? "AM" : "PM").substr(0, n >= 2 ? 2 : 1); break;
      case '\'':
      case '"': {
        // Only the same kind of quote closes the text, so the other kind can stand inside it. The
        // index then jumps past the closing quote instead of moving on by the run length.
        const auto close = spec.find(c, i + 1);
        if (close == std::string_view::npos) throw FormatError("date format: quoted text not closed");
        out += spec.substr(i + 1, close - i - 1);
        i = close + 1;
        continue;
      }
      case '\\':
        // The character after the backslash is copied as it is, even if it is a pattern letter, so
        // there has to be one.
        if (i + 1 >= spec.size()) throw FormatError("date format: '\\' at the end");
        out += spec[i + 1];
        i += 2;
        continue;
      case '%':  // "%d" is the custom "d" on its own
        i += 1;
        continue;
      default: out.append(n, c); break;
    }
    i += n;
  }
}

}  // namespace Framework::Utility::Detail
