// Lua tables to wire bytes: each field of the type's plan looked up by its interned name,
// its precomputed tag and value written straight into the output.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "stage/lua/modules/PbCodec.h"

namespace Stage::Lua::Pb {
namespace {

// Encoding runs from Encode through EncodeMessage, which calls itself for nested messages, and the
// bytes go through one output string held as begin_, cursor_ and limit_. Each write asks Room for
// space, fills it from the returned pointer and reports the new end with Wrote. The string can
// move when it grows, so positions kept across writes are byte offsets, not pointers. OpenPiece
// and ClosePiece wrap parts whose length is known only afterwards. EncodeOne takes the usual Lua
// values directly and hands the rest to EncodeScalar. A failure returns false all the way up, and
// Encode then cuts the string back to its earlier length.
constexpr int kMaxEncodeDepth = 100;

// Writes seven bits a byte, lowest first, with the high bit set on all but the last: 300 gives
// 0xAC, then 0x02. Nothing is checked against the limit here, so the caller must have made room; a
// 64-bit value needs at most ten bytes.
char* Varint(char* p, std::uint64_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<char>(v);
  return p;
}

// Fixed widths are little-endian on the wire.
template <class Bits>
char* Fixed(char* p, Bits v) {
  // Copied with memcpy because the output position has no particular alignment.
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof v);
    return p + sizeof v;
  }
  // Shifting gives the same bytes whatever the host's order: 0x01020304 is written as 04 03 02 01.
  for (std::size_t i = 0; i < sizeof v; ++i) *p++ = static_cast<char>((v >> (8 * i)) & 0xFF);
  return p;
}
char* Fixed32(char* p, std::uint32_t v) { return Fixed(p, v); }
char* Fixed64(char* p, std::uint64_t v) { return Fixed(p, v); }

// The enum value a name stands for; short enums are searched without making a string.
const std::int32_t* EnumNumber(const Type& e, std::string_view name) {
  // Only the longer enums pay for a std::string, which the map look-up needs. Either way the
  // result points into the type's own data, and is null for an unknown name.
  if (e.values.size() > 16) {
    const auto it = e.valuesByName.find(std::string(name));
    return it == e.valuesByName.end() ? nullptr : &it->second;
  }
  // From the end: a name declared twice stands for its last number, as in the map.
  for (auto v = e.values.rbegin(); v != e.values.rend(); ++v)
    if (v->name == name) return &v->number;
  return nullptr;
}

}  // namespace

// Makes room for at least `bytes` more. With 256 bytes held, 250 used and 300 wanted, the size
// becomes max(512, 614) = 614. The second resize takes whatever spare capacity the string got, so
// later writes reach the limit less often. Pointers obtained before this call may be stale
// afterwards.
void Codec::Grow(std::size_t bytes) {
  const std::size_t used = Used();
  out_->resize(std::max(out_->size() * 2, used + bytes + 64));
  out_->resize(out_->capacity());
  Rebase(used);
}

// Rebuilds the three pointers from the string, with `used` bytes counted as written. It must
// follow anything that can resize or move the string. A string shorter than `used` is lengthened
// first, so the cursor stays inside it.
void Codec::Rebase(std::size_t used) {
  if (out_->size() < used) out_->resize(used);
  begin_ = out_->data();
  limit_ = begin_ + out_->size();
  cursor_ = begin_ + used;
}

// Starts a length-prefixed part by setting aside one byte for its length, enough for up to 127
// bytes of content. The offset of that byte is returned, and its content is meaningless until
// ClosePiece fills it.
std::size_t Codec::OpenPiece() {
  char* p = Room(1);
  Wrote(p + 1);
  return Used() - 1;
}

// Fills in the length of all that was written since OpenPiece. At 127 bytes the byte set aside is
// enough; at 300 the length takes two, so the content moves up by one first. Nested parts must be
// closed innermost first, as such a move also lengthens the part around them.
void Codec::ClosePiece(std::size_t at) {
  const std::size_t length = Used() - at - 1;
  const std::size_t width = VarintSize(length);
  if (width > 1) {
    // Room comes before any use of begin_, since growing may move the buffer.
    Room(width - 1);
    std::memmove(begin_ + at + width, begin_ + at + 1, length);
    cursor_ += width - 1;
  }
  Varint(begin_ + at, length);
}

