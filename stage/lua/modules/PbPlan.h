#pragma once
// A message type's fields laid out for the codec: each with its resolved type, its wire tag
// as bytes, how it is written and read, and the fields that may take defaults on decode.
// Made on first use and again whenever the schema changed.
#include <cstdint>
#include <memory>
#include <vector>

#include "stage/lua/modules/PbWire.h"

namespace Stage::Lua::Pb {

struct Field;
struct Type;
class Schema;
enum class FieldType : int;

struct Slot {
  const Field* field = nullptr;
  const Type* sub = nullptr;  // the message, group, map entry or enum type; null when not loaded
  FieldType type{};           // with a missing descriptor type filled in from the named type
  std::uint8_t wire = 0;      // of one value
  std::uint8_t tagSize = 0;
  std::uint8_t tagWire = 0;  // the wire type in `tag`
  char tag[5] = {};          // the tag written before each value, or before the packed piece
  bool repeated = false;
  bool packable = false;  // a scalar whose repeated values may come as one piece
  bool packed = false;    // repeated values written as one length-delimited piece
  bool map = false;       // a repeated map entry: a Lua table of keys and values
  bool implicit = false;  // proto3 without presence: left out when it holds its default
  bool oneof = false;
  int index = 0;  // 1-based key in the type's names table
};

// A set of fields by Slot::index: which came on the wire, which take defaults. Past the
// first 256 every field reads as absent (and is looked up instead).
struct Seen {
  static constexpr int kTracked = 256;
  std::uint64_t bits[kTracked / 64] = {};
  void Mark(int i) {
    if (i > 0 && i <= kTracked) bits[(i - 1) / 64] |= std::uint64_t{1} << ((i - 1) % 64);
  }
  [[nodiscard]] bool Has(int i) const { return i > 0 && i <= kTracked && (bits[(i - 1) / 64] >> ((i - 1) % 64) & 1); }
  // Whether every field of `other` is here too.
  [[nodiscard]] bool Covers(const Seen& other) const {
    for (int w = 0; w < kTracked / 64; ++w)
      if (other.bits[w] & ~bits[w]) return false;
    return true;
  }
};

struct Plan {
  std::uint64_t generation = 0;       // of the schema it was made for
  mutable bool namesMade = false;     // its names table is in the state's keys table
  std::vector<Slot> slots;            // declaration order
  std::vector<const Slot*> byNumber;  // ascending field numbers (the encode_order switch)
  std::vector<const Slot*> numbered;  // by field number, for the numbers below kDirect
  std::vector<const Slot*> scalars;   // scalars a decode may fill with their defaults
  Seen scalarSet;                     // the same, when all of them are tracked
  bool scalarsTracked = true;
  std::vector<const Slot*> lists;     // repeated fields (decode_default_array)
  std::vector<const Slot*> messages;  // single message fields (decode_default_message)
  static constexpr std::uint32_t kDirect = 1024;

  [[nodiscard]] const Slot* Numbered(std::uint32_t number) const {
    return number < numbered.size() ? numbered[number] : number < kDirect ? nullptr : Search(number);
  }

 private:
  [[nodiscard]] const Slot* Search(std::uint32_t number) const;
};

// The wire type of one value of a field type.
[[nodiscard]] WireType WireOf(FieldType type);
// A proto3 field with no presence of its own: it holds its default when absent.
[[nodiscard]] bool ImplicitPresence(const Field& field, FieldType type);

// The type's plan, made anew when the schema changed since the last (during a call: since
// the call began). For codec calls, which hold the schema in use: no plan a call has seen is
// made again before the call is over, so a reference to it stays good.
const Plan& PlanOf(const Schema& schema, const Type& type);

}  // namespace Stage::Lua::Pb
