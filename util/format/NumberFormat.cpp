// Standard numeric formats of the invariant culture.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "util/format/FormatParts.h"

namespace Framework::Utility::Detail {
namespace {

// An empty spec leaves these defaults, which mean the general format.
struct NumberSpec {
  char letter = 'G';
  int precision = -1;  // -1: the format's default
};

[[noreturn]] void Unsupported(std::string_view spec) {
  throw FormatError("unsupported number format \"" + std::string(spec) + "\"");
}

// The text after the letter must be one whole number of at most 99: "F2" gives 'F' and 2, "F"
// keeps -1, and "F2x" throws. Letters outside the list throw too, whatever the type of the value.
NumberSpec ParseSpec(std::string_view spec) {
  NumberSpec parsed;
  if (spec.empty()) return parsed;
  parsed.letter = spec[0];
  if (spec.size() > 1) {
    int precision = 0;
    const auto* end = spec.data() + spec.size();
    const auto [ptr, error] = std::from_chars(spec.data() + 1, end, precision);
    if (error != std::errc() || ptr != end || precision > 99) Unsupported(spec);
    parsed.precision = precision;
  }
  if (std::string_view("DdXxFfNnGgEePp").find(parsed.letter) == std::string_view::npos) Unsupported(spec);
  return parsed;
}

// A comma goes before a digit when the count of digits left, itself included, is a multiple of
// three: "1234567" gets one with 6 left and one with 3 left, giving "1,234,567". The test i > 0
// keeps "123" from starting with a comma.
void AppendGrouped(std::string& out, std::string_view integerDigits) {
  const std::size_t n = integerDigits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += integerDigits[i];
  }
}

// Fixed text "-123.45" -> "-123.45" with the integer part grouped by thousands.
void AppendGroupedFixed(std::string& out, std::string_view fixed) {
  // The sign has to go first: counted as a digit, it would turn "-123" into "-,123".
  if (!fixed.empty() && fixed[0] == '-') {
    out += '-';
    fixed.remove_prefix(1);
  }
  // With precision 0 there is no point, and npos then makes substr take the whole text.
  const auto point = fixed.find('.');
  AppendGrouped(out, fixed.substr(0, point));
  if (point != std::string_view::npos) out += fixed.substr(point);
}

// to_chars ignores the locale, so the decimal point is '.' on every machine.
std::string Fixed(double value, int precision) {
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, precision);
  return {buffer.data(), result.ptr};
}

// True means the text is written and the caller is done. Such values must not reach the digit
// code, because to_chars writes them as words and not as digits.
bool AppendNonFinite(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
  } else {
    return false;
  }
  return true;
}

