// Wire bytes to Lua tables: fields found by number in the type's plan, keys taken from its
// names table, the values of a list appended while the list stays on the stack.
#include <algorithm>
#include <bit>
#include <string>

#include "stage/lua/modules/PbCodec.h"

namespace Stage::Lua::Pb {
namespace {

constexpr int kMaxDecodeDepth = 100;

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

}  // namespace

bool Codec::Mismatch(const Slot& slot, Reader& r) {
  return Fail("type mismatch for field '" + slot.field->name + "' at offset " + std::to_string(r.Offset()) + ", " +
              std::string(FieldTypeName(slot.type)) + " expected");
}

bool Codec::Malformed(const Slot& slot, Reader& r, const char* start) {
  r.SetPosition(start);
  return Fail("invalid " + std::string(FieldTypeName(slot.type)) + " for field '" + slot.field->name + "' at offset " +
              std::to_string(r.Offset()));
}

// Pushes one value; a read that fails leaves the reader where the value began.
bool Codec::DecodeValue(const Slot& slot, Reader& r, WireType wire, int depth) {
  if (wire != slot.wire) return Mismatch(slot, r);
  const char* start = r.position();
  std::uint64_t v = 0;
  std::uint32_t v32 = 0;
  std::string_view bytes;
  switch (slot.type) {
    case FieldType::Int32:
      if (!r.Varint(v)) break;
      lua_pushinteger(L_, static_cast<std::int32_t>(v));
      return true;
    case FieldType::UInt32:
      if (!r.Varint(v)) break;
      lua_pushinteger(L_, static_cast<std::uint32_t>(v));
      return true;
    case FieldType::Int64:
    case FieldType::UInt64:
      if (!r.Varint(v)) break;
      PushInteger64(v, slot.type == FieldType::Int64);
      return true;
    case FieldType::SInt32:
      if (!r.Varint(v)) break;
      lua_pushinteger(L_, UnZigZag32(static_cast<std::uint32_t>(v)));
      return true;
    case FieldType::SInt64:
      if (!r.Varint(v)) break;
      PushInteger64(static_cast<std::uint64_t>(UnZigZag64(v)), true);
      return true;
    case FieldType::Bool:
      if (!r.Varint(v)) break;
      lua_pushboolean(L_, v != 0);
      return true;
    case FieldType::Enum:
      if (!r.Varint(v)) break;
      PushEnum(slot, static_cast<std::int32_t>(v));
      return true;
    case FieldType::Fixed32:
      if (!r.Fixed32(v32)) break;
      lua_pushinteger(L_, v32);
      return true;
    case FieldType::SFixed32:
      if (!r.Fixed32(v32)) break;
      lua_pushinteger(L_, static_cast<std::int32_t>(v32));
      return true;
    case FieldType::Float:
      if (!r.Fixed32(v32)) break;
      lua_pushnumber(L_, static_cast<lua_Number>(FloatOfBits(v32)));
      return true;
    case FieldType::Fixed64:
    case FieldType::SFixed64:
      if (!r.Fixed64(v)) break;
      PushInteger64(v, slot.type == FieldType::SFixed64);
      return true;
    case FieldType::Double:
      if (!r.Fixed64(v)) break;
      lua_pushnumber(L_, DoubleOfBits(v));
      return true;
    case FieldType::String:
    case FieldType::Bytes:
      if (!r.Bytes(bytes)) break;
      lua_pushlstring(L_, bytes.data(), bytes.size());
      return true;
    case FieldType::Message:
    case FieldType::Group: return DecodeNested(slot, r, depth);
    default: return Mismatch(slot, r);
  }
  return Malformed(slot, r, start);
}

// Apart from the scalars, which then keep few registers to save.
bool Codec::DecodeNested(const Slot& slot, Reader& r, int depth) {
  const char* start = r.position();
  const Field& field = *slot.field;
  if (!slot.sub) return Fail("type '" + field.typeName + "' of field '" + field.name + "' is not loaded");
  std::string_view bytes;
  if (slot.type == FieldType::Message ? !r.Bytes(bytes) : !r.Group(static_cast<std::uint32_t>(field.number), bytes))
    return Malformed(slot, r, start);
  Reader sub = r.Sub(bytes);
  lua_createtable(L_, 0, static_cast<int>(slot.sub->fields.size()));
  return DecodeMessage(*slot.sub, sub, depth + 1);
}

// One entry into the map table at `map`.
bool Codec::DecodeMapEntry(const Slot& slot, const Plan& entry, int map, Reader& r, int depth) {
  const Slot* key = entry.Numbered(1);
  const Slot* value = entry.Numbered(2);
  if (!key || !value) return Fail("map entry '" + slot.sub->fullName + "' lacks its key or value");
  std::string_view bytes;
  const char* start = r.position();
  if (!r.Bytes(bytes)) {
    r.SetPosition(start);
    return Fail("invalid map entry for field '" + slot.field->name + "' at offset " + std::to_string(r.Offset()));
  }
  Reader sub = r.Sub(bytes);
  std::uint32_t number = 0;
  WireType wire{};
  // The usual entry: its key, then its value, nothing else. Only for scalar values: reading
  // one again (when the entry is otherwise) has no effects, where a message could run hooks.
  if (value->type != FieldType::Message && value->type != FieldType::Group) {
    Reader quick = sub;
    if (quick.Tag(number, wire) && number == 1 && wire == key->wire && DecodeValue(*key, quick, wire, depth)) {
      if (quick.Tag(number, wire) && number == 2 && wire == value->wire && DecodeValue(*value, quick, wire, depth)) {
        if (quick.AtEnd()) {
          lua_rawset(L_, map);
          return true;
        }
        lua_pop(L_, 1);
      }
      lua_pop(L_, 1);
    }
    error_.clear();  // a quick read that failed is read again below, and words its own error
  }
  const int base = lua_gettop(L_);
  bool haveKey = false;
  bool haveValue = false;
  lua_pushnil(L_);
  lua_pushnil(L_);
  while (!sub.AtEnd()) {
    if (!sub.Tag(number, wire)) {
      lua_settop(L_, base);
      return Fail("invalid tag at offset " + std::to_string(sub.Offset()));
    }
    const Slot* s = number == 1 ? key : number == 2 ? value : nullptr;
    if (!s) {
      if (!sub.Skip(wire, number)) {
        lua_settop(L_, base);
        return Fail("invalid value at offset " + std::to_string(sub.Offset()));
      }
      continue;
    }
    if (!DecodeValue(*s, sub, wire, depth)) {
      lua_settop(L_, base);
      return false;
    }
    lua_replace(L_, base + static_cast<int>(number));
    (number == 1 ? haveKey : haveValue) = true;
  }
  if (!haveKey) {
    PushFieldDefault(*key->field);
    lua_replace(L_, base + 1);
  }
  if (!haveValue) {
    if (value->type == FieldType::Message)
      lua_newtable(L_);
    else
      PushFieldDefault(*value->field);
    lua_replace(L_, base + 2);
  }
  lua_rawset(L_, map);
  return true;
}

bool Codec::RunHook(int hooksTable, const Type& type, int depth) {
  lua_pushlstring(L_, type.fullName.data(), type.fullName.size());
  if (lua_rawget(L_, hooksTable) != LUA_TFUNCTION) {
    lua_pop(L_, 1);
    return true;
  }
  lua_pushvalue(L_, -2);
  if (CallHook(1, depth) != LUA_OK) {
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

// A run of values of a repeated field, the first under `wire`, the rest under the field's own
// tag: appended to its list in the table at `table`, made when the table lacks one.
bool Codec::DecodeList(const Slot& s, Reader& r, WireType wire, int table, int names, bool absent, int depth) {
  const int list = names + 1;
  bool made = absent;
  if (!made) {
    lua_rawgeti(L_, names, s.index);
    made = lua_rawget(L_, table) != LUA_TTABLE;
    if (made) lua_pop(L_, 1);
  }
  if (made) {
    const int ahead = CountAhead(r, static_cast<std::uint32_t>(s.field->number), wire, s.type);
    if (s.map)
      lua_createtable(L_, 0, ahead);
    else
      lua_createtable(L_, ahead, 0);
    lua_rawgeti(L_, names, s.index);
    lua_pushvalue(L_, list);
    lua_rawset(L_, table);
  }
  bool ok = true;
  if (s.map) {
    const Plan& entry = PlanOf(schema_, *s.sub);
    do {
      ok = wire == kBytes
               ? DecodeMapEntry(s, entry, list, r, depth + 1)
               : Fail("type mismatch for field '" + s.field->name + "' at offset " + std::to_string(r.Offset()));
      wire = static_cast<WireType>(s.tagWire);
    } while (ok && r.TakeTag(s.tag, s.tagSize));
    lua_settop(L_, names);
    return ok;
  }
  auto length = made ? lua_Integer{0} : static_cast<lua_Integer>(lua_rawlen(L_, list));
  const auto valueWire = static_cast<WireType>(s.wire);
  do {
    if (wire == kBytes && s.packable) {
      std::string_view bytes;
      const std::size_t at = r.Offset();
      if (!r.Bytes(bytes)) {
        ok = Fail("invalid packed field '" + s.field->name + "' at offset " + std::to_string(at));
      } else {
        Reader packed = r.Sub(bytes);
        while (ok && !packed.AtEnd()) {
          ok = DecodeValue(s, packed, valueWire, depth);
          if (ok) lua_rawseti(L_, list, ++length);
        }
      }
    } else {
      ok = DecodeValue(s, r, wire, depth);
      if (ok) lua_rawseti(L_, list, ++length);
    }
    wire = static_cast<WireType>(s.tagWire);
  } while (ok && r.TakeTag(s.tag, s.tagSize));
  lua_settop(L_, names);
  return ok;
}

// The message's table is on top; fields are filled in, then defaults and hooks.
bool Codec::DecodeMessage(const Type& type, Reader& r, int depth, bool fresh) {
  if (depth > kMaxDecodeDepth) return Fail("message nested too deeply at offset " + std::to_string(r.Offset()));
  if (!lua_checkstack(L_, 8)) return Fail("message nested too deeply");
  const int table = lua_gettop(L_);
  const Plan& plan = PlanOf(schema_, type);
  PushNames(type, plan);
  const int names = table + 1;
  Seen seen;
  const auto fail = [&](std::string text) {
    lua_settop(L_, table);
    return Fail(std::move(text));
  };
  // Messages are mostly written in declaration order: the field after the last one is tried
  // first, by its tag's bytes, before any look-up.
  const Slot* const end = plan.slots.data() + plan.slots.size();
  const Slot* next = plan.slots.data();
  std::uint32_t number = 0;
  WireType wire{};
  while (!r.AtEnd()) {
    const Slot* s = next;
    if (s != end && r.TakeTag(s->tag, s->tagSize)) {
      wire = static_cast<WireType>(s->tagWire);
    } else {
      if (!r.Tag(number, wire)) return fail("invalid tag at offset " + std::to_string(r.Offset()));
      s = plan.Numbered(number);
      if (!s) {
        const std::size_t at = r.Offset();
        if (!r.Skip(wire, number))
          return fail("invalid value of unknown field " + std::to_string(number) + " at offset " + std::to_string(at));
        continue;
      }
    }
    next = s + 1;
    if (s->repeated) {
      const bool absent = fresh && !seen.Has(s->index) && s->index <= Seen::kTracked;
      seen.Mark(s->index);
      if (!DecodeList(*s, r, wire, table, names, absent, depth)) return fail({});
      continue;
    }
    seen.Mark(s->index);
    lua_rawgeti(L_, names, s->index);  // the key, below the value
    if (!DecodeValue(*s, r, wire, depth)) return fail({});
    lua_rawset(L_, table);
    if (s->oneof) {
      // The oneof names the member that was set last.
      lua_pushlstring(L_, s->field->oneofName.data(), s->field->oneofName.size());
      lua_rawgeti(L_, names, s->index);
      lua_rawset(L_, table);
    }
  }
  const bool filled = FillDefaults(type, plan, table, names, seen, depth, fresh);
  lua_settop(L_, table);
  if (!filled) return false;
  if (options_.hooks && side_.hooks) return RunHook(side_.hooks, type, depth);
  return true;
}

bool Codec::FillDefaults(const Type& type, const Plan& plan, int table, int names, const Seen& seen, int depth,
                         bool fresh) {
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
  // Whether the field is still to be filled: not on the wire, and not in a table decoded into.
  const auto absent = [&](const Slot& s) {
    if (seen.Has(s.index)) return false;
    if (fresh && s.index <= Seen::kTracked) return true;
    lua_rawgeti(L_, names, s.index);
    const bool empty = lua_rawget(L_, table) == LUA_TNIL;
    lua_pop(L_, 1);
    return empty;
  };
  // All of them on the wire (as in most messages written with every field set): none to fill.
  if (mode == Options::Defaults::Use && fresh && plan.scalarsTracked) {
    // A new table lacks just the fields that did not come: those of the set not seen.
    for (int w = 0; w < Seen::kTracked / 64; ++w) {
      for (std::uint64_t missing = plan.scalarSet.bits[w] & ~seen.bits[w]; missing; missing &= missing - 1) {
        const Slot& s = plan.slots[static_cast<std::size_t>(w * 64 + std::countr_zero(missing))];
        lua_rawgeti(L_, names, s.index);
        PushFieldDefault(*s.field);
        lua_rawset(L_, table);
      }
    }
  } else if (mode == Options::Defaults::Use && !(plan.scalarsTracked && seen.Covers(plan.scalarSet))) {
    for (const Slot* s : plan.scalars) {
      if (!absent(*s)) continue;
      lua_rawgeti(L_, names, s->index);
      PushFieldDefault(*s->field);
      lua_rawset(L_, table);
    }
  }
  if (options_.decodeDefaultArray) {
    for (const Slot* s : plan.lists) {
      if (!absent(*s)) continue;
      lua_rawgeti(L_, names, s->index);
      lua_newtable(L_);
      lua_rawset(L_, table);
    }
  }
  // A type that holds itself gets no endless default.
  if (options_.decodeDefaultMessage && depth < kMaxDecodeDepth / 2) {
    for (const Slot* s : plan.messages) {
      if (!s->sub || !absent(*s)) continue;
      lua_rawgeti(L_, names, s->index);
      lua_newtable(L_);
      Reader none;
      if (!DecodeMessage(*s->sub, none, depth + 1)) return false;
      lua_rawset(L_, table);
    }
  }
  return true;
}

bool Codec::Decode(const Type& type, std::string_view bytes, int into) {
  const Schema::InUse use(schema_);
  const int top = lua_gettop(L_);
  if (into)
    lua_pushvalue(L_, into);
  else
    lua_createtable(L_, 0, static_cast<int>(type.fields.size()));
  Reader r(bytes);
  if (DecodeMessage(type, r, StartDepth(), into == 0)) return true;
  lua_settop(L_, top);
  return false;
}

}  // namespace Stage::Lua::Pb