// Reads a number or numeric text as 64 raw bits plus a sign, leaving any narrowing to the field's
// width to the caller. Other kinds, and numbers that are no integer, fail with an error naming the
// field.
bool Codec::ReadInteger(const Field& field, int index, std::uint64_t& out, bool& negative) {
  switch (lua_type(L_, index)) {
    case LUA_TNUMBER: {
      // Integers, and floats holding one exactly, in one call.
      int exact = 0;
      if (const lua_Integer v = lua_tointegerx(L_, index, &exact); exact) {
        out = static_cast<std::uint64_t>(v);
        negative = v < 0;
        return true;
      }
      const double d = lua_tonumber(L_, index);
      lua_Integer v = 0;
      // Floats past 2^63 (unsigned 64-bit values) keep their bits.
      if (d >= 9223372036854775808.0 && d < 18446744073709551616.0 && std::floor(d) == d) {
        // The value 2^63 does not fit lua_Integer but does fit uint64, so it is converted straight
        // to unsigned.
        out = static_cast<std::uint64_t>(d);
        negative = false;
        return true;
      }
      // A float with a fraction is refused by converting back: 1.5 becomes 1, which differs from
      // 1.5, and the error below is raised.
      if (!lua_numbertointeger(d, &v) || static_cast<double>(v) != d) break;
      out = static_cast<std::uint64_t>(v);
      negative = v < 0;
      return true;
    }
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(L_, index, &size);
      if (ParseIntegerText(std::string_view(text, size), out, negative)) return true;
      break;
    }
    default: break;
  }
  return Fail("number/'#number' expected for field '" + field.name + "', got " + luaL_typename(L_, index));
}

// Tells whether a value equals its field's default, without writing anything. Tables are never a
// default, so an empty message is still sent.
bool Codec::IsDefault(const Slot& slot, int index) {
  switch (lua_type(L_, index)) {
    case LUA_TNUMBER: {
      const lua_Number d = lua_tonumber(L_, index);
      // Negative zero compares equal to 0 but has other bits, so it does not count as the default.
      return d == 0 && !std::signbit(d);
    }
    case LUA_TBOOLEAN: return !lua_toboolean(L_, index);
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(L_, index, &size);
      if (slot.type == FieldType::Enum) {
        // Without the enum's type the name cannot be resolved, so the field is not treated as
        // default and goes on to be encoded.
        if (!slot.sub) return false;
        const std::int32_t* number = EnumNumber(*slot.sub, std::string_view(text, size));
        return number && *number == 0;
      }
      if (slot.type == FieldType::String || slot.type == FieldType::Bytes) return size == 0;
      std::uint64_t v = 0;
      bool negative = false;
      return ParseIntegerText(std::string_view(text, size), v, negative) && v == 0;
    }
    default: return false;
  }
}

namespace {

// An integer number exactly, in one call.
inline bool ExactInteger(lua_State* L, int index, int luaType, lua_Integer& v) {
  // The type is tested first because lua_tointegerx also converts numeric strings, which belong to
  // the general way. A float such as 3.0 passes as 3, while 3.5 does not.
  if (luaType != LUA_TNUMBER) return false;
  int exact = 0;
  v = lua_tointegerx(L, index, &exact);
  return exact != 0;
}

// Whether an integer read as `v` is the default: zero, unless it was a negative float zero.
inline bool IntegerDefault(lua_State* L, int index, lua_Integer v) {
  // The sign is looked at only for floats that read as 0; this keeps the answer the same as
  // IsDefault gives for numbers.
  return v == 0 && (lua_isinteger(L, index) || !std::signbit(lua_tonumber(L, index)));
}

}  // namespace

