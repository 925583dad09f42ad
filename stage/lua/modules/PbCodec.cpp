#include "stage/lua/modules/PbCodec.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace Stage::Lua::Pb {
namespace {

constexpr int kMaxDepth = 100;

bool Is64Bit(FieldType t) {
  switch (t) {
    case FieldType::Int64:
    case FieldType::UInt64:
    case FieldType::SInt64:
    case FieldType::Fixed64:
    case FieldType::SFixed64: return true;
    default: return false;
  }
}

bool IsSigned(FieldType t) {
  switch (t) {
    case FieldType::UInt64:
    case FieldType::UInt32:
    case FieldType::Fixed64:
    case FieldType::Fixed32: return false;
    default: return true;
  }
}

WireType WireOf(FieldType t) {
  switch (t) {
    case FieldType::Double:
    case FieldType::Fixed64:
    case FieldType::SFixed64: return kFixed64;
    case FieldType::Float:
    case FieldType::Fixed32:
    case FieldType::SFixed32: return kFixed32;
    case FieldType::String:
    case FieldType::Bytes:
    case FieldType::Message: return kBytes;
    case FieldType::Group: return kGroupStart;
    default: return kVarint;
  }
}

bool Packed(const Field& f, FieldType t, const Type& owner) {
  if (!f.repeated() || !IsPackable(t)) return false;
  return f.packedSet ? f.packed : owner.proto3;
}

// How many values of a repeated field start here, to size its table once: the values of a
// packed piece, or the run of values under the same tag (the usual way lists are written).
int CountAhead(Reader r, std::uint32_t number, WireType wire, FieldType type) {
  constexpr int kMost = 1 << 16;  // a hint only; a longer list grows as usual
  if (wire == kBytes && IsPackable(type)) {
    std::string_view bytes;
    if (!r.Bytes(bytes)) return 0;
    switch (WireOf(type)) {
      case kFixed32: return static_cast<int>(std::min<std::size_t>(bytes.size() / 4, kMost));
      case kFixed64: return static_cast<int>(std::min<std::size_t>(bytes.size() / 8, kMost));
      default: break;
    }
    int n = 0;
    for (const char c : bytes)
      if (static_cast<unsigned char>(c) < 0x80 && ++n == kMost) break;
    return n;
  }
  int n = 0;
  std::uint32_t next = 0;
  WireType nextWire{};
  while (n < kMost && r.Skip(wire, number)) {
    ++n;
    if (r.AtEnd() || !r.Tag(next, nextWire) || next != number || nextWire != wire) break;
  }
  return n;
}

// Fields that hold a value without being present in proto3 (no presence): skipped when
// they hold their default, filled with it on decode.
bool ImplicitPresence(const Field& f, FieldType t) {
  return !f.repeated() && f.oneofName.empty() && !f.proto3Optional && t != FieldType::Message && t != FieldType::Group;
}

}  // namespace

// "#123", "#-5", "#0x1F": a 64-bit integer in text; also plain numeric text.
bool ParseIntegerText(std::string_view text, std::uint64_t& out, bool& negative) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) text.remove_prefix(1);
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (negative) out = static_cast<std::uint64_t>(-static_cast<std::int64_t>(out));
  return true;
}

bool SetOption(Options& o, std::string_view name) {
  if (name == "enum_as_name")
    o.enums = Options::Enums::Name;
  else if (name == "enum_as_value")
    o.enums = Options::Enums::Value;
  else if (name == "int64_as_number")
    o.int64 = Options::Int64::Number;
  else if (name == "int64_as_string")
    o.int64 = Options::Int64::String;
  else if (name == "int64_as_hexstring")
    o.int64 = Options::Int64::HexString;
  else if (name == "auto_default_values")
    o.defaults = Options::Defaults::Auto;
  else if (name == "use_default_values")
    o.defaults = Options::Defaults::Use;
  else if (name == "no_default_values")
    o.defaults = Options::Defaults::None;
  else if (name == "use_default_metatable")
    o.defaults = Options::Defaults::Metatable;
  else if (name == "encode_default_values")
    o.encodeDefaults = true;
  else if (name == "no_encode_default_values")
    o.encodeDefaults = false;
  else if (name == "decode_default_array")
    o.decodeDefaultArray = true;
  else if (name == "no_decode_default_array")
    o.decodeDefaultArray = false;
  else if (name == "decode_default_message")
    o.decodeDefaultMessage = true;
  else if (name == "no_decode_default_message")
    o.decodeDefaultMessage = false;
  else if (name == "enable_hooks")
    o.hooks = true;
  else if (name == "disable_hooks")
    o.hooks = false;
  else if (name == "enable_enchooks")
    o.encodeHooks = true;
  else if (name == "disable_enchooks")
    o.encodeHooks = false;
  else if (name == "encode_order")
    o.encodeOrder = true;
  else if (name == "no_encode_order")
    o.encodeOrder = false;
  else
    return false;
  return true;
}

