#include "framework/logging/LineQueue.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Framework::Debugger {
namespace {

// A record: its kind, then for a text its length and bytes; for items the prefix flag, the
// time, the thread, the format's length, the number of items, the format's bytes and each
// item as its kind and value (a text as its length and bytes).
enum class Record : char { Text, Items };
enum class Item : char { Text, Bool, Char, Signed, Unsigned, Float, Double, Date };

using Length = std::uint32_t;
using Time = std::chrono::system_clock::time_point;

template <class T>
char* Put(char* at, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(at, &value, sizeof(T));
  return at + sizeof(T);
}

char* PutText(char* at, std::string_view text) {
  at = Put(at, static_cast<Length>(text.size()));
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

template <class T>
T Take(const char*& at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  at += sizeof(T);
  return value;
}

std::string_view TakeText(const char*& at) {
  const auto length = Take<Length>(at);
  const std::string_view text(at, length);
  at += length;
  return text;
}

std::size_t ItemSize(const Utility::FormatArg& arg) {
  return 1 + std::visit(
                 [](const auto& value) -> std::size_t {
                   using T = std::decay_t<decltype(value)>;
                   if constexpr (std::is_same_v<T, std::string_view> || std::is_same_v<T, std::string>)
                     return sizeof(Length) + value.size();
                   else if constexpr (std::is_same_v<T, Utility::FormatArg::Signed> ||
                                      std::is_same_v<T, Utility::FormatArg::Unsigned>)
                     return 1 + sizeof(value.value);
                   else
                     return sizeof(T);
                 },
                 arg.value());
}

char* PutItem(char* at, const Utility::FormatArg& arg) {
  return std::visit(
      [at](const auto& value) mutable {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string_view> || std::is_same_v<T, std::string>) {
          return PutText(Put(at, Item::Text), value);
        } else if constexpr (std::is_same_v<T, bool>) {
          return Put(Put(at, Item::Bool), value);
        } else if constexpr (std::is_same_v<T, char>) {
          return Put(Put(at, Item::Char), value);
        } else if constexpr (std::is_same_v<T, Utility::FormatArg::Signed>) {
          return Put(Put(Put(at, Item::Signed), static_cast<std::uint8_t>(value.bits)), value.value);
        } else if constexpr (std::is_same_v<T, Utility::FormatArg::Unsigned>) {
          return Put(Put(Put(at, Item::Unsigned), static_cast<std::uint8_t>(value.bits)), value.value);
        } else if constexpr (std::is_same_v<T, float>) {
          return Put(Put(at, Item::Float), value);
        } else if constexpr (std::is_same_v<T, double>) {
          return Put(Put(at, Item::Double), value);
        } else {
          return Put(Put(at, Item::Date), value);
        }
      },
      arg.value());
}

// An integer item back at the width it was logged with, which hexadecimal formats show.
template <class I8, class I16, class I32, class I64>
Utility::FormatArg TakeInteger(const char*& at) {
  const auto bits = Take<std::uint8_t>(at);
  const auto value = Take<I64>(at);
  switch (bits) {
    case 8: return static_cast<I8>(value);
    case 16: return static_cast<I16>(value);
    case 32: return static_cast<I32>(value);
    default: return value;
  }
}

Utility::FormatArg TakeItem(const char*& at) {
  switch (Take<Item>(at)) {
    case Item::Text: return TakeText(at);
    case Item::Bool: return Take<bool>(at);
    case Item::Char: return Take<char>(at);
    case Item::Signed: return TakeInteger<std::int8_t, std::int16_t, std::int32_t, std::int64_t>(at);
    case Item::Unsigned: return TakeInteger<std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t>(at);
    case Item::Float: return Take<float>(at);
    case Item::Double: return Take<double>(at);
    case Item::Date: return Take<Utility::DateTime>(at);
  }
  return std::string_view();
}

}  // namespace

char* LineQueue::Extend(std::size_t bytes) {
  if (size_ + bytes > capacity_) {
    const std::size_t capacity = std::max({capacity_ * 2, size_ + bytes, std::size_t{4096}});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
  char* at = data_.get() + size_;
  size_ += bytes;
  return at;
}

void LineQueue::PushText(std::string_view text) {
  PutText(Put(Extend(1 + sizeof(Length) + text.size()), Record::Text), text);
}

void LineQueue::PushItems(const LineItems& items) {
  std::size_t bytes = 1 + 1 + sizeof(Time::rep) + sizeof(long) + 2 * sizeof(Length) + items.format.size();
  for (const auto& arg : items.args) bytes += ItemSize(arg);
  char* at = Put(Extend(bytes), Record::Items);
  at = Put(at, items.prefixed);
  at = Put(at, items.time.time_since_epoch().count());
  at = Put(at, items.thread);
  at = Put(at, static_cast<Length>(items.format.size()));
  at = Put(at, static_cast<Length>(items.args.size()));
  if (!items.format.empty()) std::memcpy(at, items.format.data(), items.format.size());
  at += items.format.size();
  for (const auto& arg : items.args) at = PutItem(at, arg);
}

void LineQueue::swap(LineQueue& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

void LineQueue::Overwrite() {
  if (size_ > 0) std::memset(data_.get(), 0, size_);
}

void LineQueue::AppendTextTo(std::string& out, std::span<PrefixCache> prefixes) const {
  std::vector<Utility::FormatArg> args;
  const char* at = data_.get();
  const char* const end = at + size_;
  while (at < end) {
    if (Take<Record>(at) == Record::Text) {
      out.append(TakeText(at)).push_back('\n');
      continue;
    }
    LineItems items;
    items.prefixed = Take<bool>(at);
    items.time = Time(Time::duration(Take<Time::rep>(at)));
    items.thread = Take<long>(at);
    const auto formatLength = Take<Length>(at);
    const auto count = Take<Length>(at);
    items.format = std::string_view(at, formatLength);
    at += formatLength;
    args.clear();
    for (Length i = 0; i < count; ++i) args.push_back(TakeItem(at));
    items.args = args;
    AppendLine(out, items, prefixes[static_cast<std::size_t>(items.thread) % prefixes.size()]);
    out.push_back('\n');
  }
}

}  // namespace Framework::Debugger
