/*
 * Turns integer text, option names and schema defaults into the values the codec works with, and
 * pushes 64-bit integers, enums and defaults in the form the options ask for. PushDefaults walks a
 * type's fields and lets PushFieldDefault push each value; 64-bit integers go on through
 * PushInteger64 and, when text is wanted, PushInteger64Text, whose "#" form ParseIntegerText can
 * read back. PushNames and CallHook keep state that outlasts one call: the cached name tables and
 * the shared depth count. Every Push method here leaves exactly one value on the Lua stack, and
 * callers index the stack on that basis.
 */
#include "stage/lua/modules/PbCodec.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <utility>

namespace Stage::Lua::Pb {
namespace {

// Selects the integers that PushFieldDefault sends through PushInteger64, and so the ones the
// int64 option applies to.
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

// The default branch also takes in types that are no integers; PushFieldDefault has dealt with
// those before it asks.
bool IsSigned(FieldType t) {
  switch (t) {
    case FieldType::UInt64:
    case FieldType::UInt32:
    case FieldType::Fixed64:
    case FieldType::Fixed32: return false;
    default: return true;
  }
}

}  // namespace

// "#123", "#-5", "#0x1F": a 64-bit integer in text; also plain numeric text.
bool ParseIntegerText(std::string_view text, std::uint64_t& out, bool& negative) {
  // The prefixes come off in a fixed order: "#", then one sign, then "0x". "#-0x1F" becomes "1F"
  // in base 16, 31, and is negated at the end.
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) text.remove_prefix(1);
  int base = 10;
  // More than two characters are required, so a bare "0x" stays decimal and is refused because
  // parsing stops at the "x".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  // Overflow and trailing characters both fail, but "12abc" has by then put 12 in `out`, so a
  // caller must not use `out` after false.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // The result is the two's complement pattern: "-5" gives 0xFFFFFFFFFFFFFFFB.
  if (negative) out = static_cast<std::uint64_t>(-static_cast<std::int64_t>(out));
  return true;
}

// Names of one group overwrite each other, so the last one set wins; an unknown name changes
// nothing.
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

// Keeps the first error, the one nearest the cause, while outer levels fail in turn. The constant
// false lets a caller fail and return in one statement.
bool Codec::Fail(std::string text) {
  if (error_.empty()) error_ = std::move(text);
  return false;
}

int Codec::CallHook(int args, int depth) {
  // The call itself and its message count a level each, so hooks that call the codec reach
  // the depth limit well before Lua's own limit of nested C calls.
  const int outer = nesting_ ? std::exchange(*nesting_, depth + 2) : 0;
  // A failing hook comes back as a status, so the depth count is restored either way. With the
  // hook run at depth 3, codec calls inside it start from 5. One value is left on the stack: the
  // result or the error.
  const int status = lua_pcall(L_, args, 1, 0);
  if (nesting_) *nesting_ = outer;
  return status;
}

void Codec::PushNames(const Type& type, const Plan& plan) {
  // The flag sits on the plan but the table in Lua, so the flag alone is not enough: if the keys
  // table has no entry, the value just fetched is popped and the names are built again.
  if (plan.namesMade && lua_rawgeti(L_, side_.keys, type.id) == LUA_TTABLE) return;
  if (plan.namesMade) lua_pop(L_, 1);
  lua_createtable(L_, static_cast<int>(plan.slots.size()), 0);
  for (const Slot& s : plan.slots) {
    lua_pushlstring(L_, s.field->name.data(), s.field->name.size());
    lua_rawseti(L_, -2, s.index);
  }
  // Storing pops a value, so a copy is stored and the table itself stays on top for the caller.
  lua_pushvalue(L_, -1);
  lua_rawseti(L_, side_.keys, type.id);
  plan.namesMade = true;
}

void Codec::PushInteger64Text(std::uint64_t v, bool isSigned) {
  // Signed values count as short from INT32_MIN up to UINT32_MAX. With the String option
  // 4294967295 is pushed as an integer and 4294967296 as "#4294967296"; with HexString the latter
  // is "#0x100000000".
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

void Codec::PushEnum(const Slot& slot, std::int32_t number) {
  if (options_.enums == Options::Enums::Name) {
    if (const Type* e = slot.sub) {
      const auto it = e->namesByNumber.find(number);
      if (it != e->namesByNumber.end()) {
        lua_pushlstring(L_, it->second.data(), it->second.size());
        return;
      }
    }
  }
  lua_pushinteger(L_, number);  // open enums keep numbers they do not name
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
        // Lua's own number conversion refuses "inf" and "nan", so they are matched by hand. Text
        // that is no number leaves zero.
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
      // Reached when the enum type is unresolved or has no values; the result is a number even
      // when names are asked for.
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
      // The narrower types are cut to 32 bits, so "4294967295" gives -1 for a signed field.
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
    // Leaves out fields that have neither implicit presence nor a default text; a default text on
    // a repeated field does not count.
    if (!ImplicitPresence(*f, ft) && !(f->defaultText && !f->repeated())) continue;
    if (ft == FieldType::Message || ft == FieldType::Group) continue;
    // The key goes below its value, and rawset takes both, which leaves the table on top for the
    // next field and for the caller.
    lua_pushlstring(L_, f->name.data(), f->name.size());
    PushFieldDefault(*f);
    lua_rawset(L_, -3);
  }
}

}  // namespace Stage::Lua::Pb