bool Codec::Fail(std::string text) {
  if (error_.empty()) error_ = std::move(text);
  return false;
}

void Codec::PushNames(const Type& type) {
  if (type.luaNames) {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, type.luaNames);
    return;
  }
  lua_createtable(L_, static_cast<int>(type.fields.size()), 0);
  int i = 0;
  type.numbered.clear();
  for (const auto& f : type.fields) {
    f->index = ++i;
    lua_pushlstring(L_, f->name.data(), f->name.size());
    lua_rawseti(L_, -2, i);
    if (f->number > 0 && f->number < 1024) {
      const auto n = static_cast<std::size_t>(f->number);
      if (type.numbered.size() <= n) type.numbered.resize(n + 1, nullptr);
      type.numbered[n] = f.get();
    }
  }
  lua_pushvalue(L_, -1);
  type.luaNames = luaL_ref(L_, LUA_REGISTRYINDEX);
}

// ---- encoding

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
        out = static_cast<std::uint64_t>(d);
        negative = false;
        return true;
      }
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

bool Codec::IsDefault(const Field& field, FieldType type, int index) {
  switch (lua_type(L_, index)) {
    case LUA_TNUMBER: {
      const lua_Number d = lua_tonumber(L_, index);
      return d == 0 && !std::signbit(d);
    }
    case LUA_TBOOLEAN: return !lua_toboolean(L_, index);
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(L_, index, &size);
      if (type == FieldType::Enum) {
        const Type* e = schema_.Resolve(field);
        if (!e) return false;
        const auto it = e->valuesByName.find(std::string(text, size));
        return it != e->valuesByName.end() && it->second == 0;
      }
      if (type == FieldType::String || type == FieldType::Bytes) return size == 0;
      std::uint64_t v = 0;
      bool negative = false;
      return ParseIntegerText(std::string_view(text, size), v, negative) && v == 0;
    }
    default: return false;
  }
}