// The values scripts usually give, in a call or two each; anything else (text for numbers,
// numbers for text, wrong kinds) goes the general way, which also words the errors.
bool Codec::EncodeOne(const Slot& slot, int index, int luaType, int depth, bool* isDefault) {
  // The tag is already written by the caller. A null `isDefault` means the value is written
  // whatever it is. Otherwise true may be reported after the bytes went out, or before any did,
  // and in both cases the caller takes the output back to where the tag began.
  lua_Integer v = 0;
  switch (slot.type) {
    case FieldType::Int32:
      if (!ExactInteger(L_, index, luaType, v)) break;
      // An int32 travels sign-extended.
      Wrote(Varint(Room(10), static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(v)))));
      if (isDefault) *isDefault = IntegerDefault(L_, index, v);
      return true;
    case FieldType::Int64:
    case FieldType::UInt64:
      if (!ExactInteger(L_, index, luaType, v)) break;
      Wrote(Varint(Room(10), static_cast<std::uint64_t>(v)));
      if (isDefault) *isDefault = IntegerDefault(L_, index, v);
      return true;
    case FieldType::UInt32:
      if (!ExactInteger(L_, index, luaType, v)) break;
      // Narrowing to 32 unsigned bits makes -1 the value 4294967295, five bytes long, where an
      // Int32 field sends -1 in ten.
      Wrote(Varint(Room(10), static_cast<std::uint32_t>(v)));
      if (isDefault) *isDefault = IntegerDefault(L_, index, v);
      return true;
    case FieldType::SInt32:
      if (!ExactInteger(L_, index, luaType, v)) break;
      // Zigzag keeps small negative numbers short: -1 is written as 1, and -3 as 5.
      Wrote(Varint(Room(10), ZigZag32(static_cast<std::int32_t>(v))));
      if (isDefault) *isDefault = IntegerDefault(L_, index, v);
      return true;
    case FieldType::SInt64:
      if (!ExactInteger(L_, index, luaType, v)) break;
      Wrote(Varint(Room(10), ZigZag64(static_cast<std::int64_t>(v))));
      if (isDefault) *isDefault = IntegerDefault(L_, index, v);
      return true;
    case FieldType::Fixed32:
    case FieldType::SFixed32:
      if (!ExactInteger(L_, index, luaType, v)) break;
      Wrote(Fixed32(Room(4), static_cast<std::uint32_t>(v)));
      if (isDefault) *isDefault = IntegerDefault(L_, index, v);
      return true;
    case FieldType::Fixed64:
    case FieldType::SFixed64:
      if (!ExactInteger(L_, index, luaType, v)) break;
      Wrote(Fixed64(Room(8), static_cast<std::uint64_t>(v)));
      if (isDefault) *isDefault = IntegerDefault(L_, index, v);
      return true;
    case FieldType::Enum: {
      if (luaType == LUA_TSTRING && slot.sub) {
        std::size_t size = 0;
        const char* text = lua_tolstring(L_, index, &size);
        const std::int32_t* number = EnumNumber(*slot.sub, std::string_view(text, size));
        // A name the enum does not know may still be a number in text, which EncodeScalar tries
        // before it reports an error.
        if (!number) break;
        Wrote(Varint(Room(10), static_cast<std::uint64_t>(static_cast<std::int64_t>(*number))));
        if (isDefault) *isDefault = *number == 0;
        return true;
      }
      if (!ExactInteger(L_, index, luaType, v)) break;
      Wrote(Varint(Room(10), static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(v)))));
      if (isDefault) *isDefault = IntegerDefault(L_, index, v);
      return true;
    }
    case FieldType::Bool: {
      if (luaType != LUA_TBOOLEAN) break;
      const bool b = lua_toboolean(L_, index) != 0;
      char* p = Room(1);
      *p = b ? 1 : 0;
      Wrote(p + 1);
      if (isDefault) *isDefault = !b;
      return true;
    }
    case FieldType::Float:
    case FieldType::Double: {
      if (luaType != LUA_TNUMBER) break;
      const lua_Number d = lua_tonumber(L_, index);
      // Eight bytes cover both widths; a Float uses only four of them, and Wrote counts just
      // those.
      char* p = Room(8);
      Wrote(slot.type == FieldType::Float ? Fixed32(p, BitsOfFloat(static_cast<float>(d)))
                                          : Fixed64(p, BitsOfDouble(d)));
      if (isDefault) *isDefault = d == 0 && !std::signbit(d);
      return true;
    }
    case FieldType::String:
    case FieldType::Bytes: {
      if (luaType != LUA_TSTRING) break;
      std::size_t size = 0;
      const char* text = lua_tolstring(L_, index, &size);
      // Ten bytes are reserved for the length besides the text, so prefix and content go in with
      // one check. The text belongs to Lua and stays valid because its value remains on the stack.
      char* p = Varint(Room(10 + size), size);
      std::memcpy(p, text, size);
      Wrote(p + size);
      if (isDefault) *isDefault = size == 0;
      return true;
    }
    case FieldType::Message:
      // A table is encoded at once and `isDefault` is left untouched, so an empty message keeps
      // its tag and a length of 0.
      if (luaType != LUA_TTABLE || !slot.sub) break;
      return EncodeNested(slot, index, depth);
    default: break;
  }
  // A default is left out before its value is read, whatever its kind.
  if (isDefault && (*isDefault = IsDefault(slot, index))) return true;
  return EncodeScalar(slot, index, depth);
}

