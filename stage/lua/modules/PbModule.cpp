// The "pb" module: protocol-buffer messages to and from Lua tables, on the wire format
// directly, by types read from descriptor sets; introspection, switches, hooks, states.
#include <cstdlib>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "stage/lua/Modules.h"
#include "stage/lua/modules/ModuleFiles.h"
#include "stage/lua/modules/ModuleTypes.h"
#include "stage/lua/modules/PbState.h"

namespace Stage::Lua {
namespace {

using namespace Pb;

constexpr const char* kStateType = "pb.State";
char moduleKey;
// The module's userdata, the first upvalue of each of its functions: the switches, with the
// current state as its user value. Reached without a registry look-up, call after call.
constexpr int kModule = lua_upvalueindex(1);

// ---- states

// Its user values: the decode hooks, the encode hooks and the defaults tables, by type name,
// and the keys table, the field names of each type by type id. They go with the state.
constexpr int kUserValues = 4;

Pb::State& NewState(lua_State* L) {
  Pb::State& state = NewBox<Pb::State>(L, kStateType, kUserValues);
  for (int i = 1; i <= kUserValues; ++i) {
    lua_newtable(L);
    lua_setiuservalue(L, -2, i);
  }
  return state;
}

ModuleData& DataOf(lua_State* L) { return *static_cast<ModuleData*>(lua_touserdata(L, kModule)); }
Options& OptionsOf(lua_State* L) { return DataOf(L).options; }

// The type named by argument `arg`, or a raised error.
const Type& CheckType(lua_State* L, const Context& c, int arg) {
  std::size_t size = 0;
  const char* name = luaL_checklstring(L, arg, &size);
  const Type* type = c.state->schema.FindAgain(std::string_view(name, size));
  if (!type) {
    luaL_error(L, "type '%s' does not exist", name);
    std::abort();  // not reached: the error jumps out, though its declaration does not say so
  }
  return *type;
}

const Type& CheckMessage(lua_State* L, const Context& c, int arg) {
  const Type& type = CheckType(L, c, arg);
  if (type.isEnum) luaL_error(L, "'%s' is an enum, not a message", type.fullName.c_str());
  return type;
}

// A name argument with its length: names may hold any bytes, a zero byte too.
std::string_view CheckName(lua_State* L, int arg) {
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, arg, &size);
  return {text, size};
}

// Raises the codec's error once its C++ parts are gone.
int RaiseText(lua_State* L) { return lua_error(L); }

// ---- loading

int Load(lua_State* L) {
  // Returns true, or false and the position the schema reported for the failure. A bad descriptor
  // set is thus a result for the script to test, not a raised error.
  lua_settop(L, 1);
  const std::string_view bytes = CheckBytes(L, 1);
  Context c = PushContext(L);
  std::size_t failedAt = 0;
  const bool ok = c.state->schema.Load(bytes, failedAt);
  lua_pushboolean(L, ok ? 1 : 0);
  if (ok) return 1;
  lua_pushinteger(L, static_cast<lua_Integer>(failedAt));
  return 2;
}

// Two kinds of failure can be told apart by the first result: nil and a message when the file
// can't be read, false and a position when its bytes don't load.
int LoadFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  std::size_t failedAt = 0;
  bool ok = false;
  {
    std::string error;
    const auto bytes = ReadWholeFile(path, error);
    if (!bytes) {
      lua_pushnil(L);
      lua_pushlstring(L, error.data(), error.size());
      return 2;
    }
    Context c = PushContext(L);
    ok = c.state->schema.Load(*bytes, failedAt);
  }
  lua_pushboolean(L, ok ? 1 : 0);
  if (ok) return 1;
  lua_pushinteger(L, static_cast<lua_Integer>(failedAt));
  return 2;
}