bool Codec::EncodeScalar(const Field& field, FieldType type, int index, std::string& out, int depth) {
  std::uint64_t v = 0;
  bool negative = false;
  switch (type) {
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::UInt32:
    case FieldType::UInt64:
      if (!ReadInteger(field, index, v, negative)) return false;
      // An int32 travels sign-extended; the narrow unsigned type keeps its low bits.
      if (type == FieldType::Int32)
        v = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(v)));
      if (type == FieldType::UInt32) v = static_cast<std::uint32_t>(v);
      PutVarint(out, v);
      return true;
    case FieldType::SInt32:
      if (!ReadInteger(field, index, v, negative)) return false;
      PutVarint(out, ZigZag32(static_cast<std::int32_t>(v)));
      return true;
    case FieldType::SInt64:
      if (!ReadInteger(field, index, v, negative)) return false;
      PutVarint(out, ZigZag64(static_cast<std::int64_t>(v)));
      return true;
    case FieldType::Fixed32:
    case FieldType::SFixed32:
      if (!ReadInteger(field, index, v, negative)) return false;
      PutFixed32(out, static_cast<std::uint32_t>(v));
      return true;
    case FieldType::Fixed64:
    case FieldType::SFixed64:
      if (!ReadInteger(field, index, v, negative)) return false;
      PutFixed64(out, v);
      return true;
    case FieldType::Bool: PutVarint(out, lua_toboolean(L_, index) ? 1 : 0); return true;
    case FieldType::Float:
    case FieldType::Double: {
      int isNumber = 0;
      const lua_Number d = lua_tonumberx(L_, index, &isNumber);
      if (!isNumber) return Fail("number expected for field '" + field.name + "', got " + luaL_typename(L_, index));
      if (type == FieldType::Float)
        PutFixed32(out, BitsOfFloat(static_cast<float>(d)));
      else
        PutFixed64(out, BitsOfDouble(d));
      return true;
    }
    case FieldType::String:
    case FieldType::Bytes: {
      if (lua_type(L_, index) != LUA_TSTRING && lua_type(L_, index) != LUA_TNUMBER)
        return Fail("string expected for field '" + field.name + "', got " + luaL_typename(L_, index));
      std::size_t size = 0;
      const char* text = lua_tolstring(L_, index, &size);
      PutBytes(out, std::string_view(text, size));
      return true;
    }
    case FieldType::Enum: {
      if (lua_type(L_, index) == LUA_TSTRING) {
        const Type* e = schema_.Resolve(field);
        std::size_t size = 0;
        const char* text = lua_tolstring(L_, index, &size);
        if (e) {
          const auto it = e->valuesByName.find(std::string(text, size));
          if (it != e->valuesByName.end()) {
            PutVarint(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(it->second)));
            return true;
          }
        }
        std::uint64_t number = 0;
        if (ParseIntegerText(std::string_view(text, size), number, negative)) {
          PutVarint(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(number))));
          return true;
        }
        return Fail("can not encode unknown enum '" + std::string(text, size) + "' at field '" + field.name + "'");
      }
      if (!ReadInteger(field, index, v, negative)) return false;
      PutVarint(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(v))));
      return true;
    }
    case FieldType::Message: {
      const Type* t = schema_.Resolve(field);
      if (!t) return Fail("type '" + field.typeName + "' of field '" + field.name + "' is not loaded");
      if (lua_type(L_, index) != LUA_TTABLE)
        return Fail("table expected at field '" + field.name + "', got " + luaL_typename(L_, index));
      LengthPrefix prefix(out);
      if (!EncodeMessage(*t, index, out, depth + 1)) return false;
      prefix.Close();
      return true;
    }
    case FieldType::Group: {  // the start tag is written; the message, then its end tag
      const Type* t = schema_.Resolve(field);
      if (!t) return Fail("type '" + field.typeName + "' of field '" + field.name + "' is not loaded");
      if (lua_type(L_, index) != LUA_TTABLE)
        return Fail("table expected at field '" + field.name + "', got " + luaL_typename(L_, index));
      if (!EncodeMessage(*t, index, out, depth + 1)) return false;
      PutTag(out, static_cast<std::uint32_t>(field.number), kGroupEnd);
      return true;
    }
    default: return Fail("field '" + field.name + "' has a type that cannot be encoded");
  }
}

bool Codec::EncodeValue(const Field& field, int index, std::string& out) {
  return EncodeScalar(field, schema_.TypeOf(field), lua_absindex(L_, index), out, 0);
}

bool Codec::EncodeMap(const Field& field, const Type& entry, int index, std::string& out, int depth) {
  const Field* key = entry.FieldNumbered(1);
  const Field* value = entry.FieldNumbered(2);
  if (!key || !value) return Fail("map entry '" + entry.fullName + "' lacks its key or value");
  const FieldType keyType = schema_.TypeOf(*key);
  const FieldType valueType = schema_.TypeOf(*value);
  lua_pushnil(L_);
  while (lua_next(L_, index)) {
    const int top = lua_gettop(L_);
    PutTag(out, static_cast<std::uint32_t>(field.number), kBytes);
    LengthPrefix prefix(out);
    PutTag(out, static_cast<std::uint32_t>(key->number), WireOf(keyType));
    bool ok = EncodeScalar(*key, keyType, top - 1, out, depth);
    if (ok) {
      PutTag(out, static_cast<std::uint32_t>(value->number), WireOf(valueType));
      ok = EncodeScalar(*value, valueType, top, out, depth);
    }
    if (!ok) {
      lua_pop(L_, 2);
      return false;
    }
    prefix.Close();
    lua_pop(L_, 1);
  }
  return true;
}