// Apart from the scalars, which then keep few registers to save.
bool Codec::EncodeNested(const Slot& slot, int index, int depth) {
  // The child's size is unknown until it is written, so its length is filled in afterwards. When
  // the child fails the part stays open, which does no harm because Encode drops all the output.
  const std::size_t piece = OpenPiece();
  if (!EncodeMessage(*slot.sub, index, depth + 1)) return false;
  ClosePiece(piece);
  return true;
}

// Converts more freely than EncodeOne and words the errors. It too expects the tag to be written
// already, and writes nothing of a scalar it refuses.
bool Codec::EncodeScalar(const Slot& slot, int index, int depth) {
  const Field& field = *slot.field;
  std::uint64_t v = 0;
  bool negative = false;
  switch (slot.type) {
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::UInt32:
    case FieldType::UInt64:
    case FieldType::SInt32:
    case FieldType::SInt64:
    case FieldType::Fixed32:
    case FieldType::SFixed32:
    case FieldType::Fixed64:
    case FieldType::SFixed64: {
      if (!ReadInteger(field, index, v, negative)) return false;
      // Ten bytes are enough for each form below: the longest varint takes ten, the widest fixed
      // value eight.
      char* p = Room(10);
      switch (slot.type) {
        case FieldType::Int32:
          p = Varint(p, static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(v))));
          break;
        case FieldType::UInt32: p = Varint(p, static_cast<std::uint32_t>(v)); break;
        case FieldType::SInt32: p = Varint(p, ZigZag32(static_cast<std::int32_t>(v))); break;
        case FieldType::SInt64: p = Varint(p, ZigZag64(static_cast<std::int64_t>(v))); break;
        case FieldType::Fixed32:
        case FieldType::SFixed32: p = Fixed32(p, static_cast<std::uint32_t>(v)); break;
        case FieldType::Fixed64:
        case FieldType::SFixed64: p = Fixed64(p, v); break;
        default: p = Varint(p, v); break;
      }
      Wrote(p);
      return true;
    }
    case FieldType::Bool: {
      // Lua truth decides here: nil and false give 0, anything else gives 1.
      char* p = Room(1);
      *p = lua_toboolean(L_, index) ? 1 : 0;
      Wrote(p + 1);
      return true;
    }
    case FieldType::Float:
    case FieldType::Double: {
      int isNumber = 0;
      const lua_Number d = lua_tonumberx(L_, index, &isNumber);
      if (!isNumber) return Fail("number expected for field '" + field.name + "', got " + luaL_typename(L_, index));
      char* p = Room(8);
      Wrote(slot.type == FieldType::Float ? Fixed32(p, BitsOfFloat(static_cast<float>(d)))
                                          : Fixed64(p, BitsOfDouble(d)));
      return true;
    }
    case FieldType::String:
    case FieldType::Bytes: {
      // Numbers are accepted and sent as their Lua text, so 12 becomes "12"; booleans and tables
      // are refused.
      if (lua_type(L_, index) != LUA_TSTRING && lua_type(L_, index) != LUA_TNUMBER)
        return Fail("string expected for field '" + field.name + "', got " + luaL_typename(L_, index));
      std::size_t size = 0;
      const char* text = lua_tolstring(L_, index, &size);
      char* p = Varint(Room(10 + size), size);
      std::memcpy(p, text, size);
      Wrote(p + size);
      return true;
    }
    case FieldType::Enum: {
      if (lua_type(L_, index) == LUA_TSTRING) {
        std::size_t size = 0;
        const char* text = lua_tolstring(L_, index, &size);
        // The text is tried as a name first, and as a number only when no value has that name.
        const std::int32_t* number = slot.sub ? EnumNumber(*slot.sub, std::string_view(text, size)) : nullptr;
        if (number) {
          v = static_cast<std::uint64_t>(static_cast<std::int64_t>(*number));
        } else if (ParseIntegerText(std::string_view(text, size), v, negative)) {
          v = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(v)));
        } else {
          return Fail("can not encode unknown enum '" + std::string(text, size) + "' at field '" + field.name + "'");
        }
      } else {
        if (!ReadInteger(field, index, v, negative)) return false;
        v = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(v)));
      }
      Wrote(Varint(Room(10), v));
      return true;
    }
    case FieldType::Message: {
      if (!slot.sub) return Fail("type '" + field.typeName + "' of field '" + field.name + "' is not loaded");
      if (lua_type(L_, index) != LUA_TTABLE)
        return Fail("table expected at field '" + field.name + "', got " + luaL_typename(L_, index));
      const std::size_t piece = OpenPiece();
      if (!EncodeMessage(*slot.sub, index, depth + 1)) return false;
      ClosePiece(piece);
      return true;
    }
    case FieldType::Group: {  // the start tag is written; the message, then its end tag
      if (!slot.sub) return Fail("type '" + field.typeName + "' of field '" + field.name + "' is not loaded");
      if (lua_type(L_, index) != LUA_TTABLE)
        return Fail("table expected at field '" + field.name + "', got " + luaL_typename(L_, index));
      // A group has no length; its end is marked by a tag with the same field number. For field 5
      // that is 5 * 8 + 4 = 44.
      if (!EncodeMessage(*slot.sub, index, depth + 1)) return false;
      const std::uint64_t end = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(field.number)) << 3) | kGroupEnd;
      Wrote(Varint(Room(10), end));
      return true;
    }
    default: return Fail("field '" + field.name + "' has a type that cannot be encoded");
  }
}