int Clear(lua_State* L) {
  lua_settop(L, 1);
  Context c = PushContext(L);
  if (lua_isnoneornil(L, 1)) {
    c.state->schema.Clear();
    const int state = c.side.hooks - 1;
    for (int i = 1; i <= kUserValues; ++i) {
      lua_newtable(L);
      lua_setiuservalue(L, state, i);
    }
    return 0;
  }
  const Type* type = c.state->schema.Find(CheckName(L, 1));
  if (type) {
    const std::string name = type->fullName;
    lua_pushnil(L);
    lua_rawseti(L, c.side.keys, type->id);
    c.state->schema.Remove(name);
    for (int side : {c.side.hooks, c.side.encodeHooks, c.side.defaults}) {
      lua_pushlstring(L, name.data(), name.size());
      lua_pushnil(L);
      lua_rawset(L, side);
    }
  }
  return 0;
}

// ---- encoding and decoding

// A codec call's work runs under a pcall of its own. An error that jumps out of the Lua API
// past C++ clean-up (out of memory, say) would leave the call's hold on its types and its
// depth behind, and skip the destructors of the frames it leaves: so the work keeps its C++
// objects in the caller's frame, and what the call held is put back once the pcall returns,
// however the work ended. The work's own stack holds the state at 2 and the call's value at
// kWorkValue, then the tables of the state's Lua side the switches ask for; it returns its
// results' count, as a Lua function does.
constexpr int kWorkValue = 3;

template <class Work>
int RunGuarded(lua_State* L, const Context& c, Codec& codec, int value, Work& work) {
  const int users = c.state->schema.users();
  const int nesting = *c.nesting;
  const bool scratchBusy = c.state->scratchBusy;
  struct Call {
    Codec& codec;
    const Options& options;
    Work& work;
  } call{codec, *c.options, work};
  lua_pushcfunction(L, [](lua_State* inner) {
    Call& run = *static_cast<Call*>(lua_touserdata(inner, 1));
    LuaSide side;
    const auto take = [&](int which) {
      lua_getiuservalue(inner, 2, which);
      return lua_gettop(inner);
    };
    side.keys = take(4);
    if (run.options.hooks) side.hooks = take(1);
    if (run.options.encodeHooks) side.encodeHooks = take(2);
    if (run.options.defaults == Options::Defaults::Metatable) side.defaults = take(3);
    run.codec.UseSide(side);
    return run.work();
  });
  lua_pushlightuserdata(L, &call);
  lua_pushvalue(L, c.at);
  lua_pushvalue(L, value);
  const int status = lua_pcall(L, 3, LUA_MULTRET, 0);
  c.state->schema.ReleaseTo(users);
  *c.nesting = nesting;
  c.state->scratchBusy = scratchBusy;
  return status;
}

Codec WorkCodec(lua_State* L, const Context& c) { return Codec(L, c.state->schema, *c.options, LuaSide{}, c.nesting); }