bool Codec::EncodeField(const Field& field, FieldType type, int index, std::string& out, int depth) {
  const auto number = static_cast<std::uint32_t>(field.number);
  if (type == FieldType::Message) {
    const Type* entry = schema_.Resolve(field);
    if (entry && entry->isMap && field.repeated()) {
      if (lua_type(L_, index) != LUA_TTABLE)
        return Fail("table expected at field '" + field.name + "', got " + luaL_typename(L_, index));
      return EncodeMap(field, *entry, index, out, depth);
    }
  }
  if (field.repeated()) {
    if (lua_type(L_, index) != LUA_TTABLE)
      return Fail("table expected at field '" + field.name + "', got " + luaL_typename(L_, index));
    const auto n = static_cast<lua_Integer>(lua_rawlen(L_, index));
    if (n == 0) return true;
    if (Packed(field, type, *field.owner)) {
      PutTag(out, number, kBytes);
      LengthPrefix prefix(out);
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L_, index, i);
        const bool ok = EncodeScalar(field, type, lua_gettop(L_), out, depth);
        lua_pop(L_, 1);
        if (!ok) return false;
      }
      prefix.Close();
      return true;
    }
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L_, index, i);
      PutTag(out, number, WireOf(type));
      const bool ok = EncodeScalar(field, type, lua_gettop(L_), out, depth);
      lua_pop(L_, 1);
      if (!ok) return false;
    }
    return true;
  }
  if (field.owner->proto3 && !options_.encodeDefaults && ImplicitPresence(field, type) && IsDefault(field, type, index))
    return true;
  PutTag(out, number, WireOf(type));
  return EncodeScalar(field, type, index, out, depth);
}

bool Codec::EncodeMessage(const Type& type, int index, std::string& out, int depth) {
  if (depth > kMaxDepth) return Fail("message nested too deeply (a cycle?) at '" + type.fullName + "'");
  if (!lua_checkstack(L_, 8)) return Fail("message nested too deeply");
  int popHook = 0;
  if (options_.encodeHooks && side_.encodeHooks) {
    lua_pushlstring(L_, type.fullName.data(), type.fullName.size());
    if (lua_rawget(L_, side_.encodeHooks) == LUA_TFUNCTION) {
      lua_pushvalue(L_, index);
      if (lua_pcall(L_, 1, 1, 0) != LUA_OK) {
        std::string message = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "(error in an encode hook)";
        lua_pop(L_, 1);
        return Fail(message);
      }
      if (lua_isnil(L_, -1)) {
        lua_pop(L_, 1);
      } else {
        if (lua_type(L_, -1) != LUA_TTABLE) {
          lua_pop(L_, 1);
          return Fail("the encode hook of '" + type.fullName + "' gave no table");
        }
        index = lua_gettop(L_);
        popHook = 1;
      }
    } else {
      lua_pop(L_, 1);
    }
  }
  PushNames(type);
  const int names = lua_gettop(L_);
  const auto encode = [&](const Field& f) {
    lua_rawgeti(L_, names, f.index);
    if (lua_rawget(L_, index) == LUA_TNIL) {
      lua_pop(L_, 1);
      return true;
    }
    const bool ok = EncodeField(f, f.type != FieldType::None ? f.type : schema_.TypeOf(f), names + 1, out, depth);
    lua_pop(L_, 1);
    return ok;
  };
  bool ok = true;
  if (options_.encodeOrder) {
    for (const auto& [number, f] : type.fieldsByNumber)
      if (!(ok = encode(*f))) break;
  } else {
    for (const auto& f : type.fields)
      if (!(ok = encode(*f))) break;
  }
  lua_pop(L_, 1 + popHook);
  return ok;
}

bool Codec::Encode(const Type& type, int index, std::string& out) {
  if (lua_type(L_, index) != LUA_TTABLE) return Fail(std::string("table expected, got ") + luaL_typename(L_, index));
  out.reserve(out.size() + 256);
  return EncodeMessage(type, lua_absindex(L_, index), out, 0);
}

// ---- decoding

void Codec::PushInteger64(std::uint64_t v, bool isSigned) {
  const bool fits32 = isSigned
                          ? (static_cast<std::int64_t>(v) >= INT32_MIN && static_cast<std::int64_t>(v) <= UINT32_MAX)
                          : v <= UINT32_MAX;
  if (options_.int64 == Options::Int64::Number || fits32) {
    lua_pushinteger(L_, static_cast<lua_Integer>(v));
    return;
  }
  char text[32];
  if (options_.int64 == Options::Int64::String) {
    if (isSigned)
      std::snprintf(text, sizeof text, "#%" PRId64, static_cast<std::int64_t>(v));
    else
      std::snprintf(text, sizeof text, "#%" PRIu64, v);
  } else {
    std::snprintf(text, sizeof text, "#0x%" PRIX64, v);
  }
  lua_pushstring(L_, text);
}