// Writes each pair as a small message of its own under the map's tag, with the key as field 1 and
// the value as field 2. An empty table writes nothing, and pairs come in the order lua_next gives,
// which Lua leaves unspecified. `index` must be absolute, as the loop pushes onto the stack.
bool Codec::EncodeMap(const Slot& slot, int index, int depth) {
  const Plan* entry = &PlanOf(schema_, *slot.sub);
  const Slot* key = entry->Numbered(1);
  const Slot* value = entry->Numbered(2);
  if (!key || !value) return Fail("map entry '" + slot.sub->fullName + "' lacks its key or value");
  lua_pushnil(L_);
  while (lua_next(L_, index)) {
    // lua_next has left the key at top - 1 and the value at top.
    const int top = lua_gettop(L_);
    PutTag(slot);
    const std::size_t piece = OpenPiece();
    PutTag(*key);
    // No default flag is passed for the key or the value, so zeros and empty strings are written
    // out in full.
    bool ok = EncodeOne(*key, top - 1, lua_type(L_, top - 1), depth, nullptr);
    if (ok) {
      PutTag(*value);
      ok = EncodeOne(*value, top, lua_type(L_, top), depth, nullptr);
    }
    if (!ok) {
      lua_pop(L_, 2);
      return false;
    }
    ClosePiece(piece);
    // Only the value is dropped; lua_next needs the key to find the next pair.
    lua_pop(L_, 1);
  }
  return true;
}

bool Codec::EncodeList(const Slot& slot, int index, int depth) {
  // The raw length decides how many elements are sent. An empty list leaves before any tag is
  // written, even when packed.
  const auto n = static_cast<lua_Integer>(lua_rawlen(L_, index));
  if (n == 0) return true;
  std::size_t piece = 0;
  // A packed list has one tag and one length for all its values; otherwise the tag is repeated
  // before each value.
  if (slot.packed) {
    PutTag(slot);
    piece = OpenPiece();
  }
  // Values stay on the stack a batch at a time: one call to drop each batch.
  constexpr int kBatch = 32;
  if (!lua_checkstack(L_, kBatch + 8)) return Fail("message nested too deeply");
  const int base = lua_gettop(L_);
  int value = base;
  for (lua_Integer i = 1; i <= n; ++i) {
    // With 70 values the stack is cleared before the 33rd and the 65th, and the last six go after
    // the loop. `value` follows the stack top by hand, which works because EncodeOne leaves the
    // stack height as it found it.
    if (value - base == kBatch) {
      lua_settop(L_, base);
      value = base;
    }
    const int luaType = lua_rawgeti(L_, index, i);
    ++value;
    if (!slot.packed) PutTag(slot);
    // Defaults are not left out here: dropping a zero would shift the elements after it.
    if (!EncodeOne(slot, value, luaType, depth, nullptr)) {
      lua_settop(L_, base);
      return false;
    }
  }
  lua_settop(L_, base);
  if (slot.packed) ClosePiece(piece);
  return true;
}

bool Codec::EncodeRepeated(const Slot& slot, int index, int luaType, int depth) {
  if (luaType != LUA_TTABLE)
    return Fail("table expected at field '" + slot.field->name + "', got " + luaL_typename(L_, index));
  return slot.map ? EncodeMap(slot, index, depth) : EncodeList(slot, index, depth);
}