int Encode(lua_State* L) {
  lua_settop(L, 3);
  Context c = PushState(L);
  const Type& type = CheckMessage(L, c, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  std::string* buffer = TestBuffer(L, 3);
  bool ok = false;
  {
    Codec codec = WorkCodec(L, c);
    std::string own;
    const bool scratch = !buffer && !c.state->scratchBusy;
    std::string& out = buffer ? *buffer : scratch ? c.state->scratch : own;
    if (scratch) out.clear();
    const std::size_t before = out.size();
    auto work = [&] {
      if (scratch) c.state->scratchBusy = true;
      ok = codec.Encode(type, kWorkValue, out);
      if (scratch) c.state->scratchBusy = false;
      if (!ok)
        lua_pushlstring(L, codec.error().data(), codec.error().size());
      else if (!buffer)
        lua_pushlstring(L, out.data(), out.size());
      return ok && buffer ? 0 : 1;
    };
    if (RunGuarded(L, c, codec, 2, work) != LUA_OK) ok = false;
    if (!ok) out.resize(before);  // a buffer keeps what it held before the failed message
  }
  if (!ok) return RaiseText(L);
  if (buffer) lua_pushvalue(L, 3);
  return 1;
}

int Decode(lua_State* L) {
  lua_settop(L, 3);
  Context c = PushState(L);
  const Type& type = CheckMessage(L, c, 1);
  const std::string_view bytes = lua_isnoneornil(L, 2) ? std::string_view() : CheckBytes(L, 2);
  const bool into = lua_type(L, 3) == LUA_TTABLE;
  bool ok = false;
  {
    Codec codec = WorkCodec(L, c);
    auto work = [&] {
      ok = codec.Decode(type, bytes, into ? kWorkValue : 0);
      if (!ok) lua_pushlstring(L, codec.error().data(), codec.error().size());
      return 1;
    };
    if (RunGuarded(L, c, codec, 3, work) != LUA_OK) ok = false;
  }
  return ok ? 1 : RaiseText(L);
}

// pack(type, v1, v2, …): the values of the type's fields in declaration order.
int Pack(lua_State* L) {
  const int top = lua_gettop(L);
  Context c = PushState(L);
  const Type& type = CheckMessage(L, c, 1);
  lua_createtable(L, 0, top - 1);
  const int table = lua_gettop(L);
  for (int i = 2; i <= top && static_cast<std::size_t>(i - 2) < type.fields.size(); ++i) {
    const Field& f = *type.fields[static_cast<std::size_t>(i - 2)];
    lua_pushlstring(L, f.name.data(), f.name.size());
    lua_pushvalue(L, i);
    lua_rawset(L, table);
  }
  bool ok = false;
  {
    Codec codec = WorkCodec(L, c);
    std::string out;
    auto work = [&] {
      ok = codec.Encode(type, kWorkValue, out);
      if (ok)
        lua_pushlstring(L, out.data(), out.size());
      else
        lua_pushlstring(L, codec.error().data(), codec.error().size());
      return 1;
    };
    if (RunGuarded(L, c, codec, table, work) != LUA_OK) ok = false;
  }
  return ok ? 1 : RaiseText(L);
}

// unpack(bytes, type[, field…]): the values of the named (or numbered) fields, or of all
// fields in declaration order.
int Unpack(lua_State* L) {
  const std::string_view bytes = CheckBytes(L, 1);
  const int top = lua_gettop(L);
  Context c = PushState(L);
  const Type& type = CheckMessage(L, c, 2);
  for (int i = 3; i <= top; ++i)
    if (lua_type(L, i) != LUA_TNUMBER) CheckName(L, i);
  const int n = top <= 2 ? static_cast<int>(type.fields.size()) : top - 2;
  luaL_checkstack(L, n + 4, "unpacking");
  bool ok = false;
  {
    // The fields are found before the message decodes and their names pushed while the types
    // are held: a hook may clear the type meanwhile. The values are read (perhaps through a
    // metatable's code) once the types are not held.
    std::vector<const Field*> fields;
    if (top <= 2) {
      for (const auto& f : type.fields) fields.push_back(f.get());
    } else {
      for (int i = 3; i <= top; ++i)
        fields.push_back(lua_type(L, i) == LUA_TNUMBER
                             ? type.FieldNumbered(static_cast<std::int32_t>(lua_tointeger(L, i)))
                             : type.FieldNamed(CheckName(L, i)));
    }
    Codec codec = WorkCodec(L, c);
    auto work = [&] {
      const Schema::InUse use(c.state->schema);
      ok = codec.Decode(type, bytes, 0);
      if (!ok) {
        lua_pushlstring(L, codec.error().data(), codec.error().size());
        return 1;
      }
      if (!lua_checkstack(L, n + 4)) {
        ok = false;
        lua_pushliteral(L, "stack overflow (unpacking)");
        return 1;
      }
      for (const Field* f : fields) {
        if (f)
          lua_pushlstring(L, f->name.data(), f->name.size());
        else
          lua_pushnil(L);
      }
      return 1 + n;
    };
    if (RunGuarded(L, c, codec, 2, work) != LUA_OK) ok = false;
  }
  if (!ok) return RaiseText(L);
  const int table = lua_gettop(L) - n;
  for (int at = table + 1; at <= table + n; ++at) {
    if (lua_isnil(L, at)) continue;
    lua_pushvalue(L, at);
    lua_gettable(L, table);  // defaults from a metatable too
    lua_replace(L, at);
  }
  return n;
}

// ---- introspection

void PushTypeInfo(lua_State* L, const Type& t) {
  lua_pushlstring(L, t.fullName.data(), t.fullName.size());
  lua_pushlstring(L, t.name.data(), t.name.size());
  lua_pushstring(L, t.kind());
}

int TypeInfo(lua_State* L) {
  lua_settop(L, 1);
  Context c = PushContext(L);
  const Type* t = c.state->schema.Find(CheckName(L, 1));
  if (!t) return 0;
  PushTypeInfo(L, *t);
  return 3;
}

int TypesNext(lua_State* L) {
  Context c = PushContext(L);
  const auto& types = c.state->schema.types();
  auto i = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(2)));
  if (i >= types.size()) return 0;
  lua_pushinteger(L, static_cast<lua_Integer>(i + 1));
  lua_replace(L, lua_upvalueindex(2));
  PushTypeInfo(L, *types[i]);
  return 3;
}