void Codec::PushEnum(const Field& field, std::int32_t number) {
  if (options_.enums == Options::Enums::Name) {
    if (const Type* e = schema_.Resolve(field)) {
      const auto it = e->namesByNumber.find(number);
      if (it != e->namesByNumber.end()) {
        lua_pushlstring(L_, it->second.data(), it->second.size());
        return;
      }
    }
  }
  lua_pushinteger(L_, number);  // open enums keep numbers they do not name
}

bool Codec::DecodeValue(const Field& field, FieldType type, Reader& r, WireType wire, int depth) {
  const char* start = r.position();
  const auto mismatch = [&]() {
    r.SetPosition(start);
    return Fail("type mismatch for field '" + field.name + "' at offset " + std::to_string(r.Offset()) + ", " +
                std::string(FieldTypeName(type)) + " expected");
  };
  const auto malformed = [&]() {
    r.SetPosition(start);
    return Fail("invalid " + std::string(FieldTypeName(type)) + " for field '" + field.name + "' at offset " +
                std::to_string(r.Offset()));
  };
  if (wire != WireOf(type)) return mismatch();
  std::uint64_t v = 0;
  std::uint32_t v32 = 0;
  std::string_view bytes;
  switch (type) {
    case FieldType::Int32:
      if (!r.Varint(v)) return malformed();
      lua_pushinteger(L_, static_cast<std::int32_t>(v));
      return true;
    case FieldType::UInt32:
      if (!r.Varint(v)) return malformed();
      lua_pushinteger(L_, static_cast<std::uint32_t>(v));
      return true;
    case FieldType::Int64:
    case FieldType::UInt64:
      if (!r.Varint(v)) return malformed();
      PushInteger64(v, type == FieldType::Int64);
      return true;
    case FieldType::SInt32:
      if (!r.Varint(v)) return malformed();
      lua_pushinteger(L_, UnZigZag32(static_cast<std::uint32_t>(v)));
      return true;
    case FieldType::SInt64:
      if (!r.Varint(v)) return malformed();
      PushInteger64(static_cast<std::uint64_t>(UnZigZag64(v)), true);
      return true;
    case FieldType::Bool:
      if (!r.Varint(v)) return malformed();
      lua_pushboolean(L_, v != 0);
      return true;
    case FieldType::Enum:
      if (!r.Varint(v)) return malformed();
      PushEnum(field, static_cast<std::int32_t>(v));
      return true;
    case FieldType::Fixed32:
      if (!r.Fixed32(v32)) return malformed();
      lua_pushinteger(L_, v32);
      return true;
    case FieldType::SFixed32:
      if (!r.Fixed32(v32)) return malformed();
      lua_pushinteger(L_, static_cast<std::int32_t>(v32));
      return true;
    case FieldType::Float:
      if (!r.Fixed32(v32)) return malformed();
      lua_pushnumber(L_, static_cast<lua_Number>(FloatOfBits(v32)));
      return true;
    case FieldType::Fixed64:
    case FieldType::SFixed64:
      if (!r.Fixed64(v)) return malformed();
      PushInteger64(v, type == FieldType::SFixed64);
      return true;
    case FieldType::Double:
      if (!r.Fixed64(v)) return malformed();
      lua_pushnumber(L_, DoubleOfBits(v));
      return true;
    case FieldType::String:
    case FieldType::Bytes:
      if (!r.Bytes(bytes)) return malformed();
      lua_pushlstring(L_, bytes.data(), bytes.size());
      return true;
    case FieldType::Message: {
      const Type* t = schema_.Resolve(field);
      if (!t) return Fail("type '" + field.typeName + "' of field '" + field.name + "' is not loaded");
      if (!r.Bytes(bytes)) return malformed();
      Reader sub = r.Sub(bytes);
      lua_createtable(L_, 0, static_cast<int>(t->fields.size()));
      return DecodeMessage(*t, sub, depth + 1);
    }
    case FieldType::Group: {
      const Type* t = schema_.Resolve(field);
      if (!t) return Fail("type '" + field.typeName + "' of field '" + field.name + "' is not loaded");
      if (!r.Group(static_cast<std::uint32_t>(field.number), bytes)) return malformed();
      Reader sub = r.Sub(bytes);
      lua_createtable(L_, 0, static_cast<int>(t->fields.size()));
      return DecodeMessage(*t, sub, depth + 1);
    }
    default: return mismatch();
  }
}