// Significant digits and the decimal exponent of the first one: 1234.5 -> "12345", 3.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// With `significant` above 0 the value is rounded to that many digits; otherwise to_chars picks
// the shortest text that reads back the same. A float is cast back for this, or 0.1f would show
// the digits of its double value, 0.10000000149011612. From "1.2345e+03" come the digits "12345"
// and the exponent 3.
Decimal ToDecimal(double value, bool isFloat, int significant) {
  std::array<char, 64> buffer{};
  char* const first = buffer.data();
  char* const last = buffer.data() + buffer.size();
  std::to_chars_result result{};
  if (significant > 0) {
    result = std::to_chars(first, last, value, std::chars_format::scientific, significant - 1);
  } else if (isFloat) {
    result = std::to_chars(first, last, static_cast<float>(value), std::chars_format::scientific);
  } else {
    result = std::to_chars(first, last, value, std::chars_format::scientific);
  }
  std::string_view text(first, static_cast<std::size_t>(result.ptr - first));
  Decimal decimal;
  if (text.front() == '-') {
    decimal.negative = true;
    text.remove_prefix(1);
  }
  const auto e = text.find('e');
  for (const char c : text.substr(0, e)) {
    if (c != '.') decimal.digits += c;
  }
  const auto exponentText = text.substr(e + 1);
  // from_chars accepts a leading '-' but not a '+', so the plus is skipped.
  std::from_chars(exponentText.data() + (exponentText[0] == '+' ? 1 : 0), exponentText.data() + exponentText.size(),
                  decimal.exponent);
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

// `minDigits` only pads: with 2, exponent 5 gives "E+05" and 100 stays "E+100".
void AppendExponent(std::string& out, int exponent, char letter, int minDigits) {
  out += letter;
  out += exponent < 0 ? '-' : '+';
  const std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
  out += digits;
}

// General format: the shortest text that reads back as the same value (or `precision`
// significant digits), in scientific notation only for very large or very small values.
void AppendGeneral(std::string& out, double value, bool isFloat, int precision, char letter) {
  if (value == 0.0) {
    // -0.0 compares equal to 0.0, so signbit is what tells them apart.
    out += std::signbit(value) ? "-0" : "0";
    return;
  }
  const Decimal d = ToDecimal(value, isFloat, precision);
  // Exponents from -4 to limit - 1 are written plainly. The double 1e15 gives "1E+15" and 123456
  // at precision 3 gives "1.23E+05"; 0.0001 stays plain, while 0.00001 becomes "1E-05".
  const int limit = precision > 0 ? precision : (isFloat ? 7 : 15);
  if (d.negative) out += '-';
  if (d.exponent >= limit || d.exponent < -4) {
    out += d.digits[0];
    if (d.digits.size() > 1) {
      out += '.';
      out.append(d.digits, 1);
    }
    AppendExponent(out, d.exponent, letter == 'g' ? 'e' : 'E', 2);
    return;
  }
  // 0.00123 has the digits "123" and exponent -3, so two zeros follow the point.
  if (d.exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += d.digits;
    return;
  }
  // Exponent 3 means four integer digits. 1200 arrives as "12", its trailing zeros dropped by
  // ToDecimal(), and gets two back; "12345" is split into "1234.5".
  const auto integerDigits = static_cast<std::size_t>(d.exponent) + 1;
  if (d.digits.size() <= integerDigits) {
    out += d.digits;
    out.append(integerDigits - d.digits.size(), '0');
  } else {
    out.append(d.digits, 0, integerDigits);
    out += '.';
    out.append(d.digits, integerDigits);
  }
}

void AppendScientific(std::string& out, double value, int precision, char letter) {
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, precision);
  std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const auto e = text.find('e');
  out += text.substr(0, e);
  int exponent = 0;
  const auto exponentText = text.substr(e + 1);
  std::from_chars(exponentText.data() + (exponentText[0] == '+' ? 1 : 0), exponentText.data() + exponentText.size(),
                  exponent);
  // to_chars writes at least two exponent digits but this format needs at least three, so the
  // exponent is written anew: 1234.5 at precision 2 gives "1.23E+003".
  AppendExponent(out, exponent, letter == 'e' ? 'e' : 'E', 3);
}

// The size is cast to int so that the default precision -1 compares as smaller and adds nothing; 7
// at precision 3 gives "007".
void AppendMinDigits(std::string& out, std::string_view digits, int precision) {
  if (precision > static_cast<int>(digits.size())) out.append(static_cast<std::size_t>(precision) - digits.size(), '0');
  out += digits;
}

// Digits in a buffer on the stack: integers are the most common values by far.
struct Digits {
  // Room for the 20 decimal digits of the largest 64-bit value; hexadecimal needs 16.
  std::array<char, 24> buffer{};
  std::size_t size = 0;
  Digits(std::uint64_t value, int base) {
    // Decimal has its own conversion, several times faster than the one for any base.
    const auto end = base == 10 ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr
                                : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, base).ptr;
    size = static_cast<std::size_t>(end - buffer.data());
  }
  // The view points into this object and must not outlive it.
  [[nodiscard]] std::string_view view() const { return {buffer.data(), size}; }
};

void AppendHex(std::string& out, std::uint64_t value, bool upper, int precision) {
  Digits hex(value, 16);
  if (upper) {
    for (std::size_t i = 0; i < hex.size; ++i) {
      if (hex.buffer[i] >= 'a' && hex.buffer[i] <= 'f') hex.buffer[i] = static_cast<char>(hex.buffer[i] - 'a' + 'A');
    }
  }
  AppendMinDigits(out, hex.view(), precision);
}