int Types(lua_State* L) {
  lua_pushvalue(L, kModule);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, TypesNext, 2);
  return 1;
}

// An explicit packed setting wins; without one, the owner's syntax decides. A repeated int32 with
// no setting is "packed" in proto3 and "repeated" otherwise, while a repeated string is "repeated"
// in both, as strings can't be packed.
const char* LabelName(const Field& f, FieldType t) {
  if (f.label == Label::Required) return "required";
  if (!f.repeated()) return "optional";
  const bool packed = IsPackable(t) && (f.packedSet ? f.packed : f.owner->proto3);
  return packed ? "packed" : "repeated";
}

// name, number, type, default, label, oneof name, oneof index
int PushFieldInfo(lua_State* L, const Context& c, const Field& f) {
  const FieldType t = c.state->schema.TypeOf(f);
  lua_pushlstring(L, f.name.data(), f.name.size());
  lua_pushinteger(L, f.number);
  // Message and enum fields report the full name of the type they refer to. If that type isn't
  // loaded, the name held in the field stands in.
  if (t == FieldType::Message || t == FieldType::Enum) {
    const Type* named = c.state->schema.Resolve(f);
    const std::string& name = named ? named->fullName : f.typeName;
    lua_pushlstring(L, name.data(), name.size());
  } else {
    const auto name = FieldTypeName(t);
    lua_pushlstring(L, name.data(), name.size());
  }
  if (f.defaultText && !f.repeated()) {
    Codec codec(L, c.state->schema, *c.options, c.side);
    codec.PushFieldDefault(f);
  } else {
    lua_pushnil(L);
  }
  lua_pushstring(L, LabelName(f, t));
  // Both oneof results are filled with nil outside a oneof, which keeps the count at seven. Inside
  // one, the stored index is shifted to count from 1, so 0 is reported as 1.
  if (f.oneofName.empty()) {
    lua_pushnil(L);
    lua_pushnil(L);
  } else {
    lua_pushlstring(L, f.oneofName.data(), f.oneofName.size());
    lua_pushinteger(L, f.oneofIndex + 1);
  }
  return 7;
}

int FieldInfo(lua_State* L) {
  lua_settop(L, 2);
  Context c = PushContext(L);
  const Type& type = CheckType(L, c, 1);
  const Field* f = lua_type(L, 2) == LUA_TNUMBER ? type.FieldNumbered(static_cast<std::int32_t>(lua_tointeger(L, 2)))
                                                 : type.FieldNamed(CheckName(L, 2));
  if (!f) return 0;
  return PushFieldInfo(L, c, *f);
}

int FieldsNext(lua_State* L) {
  Context c = PushContext(L);
  std::size_t size = 0;
  const char* name = lua_tolstring(L, lua_upvalueindex(2), &size);
  const Type* type = c.state->schema.Find(std::string_view(name, size));
  auto i = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(3)));
  if (!type || i >= type->fields.size()) return 0;
  lua_pushinteger(L, static_cast<lua_Integer>(i + 1));
  lua_replace(L, lua_upvalueindex(3));
  return PushFieldInfo(L, c, *type->fields[i]);
}