bool Codec::DecodeMapEntry(const Field& field, const Type& entry, Reader& r, int depth) {
  const Field* key = entry.FieldNumbered(1);
  const Field* value = entry.FieldNumbered(2);
  if (!key || !value) return Fail("map entry '" + entry.fullName + "' lacks its key or value");
  std::string_view bytes;
  const char* start = r.position();
  if (!r.Bytes(bytes)) {
    r.SetPosition(start);
    return Fail("invalid map entry for field '" + field.name + "' at offset " + std::to_string(r.Offset()));
  }
  Reader sub = r.Sub(bytes);
  const int base = lua_gettop(L_);  // the map table
  bool haveKey = false;
  bool haveValue = false;
  lua_pushnil(L_);
  lua_pushnil(L_);
  std::uint32_t number = 0;
  WireType wire{};
  while (!sub.AtEnd()) {
    if (!sub.Tag(number, wire)) {
      lua_settop(L_, base);
      return Fail("invalid tag at offset " + std::to_string(sub.Offset()));
    }
    const Field* f = number == 1 ? key : number == 2 ? value : nullptr;
    if (!f) {
      if (!sub.Skip(wire, number)) {
        lua_settop(L_, base);
        return Fail("invalid value at offset " + std::to_string(sub.Offset()));
      }
      continue;
    }
    if (!DecodeValue(*f, schema_.TypeOf(*f), sub, wire, depth)) {
      lua_settop(L_, base);
      return false;
    }
    lua_replace(L_, base + static_cast<int>(number));
    (number == 1 ? haveKey : haveValue) = true;
  }
  if (!haveKey) {
    PushFieldDefault(*key);
    lua_replace(L_, base + 1);
  }
  if (!haveValue) {
    if (schema_.TypeOf(*value) == FieldType::Message) {
      lua_newtable(L_);
    } else {
      PushFieldDefault(*value);
    }
    lua_replace(L_, base + 2);
  }
  lua_rawset(L_, base);
  return true;
}

bool Codec::RunHook(int hooksTable, const Type& type) {
  lua_pushlstring(L_, type.fullName.data(), type.fullName.size());
  if (lua_rawget(L_, hooksTable) != LUA_TFUNCTION) {
    lua_pop(L_, 1);
    return true;
  }
  lua_pushvalue(L_, -2);
  if (lua_pcall(L_, 1, 1, 0) != LUA_OK) {
    std::string message = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "(error in a decode hook)";
    lua_pop(L_, 1);
    return Fail(message);
  }
  if (lua_isnil(L_, -1))
    lua_pop(L_, 1);
  else
    lua_replace(L_, -2);  // the hook's value stands for the message
  return true;
}