// Integers: magnitude as decimal digits, sign apart.
void AppendInteger(std::string& out, bool negative, std::uint64_t magnitude, std::uint64_t twosComplement,
                   std::string_view spec) {
  if (spec.empty()) {
    if (negative) out += '-';
    out += Digits(magnitude, 10).view();
    return;
  }
  const NumberSpec parsed = ParseSpec(spec);
  switch (parsed.letter) {
    case 'D':
    case 'd':
      if (negative) out += '-';
      AppendMinDigits(out, Digits(magnitude, 10).view(), parsed.precision);
      return;
    case 'X':
    // Hexadecimal shows the bits and no sign: an 8-bit -1 under "X" is "FF".
    case 'x': AppendHex(out, twosComplement, parsed.letter == 'X', parsed.precision); return;
    case 'F':
    case 'f':
    case 'N':
    case 'n': {
      // An integer has no fraction, so the decimals are plain zeros: 1234567 under "N" gives
      // "1,234,567.00".
      const int precision = parsed.precision < 0 ? 2 : parsed.precision;
      if (negative) out += '-';
      if (parsed.letter == 'N' || parsed.letter == 'n') {
        AppendGrouped(out, Digits(magnitude, 10).view());
      } else {
        out += Digits(magnitude, 10).view();
      }
      if (precision > 0) {
        out += '.';
        out.append(static_cast<std::size_t>(precision), '0');
      }
      return;
    }
    case 'G':
    case 'g': {
      const Digits digits(magnitude, 10);
      // 1234 under "G2" has too many digits for this branch, leaves the switch and comes out of
      // FormatReal() as "1.2E+03".
      if (parsed.precision <= 0 || parsed.precision >= static_cast<int>(digits.size)) {
        if (negative) out += '-';
        out += digits.view();
        return;
      }
      break;
    }
    default: break;
  }
  // E, P and G with fewer digits than the value has go through the real formats.
  const double real = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
  FormatReal(out, real, false, spec);
}

}  // namespace

void FormatSigned(std::string& out, FormatArg::Signed value, std::string_view spec) {
  const bool negative = value.value < 0;
  // Adding 1 before negating avoids overflow for the lowest 64-bit value, which has no positive
  // counterpart; -5 goes through 4 to 5.
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-(value.value + 1)) + 1 : static_cast<std::uint64_t>(value.value);
  std::uint64_t bits = static_cast<std::uint64_t>(value.value);
  // Cuts off the copies of the sign bit that widening to 64 bits made, so an 8-bit -1 becomes
  // 0xFF. A shift by 64 would be undefined, hence the test.
  if (value.bits < 64) bits &= (std::uint64_t{1} << value.bits) - 1;
  AppendInteger(out, negative, magnitude, bits, spec);
}

void FormatUnsigned(std::string& out, FormatArg::Unsigned value, std::string_view spec) {
  AppendInteger(out, false, value.value, value.value, spec);
}

void FormatReal(std::string& out, double value, bool isFloat, std::string_view spec) {
  // Parsed before the check for NaN and infinity, so a malformed spec throws for those values too.
  const NumberSpec parsed = ParseSpec(spec);
  if (AppendNonFinite(out, value)) return;
  switch (parsed.letter) {
    case 'F':
    case 'f': out += Fixed(value, parsed.precision < 0 ? 2 : parsed.precision); return;
    case 'N':
    case 'n': AppendGroupedFixed(out, Fixed(value, parsed.precision < 0 ? 2 : parsed.precision)); return;
    case 'E':
    case 'e': AppendScientific(out, value, parsed.precision < 0 ? 6 : parsed.precision, parsed.letter); return;
    case 'P':
    case 'p':
      // The value is scaled before rounding and grouping: 12.5 gives "1,250.00 %".
      AppendGroupedFixed(out, Fixed(value * 100.0, parsed.precision < 0 ? 2 : parsed.precision));
      out += " %";
      return;
    case 'G':
    case 'g': AppendGeneral(out, value, isFloat, parsed.precision, parsed.letter); return;
    default: Unsupported(spec);  // D and X take integers only
  }
}

}  // namespace Framework::Utility::Detail
