#pragma once
// Composite formatting, the one formatter every part of the game formats with:
//   "{index[,alignment][:format]}", with "{{" and "}}" for literal braces.
// Formats (invariant culture):
//   integers  D[n] X[n] x[n] F[n] N[n] G   e.g. "{0:x2}" -> "0a", "{0:D3}" -> "007"
//   reals     F[n] N[n] E[n] P[n] G        e.g. "{0:f2}" -> "3.14", no format -> shortest text
//   dates     custom patterns              e.g. "{0:yyyy/MM/dd HH:mm:ss:fff}"
//   others    their text; the format is ignored
// A malformed format, or an item without an argument, throws FormatError.
#include <concepts>
#include <cstdint>
#include <ostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "util/format/DateTime.h"

namespace Framework::Utility {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
concept Streamable = requires(std::ostream& out, const T& value) {
  out << value;
};

// One argument of a format call. Holds views: it lives only as long as the call.
class FormatArg {
 public:
  struct Signed {
    std::int64_t value;
    int bits;
  };
  struct Unsigned {
    std::uint64_t value;
    int bits;
  };
  using Value = std::variant<std::string_view, std::string, bool, char, Signed, Unsigned, float, double, DateTime>;

  FormatArg(bool value) : value_(value) {}    // NOLINT: arguments convert implicitly
  FormatArg(char value) : value_(value) {}    // NOLINT
  FormatArg(float value) : value_(value) {}   // NOLINT
  FormatArg(double value) : value_(value) {}  // NOLINT
  FormatArg(const char* value) : value_(std::string_view(value != nullptr ? value : "")) {}  // NOLINT
  FormatArg(std::string_view value) : value_(value) {}                                       // NOLINT
  FormatArg(const std::string& value) : value_(std::string_view(value)) {}                   // NOLINT
  FormatArg(const DateTime& value) : value_(value) {}                                        // NOLINT
  template <std::signed_integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T value)
      : value_(Signed{value, static_cast<int>(sizeof(T) * 8)}) {}  // NOLINT
  template <std::unsigned_integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T value)
      : value_(Unsigned{value, static_cast<int>(sizeof(T) * 8)}) {}  // NOLINT
  template <class T>
  requires(std::is_enum_v<T>) FormatArg(T value)
      : FormatArg(static_cast<std::underlying_type_t<T>>(value)) {}  // NOLINT
  // Anything else that can be written to a stream shows as that text.
  template <class T>
  requires(!std::is_arithmetic_v<T> && !std::is_enum_v<T> && !std::is_convertible_v<const T&, std::string_view> &&
           !std::same_as<T, DateTime> && Streamable<T>) FormatArg(const T& value)
      : value_(ToText(value)) {}  // NOLINT

  [[nodiscard]] const Value& value() const { return value_; }

 private:
  template <class T>
  static std::string ToText(const T& value) {
    std::ostringstream out;
    out << value;
    return std::move(out).str();
  }
  Value value_;
};

// Appends the formatted text to `out`.
void FormatTo(std::string& out, std::string_view format, std::span<const FormatArg> args);

[[nodiscard]] std::string Format(std::string_view format, std::span<const FormatArg> args);

// Lists of ready arguments (arrays, spans) go to the span form, not in as one argument.
template <class T>
concept SingleFormatArg =
    !std::same_as<std::remove_cv_t<std::remove_extent_t<T>>, FormatArg> &&
    !std::same_as<std::decay_t<T>, std::span<const FormatArg>> && !std::same_as<std::decay_t<T>, std::span<FormatArg>>;

template <SingleFormatArg... Args>
[[nodiscard]] std::string Format(std::string_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return Format(format, std::span<const FormatArg>());
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return Format(format, std::span<const FormatArg>(list));
  }
}

// One value with one format, as a format item "{0:spec}" shows it.
void FormatValueTo(std::string& out, const FormatArg& arg, std::string_view spec);
[[nodiscard]] std::string FormatValue(const FormatArg& arg, std::string_view spec = {});

}  // namespace Framework::Utility