// The message's table is on top; fields are filled in, then defaults and hooks.
bool Codec::DecodeMessage(const Type& type, Reader& r, int depth) {
  if (depth > kMaxDepth) return Fail("message nested too deeply at offset " + std::to_string(r.Offset()));
  if (!lua_checkstack(L_, 8)) return Fail("message nested too deeply");
  const int table = lua_gettop(L_);
  PushNames(type);
  const int names = table + 1;
  Seen seen;
  const auto fail = [&](std::string text) {
    lua_settop(L_, table);
    return Fail(std::move(text));
  };
  std::uint32_t number = 0;
  WireType wire{};
  while (!r.AtEnd()) {
    if (!r.Tag(number, wire)) return fail("invalid tag at offset " + std::to_string(r.Offset()));
    const Field* f = type.FastFieldNumbered(number);
    if (!f) {
      const std::size_t at = r.Offset();
      if (!r.Skip(wire, number))
        return fail("invalid value of unknown field " + std::to_string(number) + " at offset " + std::to_string(at));
      continue;
    }
    const FieldType ft = f->type != FieldType::None ? f->type : schema_.TypeOf(*f);
    seen.Mark(f->index);
    lua_rawgeti(L_, names, f->index);  // the key, below the value
    if (f->repeated()) {
      lua_pushvalue(L_, -1);
      if (lua_rawget(L_, table) != LUA_TTABLE) {
        lua_pop(L_, 1);
        const int ahead = CountAhead(r, number, wire, ft);
        const Type* maybeMap = ft == FieldType::Message ? schema_.Resolve(*f) : nullptr;
        if (maybeMap && maybeMap->isMap)
          lua_createtable(L_, 0, ahead);
        else
          lua_createtable(L_, ahead, 0);
        lua_pushvalue(L_, -2);
        lua_pushvalue(L_, -2);
        lua_rawset(L_, table);
      }
      const int list = lua_gettop(L_);
      const Type* entry = ft == FieldType::Message ? schema_.Resolve(*f) : nullptr;
      bool ok = true;
      if (entry && entry->isMap) {
        ok = wire == kBytes ? DecodeMapEntry(*f, *entry, r, depth + 1)
                            : Fail("type mismatch for field '" + f->name + "' at offset " + std::to_string(r.Offset()));
      } else if (wire == kBytes && IsPackable(ft)) {
        std::string_view bytes;
        const std::size_t at = r.Offset();
        if (!r.Bytes(bytes)) {
          ok = Fail("invalid packed field '" + f->name + "' at offset " + std::to_string(at));
        } else {
          Reader packed = r.Sub(bytes);
          auto n = static_cast<lua_Integer>(lua_rawlen(L_, list));
          while (ok && !packed.AtEnd()) {
            ok = DecodeValue(*f, ft, packed, WireOf(ft), depth);
            if (ok) lua_rawseti(L_, list, ++n);
          }
        }
      } else {
        ok = DecodeValue(*f, ft, r, wire, depth);
        if (ok) lua_rawseti(L_, list, static_cast<lua_Integer>(lua_rawlen(L_, list)) + 1);
      }
      lua_settop(L_, names);
      if (!ok) return fail({});
      continue;
    }
    if (!DecodeValue(*f, ft, r, wire, depth)) return fail({});
    lua_rawset(L_, table);
    if (!f->oneofName.empty()) {
      // The oneof names the member that was set last.
      lua_pushlstring(L_, f->oneofName.data(), f->oneofName.size());
      lua_rawgeti(L_, names, f->index);
      lua_rawset(L_, table);
    }
  }
  const bool filled = FillDefaults(type, table, names, seen, depth);
  lua_settop(L_, table);
  if (!filled) return false;
  if (options_.hooks && side_.hooks) return RunHook(side_.hooks, type);
  return true;
}

void Codec::PushFieldDefault(const Field& field) {
  const FieldType type = schema_.TypeOf(field);
  const std::string* text = field.defaultText ? &*field.defaultText : nullptr;
  switch (type) {
    case FieldType::String:
    case FieldType::Bytes:
      if (text)
        lua_pushlstring(L_, text->data(), text->size());
      else
        lua_pushliteral(L_, "");
      return;
    case FieldType::Bool: lua_pushboolean(L_, text && *text == "true"); return;
    case FieldType::Float:
    case FieldType::Double: {
      double d = 0;
      if (text) {
        if (*text == "inf")
          d = HUGE_VAL;
        else if (*text == "-inf")
          d = -HUGE_VAL;
        else if (*text == "nan")
          d = std::nan("");
        else if (lua_stringtonumber(L_, text->c_str()))
          d = lua_tonumber(L_, -1), lua_pop(L_, 1);
      }
      lua_pushnumber(L_, d);
      return;
    }
    case FieldType::Enum: {
      const Type* e = schema_.Resolve(field);
      if (text && e && e->valuesByName.count(*text)) {
        if (options_.enums == Options::Enums::Name)
          lua_pushlstring(L_, text->data(), text->size());
        else
          lua_pushinteger(L_, e->valuesByName.at(*text));
        return;
      }
      // Without a (usable) default: the first value, as the language rules have it.
      if (e && !e->values.empty()) {
        if (options_.enums == Options::Enums::Name)
          lua_pushlstring(L_, e->values.front().name.data(), e->values.front().name.size());
        else
          lua_pushinteger(L_, e->values.front().number);
        return;
      }
      lua_pushinteger(L_, 0);
      return;
    }
    case FieldType::Message:
    case FieldType::Group:
    case FieldType::None: lua_pushnil(L_); return;
    default: {
      std::uint64_t v = 0;
      bool negative = false;
      // A default text that is no number (one compiler writes "nil") gives zero.
      if (!text || !ParseIntegerText(*text, v, negative)) v = 0;
      if (Is64Bit(type))
        PushInteger64(v, IsSigned(type));
      else if (IsSigned(type))
        lua_pushinteger(L_, static_cast<std::int32_t>(v));
      else
        lua_pushinteger(L_, static_cast<std::uint32_t>(v));
      return;
    }
  }
}