int Fields(lua_State* L) {
  lua_settop(L, 1);
  Context c = PushContext(L);
  const Type& type = CheckType(L, c, 1);
  lua_pushvalue(L, kModule);
  lua_pushlstring(L, type.fullName.data(), type.fullName.size());
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, FieldsNext, 3);
  return 1;
}

// enum(type, name) → number; enum(type, number) → name.
int EnumInfo(lua_State* L) {
  lua_settop(L, 2);
  Context c = PushContext(L);
  const Type& type = CheckType(L, c, 1);
  if (!type.isEnum) return luaL_error(L, "'%s' is not an enum", type.fullName.c_str());
  if (lua_type(L, 2) == LUA_TNUMBER) {
    const auto it = type.namesByNumber.find(static_cast<std::int32_t>(lua_tointeger(L, 2)));
    if (it == type.namesByNumber.end()) return 0;
    lua_pushlstring(L, it->second.data(), it->second.size());
    return 1;
  }
  const auto it = type.valuesByName.find(std::string(CheckName(L, 2)));
  if (it == type.valuesByName.end()) return 0;
  lua_pushinteger(L, it->second);
  return 1;
}

// defaults(type) → the type's defaults table (made on first use); defaults(type, t) sets it.
int Defaults(lua_State* L) {
  // Counted before lua_settop pads the stack, since afterwards an explicit nil and a missing
  // argument look the same. An explicit nil removes the stored table, and the next plain call
  // builds a new one.
  const bool replacing = lua_gettop(L) >= 2;
  lua_settop(L, 2);
  Context c = PushContext(L);
  const Type& type = CheckMessage(L, c, 1);
  // The key is the fullName found in the schema, not the argument's text, so any spelling that
  // Find accepts reaches the same entry.
  lua_pushlstring(L, type.fullName.data(), type.fullName.size());
  if (replacing) {
    lua_pushvalue(L, 2);
    lua_rawset(L, c.side.defaults);
    lua_pushvalue(L, 2);
    return 1;
  }
  if (lua_rawget(L, c.side.defaults) == LUA_TTABLE) return 1;
  lua_pop(L, 1);
  Codec codec(L, c.state->schema, *c.options, c.side);
  codec.PushDefaults(type);
  lua_pushlstring(L, type.fullName.data(), type.fullName.size());
  // Stores a second reference to the table just built and leaves the first as the result, so the
  // script's changes to it also show in the stored defaults.
  lua_pushvalue(L, -2);
  lua_rawset(L, c.side.defaults);
  return 1;
}

struct TypeFormat {
  const char* type;
  char format;
};
constexpr TypeFormat kTypeFormats[] = {
    {"double", 'F'},  {"float", 'f'},    {"int64", 'I'},    {"uint64", 'U'}, {"int32", 'i'},   {"fixed64", 'X'},
    {"fixed32", 'x'}, {"bool", 'b'},     {"string", 's'},   {"bytes", 's'},  {"message", 'S'}, {"uint32", 'u'},
    {"enum", 'v'},    {"sfixed32", 'y'}, {"sfixed64", 'Y'}, {"sint32", 'j'}, {"sint64", 'J'},
};

