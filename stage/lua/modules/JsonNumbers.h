#pragma once
// The one reading of JSON numbers for decode() and for documents, from the number's text:
// RapidJSON 1.1 misreads some at full precision ("0e300" as a large number) and reads past
// its table of powers on others. Integers stay integers; the rest are read by the C library
// in the C locale.
#include <cstdint>
#include <string_view>

#include <rapidjson/rapidjson.h>

namespace Stage::Lua::Json {

struct Number {
  enum class Kind { Integer, Unsigned, Float, Invalid } kind = Kind::Invalid;
  std::int64_t integer = 0;
  std::uint64_t unsignedInteger = 0;  // past the largest signed integer
  double real = 0;
  const char* error = nullptr;  // the parser's message for an Invalid number
};

[[nodiscard]] Number ReadNumber(std::string_view text);

// A handler between a reader run with kParseNumbersAsStringsFlag and `Handler`: numbers come
// as ReadNumber reads them, the rest as they are. A number it refuses stops the parse with
// error() set.
template <class Handler>
class NumbersRead {
 public:
  explicit NumbersRead(Handler& handler) : h_(handler) {}

  bool Null() { return h_.Null(); }
  bool Bool(bool b) { return h_.Bool(b); }
  bool Int(int i) { return h_.Int(i); }
  bool Uint(unsigned u) { return h_.Uint(u); }
  bool Int64(std::int64_t i) { return h_.Int64(i); }
  bool Uint64(std::uint64_t u) { return h_.Uint64(u); }
  bool Double(double d) { return h_.Double(d); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    const Number n = ReadNumber(std::string_view(text, length));
    switch (n.kind) {
      case Number::Kind::Integer: return h_.Int64(n.integer);
      case Number::Kind::Unsigned: return h_.Uint64(n.unsignedInteger);
      case Number::Kind::Float: return h_.Double(n.real);
      case Number::Kind::Invalid: break;
    }
    error_ = n.error;
    return false;
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) { return h_.String(text, length, copy); }
  bool StartObject() { return h_.StartObject(); }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) { return h_.Key(text, length, copy); }
  bool EndObject(rapidjson::SizeType members) { return h_.EndObject(members); }
  bool StartArray() { return h_.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) { return h_.EndArray(elements); }

  // The message of the number that stopped the parse, or null.
  [[nodiscard]] const char* error() const { return error_; }

 private:
  Handler& h_;
  const char* error_ = nullptr;
};

}  // namespace Stage::Lua::Json