void Codec::PushDefaults(const Type& type) {
  lua_createtable(L_, 0, static_cast<int>(type.fields.size()));
  for (const auto& f : type.fields) {
    const FieldType ft = schema_.TypeOf(*f);
    if (!ImplicitPresence(*f, ft) && !(f->defaultText && !f->repeated())) continue;
    if (ft == FieldType::Message || ft == FieldType::Group) continue;
    lua_pushlstring(L_, f->name.data(), f->name.size());
    PushFieldDefault(*f);
    lua_rawset(L_, -3);
  }
}

bool Codec::FillDefaults(const Type& type, int table, int names, const Seen& seen, int depth) {
  Options::Defaults mode = options_.defaults;
  if (mode == Options::Defaults::Auto) mode = type.proto3 ? Options::Defaults::Use : Options::Defaults::None;
  if (mode == Options::Defaults::None && !options_.decodeDefaultArray && !options_.decodeDefaultMessage) return true;
  if (mode == Options::Defaults::Metatable && side_.defaults) {
    // The type's defaults table as __index: absent fields read their defaults.
    lua_pushlstring(L_, type.fullName.data(), type.fullName.size());
    if (lua_rawget(L_, side_.defaults) != LUA_TTABLE) {
      lua_pop(L_, 1);
      PushDefaults(type);
      lua_pushlstring(L_, type.fullName.data(), type.fullName.size());
      lua_pushvalue(L_, -2);
      lua_rawset(L_, side_.defaults);
    }
    lua_createtable(L_, 0, 1);
    lua_insert(L_, -2);
    lua_setfield(L_, -2, "__index");
    lua_setmetatable(L_, table);
  }
  for (const auto& f : type.fields) {
    const FieldType ft = schema_.TypeOf(*f);
    const bool wantArray = f->repeated() && options_.decodeDefaultArray;
    const bool wantMessage =
        !f->repeated() && ft == FieldType::Message && options_.decodeDefaultMessage && f->oneofName.empty();
    const bool wantScalar = mode == Options::Defaults::Use && !f->repeated() && ft != FieldType::Message &&
                            ft != FieldType::Group && (type.proto3 ? ImplicitPresence(*f, ft) : f->oneofName.empty());
    if (!wantArray && !wantMessage && !wantScalar) continue;
    if (seen.Has(f->index)) continue;
    lua_rawgeti(L_, names, f->index);
    if (lua_rawget(L_, table) != LUA_TNIL) {
      lua_pop(L_, 1);
      continue;
    }
    lua_pop(L_, 1);
    lua_rawgeti(L_, names, f->index);
    if (wantArray) {
      lua_newtable(L_);
    } else if (wantMessage) {
      const Type* t = schema_.Resolve(*f);
      if (!t || depth >= kMaxDepth / 2) {  // a type that holds itself gets no endless default
        lua_pop(L_, 1);
        continue;
      }
      lua_newtable(L_);
      Reader none;
      if (!DecodeMessage(*t, none, depth + 1)) return false;
    } else {
      PushFieldDefault(*f);
    }
    lua_rawset(L_, table);
  }
  return true;
}

bool Codec::Decode(const Type& type, std::string_view bytes, int into) {
  const int top = lua_gettop(L_);
  if (into)
    lua_pushvalue(L_, into);
  else
    lua_createtable(L_, 0, static_cast<int>(type.fields.size()));
  Reader r(bytes);
  if (DecodeMessage(type, r, 0)) return true;
  lua_settop(L_, top);
  return false;
}

}  // namespace Stage::Lua::Pb