// typefmt("int32") → "i"; typefmt("i") → "int32".
int TypeFmt(lua_State* L) {
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const std::string_view name(text, size);
  for (const TypeFormat& f : kTypeFormats) {
    if (name == f.type) {
      // The format is a single char with no terminator, so its length is passed explicitly.
      lua_pushlstring(L, &f.format, 1);
      return 1;
    }
    if (size == 1 && text[0] == f.format) {
      lua_pushstring(L, f.type);
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

int ToHex(lua_State* L) {
  const std::string_view bytes = CheckBytes(L, 1);
  const auto size = static_cast<lua_Integer>(bytes.size());
  lua_Integer i = luaL_optinteger(L, 2, 1);
  lua_Integer j = luaL_optinteger(L, 3, size);
  if (i < 0) i = size + i + 1;
  if (j < 0) j = size + j + 1;
  if (i < 1) i = 1;
  if (j > size) j = size;
  const std::string hex =
      i > j ? std::string() : HexOf(bytes.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - i + 1)));
  lua_pushlstring(L, hex.data(), hex.size());
  return 1;
}

int Option(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  if (!SetOption(OptionsOf(L), name)) return luaL_error(L, "invalid option '%s'", name);
  return 0;
}

// hook(type[, fn]) / encode_hook(type[, fn]): the old hook; a second argument (nil too)
// replaces it.
int SetHook(lua_State* L, int which) {
  // Taken before lua_settop pads the stack, so that hook(type) merely reads while hook(type, nil)
  // removes the hook.
  const int top = lua_gettop(L);
  lua_settop(L, 2);
  Context c = PushContext(L);
  const Type& type = CheckType(L, c, 1);
  const int table = which == 1 ? c.side.hooks : c.side.encodeHooks;
  if (top >= 2 && !lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushlstring(L, type.fullName.data(), type.fullName.size());
  // The old hook is fetched before the table changes. The rawset below pops its own key and value,
  // which leaves the old hook on top as the result.
  lua_rawget(L, table);
  if (top >= 2) {
    lua_pushlstring(L, type.fullName.data(), type.fullName.size());
    lua_pushvalue(L, 2);
    lua_rawset(L, table);
  }
  return 1;
}
int Hook(lua_State* L) { return SetHook(L, 1); }
int EncodeHook(lua_State* L) { return SetHook(L, 2); }

// state() → the current state; state(nil) → a fresh one takes over; state(s) → s does. The
// old one is returned either way.
int StateFunction(lua_State* L) {
  const int top = lua_gettop(L);
  lua_getiuservalue(L, kModule, 1);
  if (top == 0) return 1;
  if (lua_isnil(L, 1))
    NewState(L);
  else {
    luaL_checkudata(L, 1, kStateType);
    lua_pushvalue(L, 1);
  }
  lua_setiuservalue(L, kModule, 1);
  return 1;
}

}  // namespace

namespace Pb {

Context PushContext(lua_State* L) {
  lua_getiuservalue(L, kModule, 1);
  auto* state = static_cast<Pb::State*>(lua_touserdata(L, -1));
  const int at = lua_gettop(L);
  for (int i = 1; i <= kUserValues; ++i) lua_getiuservalue(L, at, i);
  return Context{state, &OptionsOf(L), LuaSide{at + 1, at + 2, at + 3, at + 4}, &DataOf(L).nesting, at};
}

Context PushState(lua_State* L) {
  lua_getiuservalue(L, kModule, 1);
  auto* state = static_cast<Pb::State*>(lua_touserdata(L, -1));
  return Context{state, &OptionsOf(L), LuaSide{}, &DataOf(L).nesting, lua_gettop(L)};
}

}  // namespace Pb

int OpenPb(lua_State* L) {
  // One state and one set of switches per Lua state, made by the first require.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &moduleKey) == LUA_TNIL) {
    lua_pop(L, 1);
    static_assert(std::is_trivially_destructible_v<ModuleData>);
    new (lua_newuserdatauv(L, sizeof(ModuleData), 1)) ModuleData();
    const luaL_Reg noMethods[] = {{nullptr, nullptr}};
    DefineBoxType<Pb::State>(L, kStateType, noMethods);
    NewState(L);
    lua_setiuservalue(L, -2, 1);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &moduleKey);
  }
  const int module = lua_gettop(L);
  const luaL_Reg functions[] = {
      {"load", Load},           {"loadfile", LoadFile}, {"clear", Clear},
      {"encode", Encode},       {"decode", Decode},     {"pack", Pack},
      {"unpack", Unpack},       {"types", Types},       {"type", TypeInfo},
      {"fields", Fields},       {"field", FieldInfo},   {"enum", EnumInfo},
      {"defaults", Defaults},   {"typefmt", TypeFmt},   {"tohex", ToHex},
      {"option", Option},       {"hook", Hook},         {"encode_hook", EncodeHook},
      {"state", StateFunction}, {nullptr, nullptr},
  };
  luaL_newlibtable(L, functions);
  lua_pushvalue(L, module);
  luaL_setfuncs(L, functions, 1);
  return 1;
}

}  // namespace Stage::Lua
