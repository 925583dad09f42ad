/*
 * Expands composite format strings into text. FormatTo() walks the format once: it copies plain
 * stretches up to the next brace, turns doubled braces into single ones, and parses items into
 * index, width and spec. FormatValueTo() then picks the formatter for the type the argument holds,
 * and padding is added once the value's length is known. Output is appended along the way, so a
 * FormatError can leave `out` partly written.
 */
#include "util/format/Format.h"

#include <charconv>
#include <cstring>

#include "util/format/FormatParts.h"

namespace Framework::Utility {
namespace {

[[noreturn]] void Fail(std::string_view format, std::size_t at, std::string_view what) {
  throw FormatError("format \"" + std::string(format) + "\" at " + std::to_string(at) + ": " + std::string(what));
}

// Leaves `i` just after the last digit. The limit is tested at every digit, which keeps `value`
// far below int overflow; 1000000 itself still passes.
int ParseNumber(std::string_view format, std::size_t& i, std::string_view what) {
  const std::size_t start = i;
  int value = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    value = value * 10 + (format[i] - '0');
    if (value > 1000000) Fail(format, start, std::string(what) + " too large");
    ++i;
  }
  if (i == start) Fail(format, start, std::string("expected ") + std::string(what));
  return value;
}

void SkipBlanks(std::string_view format, std::size_t& i) {
  while (i < format.size() && format[i] == ' ') ++i;
}

}  // namespace

void FormatValueTo(std::string& out, const FormatArg& arg, std::string_view spec) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string_view> || std::is_same_v<T, std::string>) {
          out += v;
        } else if constexpr (std::is_same_v<T, bool>) {
          out += v ? "True" : "False";
        } else if constexpr (std::is_same_v<T, char>) {
          out += v;
        } else if constexpr (std::is_same_v<T, FormatArg::Signed>) {
          Detail::FormatSigned(out, v, spec);
        } else if constexpr (std::is_same_v<T, FormatArg::Unsigned>) {
          Detail::FormatUnsigned(out, v, spec);
        } else if constexpr (std::is_same_v<T, float>) {
          // The flag keeps a float's shortest text: 0.1f shows "0.1", not the longer digits of its
          // double value.
          Detail::FormatReal(out, static_cast<double>(v), true, spec);
        } else if constexpr (std::is_same_v<T, double>) {
          Detail::FormatReal(out, v, false, spec);
        } else {
          Detail::FormatDate(out, v, spec);
        }
      },
      arg.value());
}

std::string FormatValue(const FormatArg& arg, std::string_view spec) {
  std::string out;
  FormatValueTo(out, arg, spec);
  return out;
}

namespace {

// The next brace at or after `from`; memchr scans far faster than a loop over characters.
class BraceFinder {
 public:
  explicit BraceFinder(std::string_view text) : text_(text), open_(Find('{', 0)), close_(Find('}', 0)) {}
  // Positions found earlier are reused until `from` passes them, so `from` must not go back
  // between calls.
  std::size_t Next(std::size_t from) {
    if (open_ < from) open_ = Find('{', from);
    if (close_ < from) close_ = Find('}', from);
    return open_ < close_ ? open_ : close_;
  }

 private:
  std::size_t Find(char brace, std::size_t from) const {
    // The text's size stands for "no brace", so taking the smaller position works even when one or
    // both kinds are missing.
    if (from >= text_.size()) return text_.size();
    const void* at = std::memchr(text_.data() + from, brace, text_.size() - from);
    return at == nullptr ? text_.size() : static_cast<std::size_t>(static_cast<const char*>(at) - text_.data());
  }
  // Declared before the two positions because their initializers call Find(), which reads it.
  std::string_view text_;
  std::size_t open_;
  std::size_t close_;
};

}  // namespace

void FormatTo(std::string& out, std::string_view format, std::span<const FormatArg> args) {
  BraceFinder braces(format);
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      Fail(format, i, "a lone '}' (write \"}}\" for a brace)");
    }
    if (c != '{') {
      // `c` is no brace here, so `end` lies past `i` and the loop moves on.
      const std::size_t end = braces.Next(i);
      out.append(format.substr(i, end - i));
      i = end;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    const std::size_t itemStart = i++;
    // The usual item, "{0}" to "{9}" with nothing more, skips the parsing below.
    if (i + 1 < format.size() && format[i + 1] == '}' && format[i] >= '0' && format[i] <= '9' &&
        static_cast<std::size_t>(format[i] - '0') < args.size()) {
      FormatValueTo(out, args[static_cast<std::size_t>(format[i] - '0')], {});
      i += 2;
      continue;
    }
    // A one-digit index without an argument also gets here, and is reported further down.
    const int index = ParseNumber(format, i, "an argument index");
    SkipBlanks(format, i);
    int width = 0;
    bool leftAlign = false;
    if (i < format.size() && format[i] == ',') {
      ++i;
      SkipBlanks(format, i);
      if (i < format.size() && format[i] == '-') {
        leftAlign = true;
        ++i;
      }
      width = ParseNumber(format, i, "an alignment");
      SkipBlanks(format, i);
    }
    std::string_view spec;
    if (i < format.size() && format[i] == ':') {
      // The spec ends at the first '}', so it cannot contain one, not even doubled.
      const std::size_t close = format.find('}', i + 1);
      if (close == std::string_view::npos) Fail(format, itemStart, "format item not closed");
      spec = format.substr(i + 1, close - i - 1);
      i = close;
    }
    // This also catches stray text after the index or the alignment, as in "{0 x}".
    if (i >= format.size() || format[i] != '}') Fail(format, itemStart, "format item not closed");
    ++i;
    if (static_cast<std::size_t>(index) >= args.size()) {
      Fail(format, itemStart,
           "item {" + std::to_string(index) + "} has no argument (" + std::to_string(args.size()) + " given)");
    }
    // The value is written first and measured afterwards: 42 under "{0,5}" gets three spaces
    // inserted before it, under "{0,-5}" three after it. A value longer than the width is kept
    // whole.
    const std::size_t valueStart = out.size();
    FormatValueTo(out, args[static_cast<std::size_t>(index)], spec);
    const std::size_t length = out.size() - valueStart;
    if (static_cast<std::size_t>(width) > length) {
      const std::size_t pad = static_cast<std::size_t>(width) - length;
      if (leftAlign) {
        out.append(pad, ' ');
      } else {
        out.insert(valueStart, pad, ' ');
      }
    }
  }
}

std::string Format(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  // An estimate that saves reallocations; the string still grows if the values are longer.
  out.reserve(format.size() + 16 * args.size());
  FormatTo(out, format, args);
  return out;
}

}  // namespace Framework::Utility