// Writes the fields of the table at `index`, without a tag or length of its own, and restores the
// stack height on success and failure alike. `index` must be absolute and lie below the values
// pushed here.
bool Codec::EncodeMessage(const Type& type, int index, int depth) {
  if (depth > kMaxEncodeDepth) return Fail("message nested too deeply (a cycle?) at '" + type.fullName + "'");
  const int base = lua_gettop(L_);
  // A hook may replace the table to be encoded. Returning nil keeps the original, another table
  // takes its place, and any other value is an error.
  if (options_.encodeHooks && side_.encodeHooks) {
    lua_pushlstring(L_, type.fullName.data(), type.fullName.size());
    if (lua_rawget(L_, side_.encodeHooks) == LUA_TFUNCTION) {
      lua_pushvalue(L_, index);
      // The count is saved as a number, and the pointers are rebuilt after the hook, so encoding
      // resumes at the same byte even if the buffer has changed meanwhile.
      const std::size_t used = Used();
      const int status = CallHook(1, depth);
      Rebase(used);
      if (status != LUA_OK) {
        std::string message = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "(error in an encode hook)";
        lua_settop(L_, base);
        return Fail(message);
      }
      if (!lua_isnil(L_, -1)) {
        if (lua_type(L_, -1) != LUA_TTABLE) {
          lua_settop(L_, base);
          return Fail("the encode hook of '" + type.fullName + "' gave no table");
        }
        index = lua_gettop(L_);
      }
    }
    // A table given by the hook sits at base + 1 and must stay on the stack while it is read.
    // Anything else left there, such as a nil result or a missing hook, is dropped.
    if (index != base + 1) lua_settop(L_, base);
  }
  const Plan* plan = &PlanOf(schema_, type);
  // Each field's value stays on the stack until the message is written: one slot a field.
  if (!lua_checkstack(L_, static_cast<int>(plan->slots.size()) + 8)) return Fail("message nested too deeply");
  PushNames(type, *plan);
  int top = lua_gettop(L_);
  const int names = top;
  const bool skipDefaults = !options_.encodeDefaults;
  // Inlined in the one loop below: the call a field cost was a good part of its work.
  const auto encode = [&](const Slot& s) __attribute__((always_inline)) {
    // The field's name is pushed and then replaced by its value, so the stack rises by one for
    // each field, and `top` is counted along to avoid asking Lua. The look-up is raw: defaults
    // that a table reads through a metatable's __index are not sent.
    lua_rawgeti(L_, names, s.index);
    const int luaType = lua_rawget(L_, index);
    ++top;
    if (luaType == LUA_TNIL) return true;
    if (s.repeated) return EncodeRepeated(s, top, luaType, depth);
    // Taken before the tag, so going back removes tag and value together. If 10 bytes were used
    // and a one-byte tag and a zero bring it to 12, the count returns to 10.
    const std::size_t before = Used();
    PutTag(s);
    if (!s.implicit || !skipDefaults) return EncodeOne(s, top, luaType, depth, nullptr);
    // Without presence a field holding its default is left out: its tag is taken back.
    bool isDefault = false;
    if (!EncodeOne(s, top, luaType, depth, &isDefault)) return false;
    if (isDefault) SetUsed(before);
    return true;
  };
  bool ok = true;
  // Both orders send the same kind of data; by number, fields follow their numbers rather than
  // their place in the plan.
  const bool byNumber = options_.encodeOrder;
  for (std::size_t i = 0; ok && i < plan->slots.size(); ++i)
    ok = encode(byNumber ? *plan->byNumber[i] : plan->slots[i]);
  lua_settop(L_, base);
  return ok;
}

// Appends the encoded message to `out`, keeping what it already held. While encoding, the string
// is stretched to its whole capacity, so its size says nothing about the bytes written until it is
// cut at the end.
bool Codec::Encode(const Type& type, int index, std::string& out) {
  if (lua_type(L_, index) != LUA_TTABLE) return Fail(std::string("table expected, got ") + luaL_typename(L_, index));
  const Schema::InUse use(schema_);
  const std::size_t before = out.size();
  out_ = &out;
  out.resize(std::max(out.capacity(), before + 256));
  out.resize(out.capacity());
  Rebase(before);
  // A negative index would point at other values once fields are pushed, so it is made absolute
  // first.
  const bool ok = EncodeMessage(type, lua_absindex(L_, index), StartDepth());
  // This cut also removes the unused tail after a success; after a failure the caller gets back
  // just the bytes it passed in.
  out.resize(ok ? Used() : before);
  // The pointers refer to the caller's string, so they are cleared before it can be changed or
  // destroyed.
  out_ = nullptr;
  begin_ = limit_ = cursor_ = nullptr;
  return ok;
}

}  // namespace Stage::Lua::Pb
