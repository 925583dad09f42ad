#pragma once
// The protobuf wire format: varints, zig-zag, fixed widths, tags and length-delimited
// pieces, written to a byte string and read from a byte view that knows its offset.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Stage::Lua::Pb {

enum WireType : std::uint32_t { kVarint = 0, kFixed64 = 1, kBytes = 2, kGroupStart = 3, kGroupEnd = 4, kFixed32 = 5 };

// Interleaves signs so that small magnitudes stay short as varints: 0, -1, 1, -2 become 0, 1, 2,
// 3. The right shift copies the sign bit into every position, so the xor flips all bits of a
// negative number.
[[nodiscard]] constexpr std::uint64_t ZigZag64(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// The low bit holds the sign: 3 gives 1 ^ -1, which is -2.
[[nodiscard]] constexpr std::int64_t UnZigZag64(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}
[[nodiscard]] constexpr std::uint32_t ZigZag32(std::int32_t v) {
  return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
[[nodiscard]] constexpr std::int32_t UnZigZag32(std::uint32_t v) {
  return static_cast<std::int32_t>(v >> 1) ^ -static_cast<std::int32_t>(v & 1);
}

inline void PutVarint(std::string& out, std::uint64_t v) {
  if (v < 0x80) {  // most tags and small numbers
    out.push_back(static_cast<char>(v));
    return;
  }
  char bytes[10];
  int n = 0;
  while (v >= 0x80) {
    bytes[n++] = static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  bytes[n++] = static_cast<char>(v);
  out.append(bytes, static_cast<std::size_t>(n));
}
inline void PutTag(std::string& out, std::uint32_t number, WireType type) {
  PutVarint(out, (static_cast<std::uint64_t>(number) << 3) | type);
}
inline void PutFixed32(std::string& out, std::uint32_t v) {
  char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  out.append(bytes, 4);
}
inline void PutFixed64(std::string& out, std::uint64_t v) {
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  out.append(bytes, 8);
}
inline void PutBytes(std::string& out, std::string_view bytes) {
  PutVarint(out, bytes.size());
  out.append(bytes);
}
[[nodiscard]] inline std::size_t VarintSize(std::uint64_t v) {
  std::size_t n = 1;
  while (v >= 0x80) v >>= 7, ++n;
  return n;
}

// A length-delimited piece whose length is known only after its content: a one-byte length
// is reserved, and the content moves when its length needs more bytes.
class LengthPrefix {
 public:
  // Stores an offset and not a pointer, since the string may reallocate while content is appended.
  explicit LengthPrefix(std::string& out) : out_(out), at_(out.size()) { out.push_back('\0'); }
  // Call once, right after the content, and close inner prefixes before outer ones, because an
  // inner one can still grow the outer length. For 300 bytes of content the width is 2, so one
  // byte is inserted after the reserved one and the two are filled with AC 02.
  void Close() {
    const std::size_t length = out_.size() - at_ - 1;
    const std::size_t width = VarintSize(length);
    if (width > 1) out_.insert(at_ + 1, width - 1, '\0');
    std::uint64_t v = length;
    for (std::size_t i = 0; i < width; ++i, v >>= 7)
      out_[at_ + i] = static_cast<char>((v & 0x7F) | (i + 1 < width ? 0x80 : 0));
  }

 private:
  std::string& out_;
  std::size_t at_;
};

// Reads from a view of bytes; each read fails (false) at the end or on a malformed value,
// leaving the position where the bad value began.
class Reader {
 public:
  Reader() = default;
  Reader(std::string_view bytes, std::size_t base = 0)
      : p_(bytes.data()), begin_(bytes.data()), end_(bytes.data() + bytes.size()), base_(base) {}

  [[nodiscard]] bool AtEnd() const { return p_ >= end_; }
  // Position from the start of the outermost input.
  [[nodiscard]] std::size_t Offset() const { return base_ + static_cast<std::size_t>(p_ - begin_); }
  [[nodiscard]] std::size_t Remaining() const { return static_cast<std::size_t>(end_ - p_); }

  // One-byte values (most tags, lengths and small numbers) inline, the rest out of line.
  [[gnu::always_inline]] bool Varint(std::uint64_t& out) {
    if (p_ < end_ && static_cast<std::uint8_t>(*p_) < 0x80) {
      out = static_cast<std::uint8_t>(*p_++);
      return true;
    }
    return LongVarint(out);
  }
  [[gnu::noinline]] bool LongVarint(std::uint64_t& out) {
    if (end_ - p_ >= 2 && static_cast<std::uint8_t>(p_[1]) < 0x80) {
      out = (static_cast<std::uint64_t>(static_cast<std::uint8_t>(p_[0])) & 0x7F) |
            (static_cast<std::uint64_t>(static_cast<std::uint8_t>(p_[1])) << 7);
      p_ += 2;
      return true;
    }
    std::uint64_t v = 0;
    const char* p = p_;
    for (int shift = 0; shift < 64 && p < end_; shift += 7) {
      const auto byte = static_cast<std::uint8_t>(*p++);
      v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) {
        out = v;
        p_ = p;
        return true;
      }
    }
    return false;
  }
  // The next bytes are exactly `tag` (a field's tag as the plan wrote it): taken.
  [[gnu::always_inline]] bool TakeTag(const char* tag, std::size_t size) {
    if (static_cast<std::size_t>(end_ - p_) < size || p_[0] != tag[0]) return false;
    for (std::size_t i = 1; i < size; ++i)
      if (p_[i] != tag[i]) return false;
    p_ += size;
    return true;
  }
  bool Fixed32(std::uint32_t& out) {
    if (Remaining() < 4) return false;
    std::uint32_t v = 0;
    if constexpr (std::endian::native == std::endian::little)
      std::memcpy(&v, p_, 4);
    else
      for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(p_[i])) << (8 * i);
    p_ += 4;
    out = v;
    return true;
  }
  bool Fixed64(std::uint64_t& out) {
    if (Remaining() < 8) return false;
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little)
      std::memcpy(&v, p_, 8);
    else
      for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(p_[i])) << (8 * i);
    p_ += 8;
    out = v;
    return true;
  }
  [[gnu::always_inline]] bool Bytes(std::string_view& out) {
    const char* start = p_;
    std::uint64_t length = 0;
    if (!Varint(length) || length > Remaining()) {
      p_ = start;
      return false;
    }
    out = std::string_view(p_, static_cast<std::size_t>(length));
    p_ += length;
    return true;
  }
  bool Raw(std::size_t n, std::string_view& out) {
    if (n > Remaining()) return false;
    out = std::string_view(p_, n);
    p_ += n;
    return true;
  }
  // Tags of fields below 2048 (one or two bytes) inline.
  [[gnu::always_inline]] bool Tag(std::uint32_t& number, WireType& type) {
    if (p_ < end_) {
      std::uint32_t v = static_cast<std::uint8_t>(*p_);
      std::size_t size = 1;
      if (v >= 0x80 && end_ - p_ >= 2 && static_cast<std::uint8_t>(p_[1]) < 0x80) {
        v = (v & 0x7F) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(p_[1])) << 7);
        size = 2;
      }
      if (v < 0x4000 && v >= 8 && (v & 7) <= 5 && (size == 1 ? v < 0x80 : v >= 0x80)) {
        p_ += size;
        number = v >> 3;
        type = static_cast<WireType>(v & 7);
        return true;
      }
    }
    return LongTag(number, type);
  }
  [[gnu::noinline]] bool LongTag(std::uint32_t& number, WireType& type) {
    std::uint64_t v = 0;
    const char* start = p_;
    if (!Varint(v) || (v >> 3) == 0 || (v >> 3) > 0x1FFFFFFF || (v & 7) > 5) {
      p_ = start;
      return false;
    }
    number = static_cast<std::uint32_t>(v >> 3);
    type = static_cast<WireType>(v & 7);
    return true;
  }
  // Skips a value of the given wire type (a group up to its end tag).
  bool Skip(WireType type, std::uint32_t number, int depth = 0) {
    std::uint64_t v = 0;
    std::uint32_t v32 = 0;
    std::string_view bytes;
    switch (type) {
      case kVarint: return Varint(v);
      case kFixed64: return Fixed64(v);
      case kFixed32: return Fixed32(v32);
      case kBytes: return Bytes(bytes);
      case kGroupStart: return Group(number, bytes, depth);
      case kGroupEnd: return false;
    }
    return false;
  }
  // Reads a group whose start tag was just read, up to its end tag of the same number: its
  // content (without the end tag) in `content`.
  bool Group(std::uint32_t number, std::string_view& content, int depth = 0) {
    const char* start = p_;
    if (depth <= 100) {
      std::uint32_t inner = 0;
      WireType innerType{};
      for (const char* at = p_; Tag(inner, innerType); at = p_) {
        if (innerType == kGroupEnd) {
          if (inner != number) break;
          content = std::string_view(start, static_cast<std::size_t>(at - start));
          return true;
        }
        if (!Skip(innerType, inner, depth + 1)) break;
      }
    }
    p_ = start;
    return false;
  }
  // A reader of a nested piece, with offsets counted from the same start.
  [[nodiscard]] Reader Sub(std::string_view piece) const {
    return Reader(piece, base_ + static_cast<std::size_t>(piece.data() - begin_));
  }
  [[nodiscard]] const char* position() const { return p_; }
  void SetPosition(const char* p) { p_ = p; }
  [[nodiscard]] const char* begin() const { return begin_; }
  [[nodiscard]] const char* end() const { return end_; }

 private:
  const char* p_ = nullptr;
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  std::size_t base_ = 0;
};

[[nodiscard]] inline float FloatOfBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
[[nodiscard]] inline double DoubleOfBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }
[[nodiscard]] inline std::uint32_t BitsOfFloat(float f) { return std::bit_cast<std::uint32_t>(f); }
[[nodiscard]] inline std::uint64_t BitsOfDouble(double d) { return std::bit_cast<std::uint64_t>(d); }

}  // namespace Stage::Lua::Pb
