// The "pb" module: protocol-buffer messages from loaded descriptor sets, to and from Lua
// tables, over libprotobuf's dynamic messages.
#include <memory>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include "stage/lua/Modules.h"

namespace Stage::Lua {
namespace {

namespace gpb = google::protobuf;
using FD = gpb::FieldDescriptor;

constexpr int kMaxDepth = 100;
constexpr const char* kPoolName = "Stage.pb";

// One per state: the types loaded so far and the factory of their messages.
struct Pool {
  gpb::DescriptorPool pool;
  gpb::DynamicMessageFactory factory{&pool};
};

class Collector : public gpb::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element, const gpb::Message*, ErrorLocation,
                const std::string& message) override {
    if (text.empty()) text = filename + ": " + element + ": " + message;
  }
  std::string text;
};

Pool& PoolOf(lua_State* L) { return *static_cast<Pool*>(lua_touserdata(L, lua_upvalueindex(1))); }

int Fail(lua_State* L, const std::string& error) {
  lua_pushnil(L);
  lua_pushlstring(L, error.data(), error.size());
  return 2;
}

std::string Where(const FD& field) { return field.full_name(); }

// ---- Lua → message

std::string ToMessage(lua_State* L, int index, gpb::Message& message, int depth);

std::string ReadInteger(lua_State* L, int i, const FD& f, lua_Integer& out) {
  if (lua_isinteger(L, i)) return out = lua_tointeger(L, i), std::string{};
  if (lua_type(L, i) == LUA_TNUMBER && lua_numbertointeger(lua_tonumber(L, i), &out) &&
      static_cast<lua_Number>(out) == lua_tonumber(L, i))
    return {};
  return Where(f) + ": integer expected, got " + luaL_typename(L, i);
}

// Sets (or, for repeated fields, adds) the value at `i` to field `f`.
std::string PutValue(lua_State* L, int i, gpb::Message& m, const FD& f, bool add, int depth) {
  const gpb::Reflection& r = *m.GetReflection();
  lua_Integer n = 0;
  switch (f.cpp_type()) {
    case FD::CPPTYPE_INT32:
      if (auto e = ReadInteger(L, i, f, n); !e.empty()) return e;
      if (!std::in_range<std::int32_t>(n)) return Where(f) + ": " + std::to_string(n) + " is out of range";
      add ? r.AddInt32(&m, &f, static_cast<std::int32_t>(n)) : r.SetInt32(&m, &f, static_cast<std::int32_t>(n));
      return {};
    case FD::CPPTYPE_INT64:
      if (auto e = ReadInteger(L, i, f, n); !e.empty()) return e;
      add ? r.AddInt64(&m, &f, n) : r.SetInt64(&m, &f, n);
      return {};
    case FD::CPPTYPE_UINT32:
      if (auto e = ReadInteger(L, i, f, n); !e.empty()) return e;
      if (!std::in_range<std::uint32_t>(n)) return Where(f) + ": " + std::to_string(n) + " is out of range";
      add ? r.AddUInt32(&m, &f, static_cast<std::uint32_t>(n)) : r.SetUInt32(&m, &f, static_cast<std::uint32_t>(n));
      return {};
    case FD::CPPTYPE_UINT64:
      // Lua integers are signed: values past 2^63 travel as their negative bit pattern.
      if (auto e = ReadInteger(L, i, f, n); !e.empty()) return e;
      add ? r.AddUInt64(&m, &f, static_cast<std::uint64_t>(n)) : r.SetUInt64(&m, &f, static_cast<std::uint64_t>(n));
      return {};
    case FD::CPPTYPE_DOUBLE:
    case FD::CPPTYPE_FLOAT: {
      if (lua_type(L, i) != LUA_TNUMBER) return Where(f) + ": number expected, got " + luaL_typename(L, i);
      const double d = lua_tonumber(L, i);
      if (f.cpp_type() == FD::CPPTYPE_DOUBLE)
        add ? r.AddDouble(&m, &f, d) : r.SetDouble(&m, &f, d);
      else
        add ? r.AddFloat(&m, &f, static_cast<float>(d)) : r.SetFloat(&m, &f, static_cast<float>(d));
      return {};
    }
    case FD::CPPTYPE_BOOL:
      if (lua_type(L, i) != LUA_TBOOLEAN) return Where(f) + ": boolean expected, got " + luaL_typename(L, i);
      add ? r.AddBool(&m, &f, lua_toboolean(L, i) != 0) : r.SetBool(&m, &f, lua_toboolean(L, i) != 0);
      return {};
    case FD::CPPTYPE_STRING: {
      if (lua_type(L, i) != LUA_TSTRING) return Where(f) + ": string expected, got " + luaL_typename(L, i);
      std::size_t size = 0;
      const char* text = lua_tolstring(L, i, &size);
      std::string value(text, size);
      add ? r.AddString(&m, &f, std::move(value)) : r.SetString(&m, &f, std::move(value));
      return {};
    }
    case FD::CPPTYPE_ENUM: {
      const gpb::EnumDescriptor& type = *f.enum_type();
      int number = 0;
      if (lua_type(L, i) == LUA_TSTRING) {
        const gpb::EnumValueDescriptor* v = type.FindValueByName(lua_tostring(L, i));
        if (!v) return Where(f) + ": " + type.full_name() + " has no value " + lua_tostring(L, i);
        number = v->number();
      } else {
        if (auto e = ReadInteger(L, i, f, n); !e.empty()) return e;
        if (!std::in_range<int>(n)) return Where(f) + ": " + std::to_string(n) + " is out of range";
        number = static_cast<int>(n);
        // Closed (proto2) enumerations keep only their own values.
        if (f.file()->syntax() != gpb::FileDescriptor::SYNTAX_PROTO3 && !type.FindValueByNumber(number))
          return Where(f) + ": " + type.full_name() + " has no value " + std::to_string(number);
      }
      add ? r.AddEnumValue(&m, &f, number) : r.SetEnumValue(&m, &f, number);
      return {};
    }
    case FD::CPPTYPE_MESSAGE: {
      if (lua_type(L, i) != LUA_TTABLE) return Where(f) + ": table expected, got " + luaL_typename(L, i);
      gpb::Message* child = add ? r.AddMessage(&m, &f, nullptr) : r.MutableMessage(&m, &f, nullptr);
      return ToMessage(L, i, *child, depth + 1);
    }
  }
  return Where(f) + ": unsupported field type";
}

std::string PutField(lua_State* L, int i, gpb::Message& m, const FD& f, int depth) {
  if (!f.is_repeated()) return PutValue(L, i, m, f, false, depth);
  if (lua_type(L, i) != LUA_TTABLE) return Where(f) + ": table expected, got " + luaL_typename(L, i);
  if (f.is_map()) {
    const gpb::Descriptor& entry = *f.message_type();
    const FD& key = *entry.map_key();
    const FD& value = *entry.map_value();
    lua_pushnil(L);
    while (lua_next(L, i)) {
      gpb::Message& e = *m.GetReflection()->AddMessage(&m, &f, nullptr);
      std::string error = PutValue(L, lua_gettop(L) - 1, e, key, false, depth + 1);
      if (error.empty()) error = PutValue(L, lua_gettop(L), e, value, false, depth + 1);
      lua_pop(L, 1);
      if (!error.empty()) {
        lua_pop(L, 1);
        return error;
      }
    }
    return {};
  }
  const auto count = static_cast<lua_Integer>(lua_rawlen(L, i));
  for (lua_Integer k = 1; k <= count; ++k) {
    lua_rawgeti(L, i, k);
    std::string error = PutValue(L, lua_gettop(L), m, f, true, depth);
    lua_pop(L, 1);
    if (!error.empty()) return error + " (element " + std::to_string(k) + ")";
  }
  return {};
}

std::string ToMessage(lua_State* L, int index, gpb::Message& message, int depth) {
  const gpb::Descriptor& type = *message.GetDescriptor();
  if (depth > kMaxDepth) return type.full_name() + ": nested too deeply (a cycle?)";
  if (!lua_checkstack(L, 6)) return type.full_name() + ": nested too deeply";
  lua_pushnil(L);
  while (lua_next(L, index)) {
    if (lua_type(L, -2) != LUA_TSTRING) {
      const std::string kind = luaL_typename(L, -2);
      lua_pop(L, 2);
      return type.full_name() + ": a " + kind + " key names no field";
    }
    const std::string name = lua_tostring(L, -2);
    const FD* field = type.FindFieldByName(name);
    std::string error;
    if (!field)
      error = type.full_name() + " has no field " + name;
    else
      error = PutField(L, lua_gettop(L), message, *field, depth);
    lua_pop(L, 1);
    if (!error.empty()) {
      lua_pop(L, 1);
      return error;
    }
  }
  return {};
}

// ---- message → Lua

bool PushMessage(lua_State* L, const gpb::Message& message, int depth);

bool PushValue(lua_State* L, const gpb::Message& m, const FD& f, int k, int depth) {
  const gpb::Reflection& r = *m.GetReflection();
  const bool rep = k >= 0;
  switch (f.cpp_type()) {
    case FD::CPPTYPE_INT32: lua_pushinteger(L, rep ? r.GetRepeatedInt32(m, &f, k) : r.GetInt32(m, &f)); return true;
    case FD::CPPTYPE_INT64: lua_pushinteger(L, rep ? r.GetRepeatedInt64(m, &f, k) : r.GetInt64(m, &f)); return true;
    case FD::CPPTYPE_UINT32: lua_pushinteger(L, rep ? r.GetRepeatedUInt32(m, &f, k) : r.GetUInt32(m, &f)); return true;
    case FD::CPPTYPE_UINT64:
      lua_pushinteger(L, static_cast<lua_Integer>(rep ? r.GetRepeatedUInt64(m, &f, k) : r.GetUInt64(m, &f)));
      return true;
    case FD::CPPTYPE_DOUBLE: lua_pushnumber(L, rep ? r.GetRepeatedDouble(m, &f, k) : r.GetDouble(m, &f)); return true;
    case FD::CPPTYPE_FLOAT:
      lua_pushnumber(L, static_cast<double>(rep ? r.GetRepeatedFloat(m, &f, k) : r.GetFloat(m, &f)));
      return true;
    case FD::CPPTYPE_BOOL: lua_pushboolean(L, (rep ? r.GetRepeatedBool(m, &f, k) : r.GetBool(m, &f)) ? 1 : 0); return true;
    case FD::CPPTYPE_STRING: {
      std::string scratch;
      const std::string& s = rep ? r.GetRepeatedStringReference(m, &f, k, &scratch) : r.GetStringReference(m, &f, &scratch);
      lua_pushlstring(L, s.data(), s.size());
      return true;
    }
    case FD::CPPTYPE_ENUM: {
      const int number = rep ? r.GetRepeatedEnumValue(m, &f, k) : r.GetEnumValue(m, &f);
      // Known values by name, unknown ones (open enumerations) by number.
      if (const gpb::EnumValueDescriptor* v = f.enum_type()->FindValueByNumber(number))
        lua_pushstring(L, v->name().c_str());
      else
        lua_pushinteger(L, number);
      return true;
    }
    case FD::CPPTYPE_MESSAGE:
      return PushMessage(L, rep ? r.GetRepeatedMessage(m, &f, k) : r.GetMessage(m, &f), depth + 1);
  }
  lua_pushnil(L);
  return true;
}

bool PushMessage(lua_State* L, const gpb::Message& message, int depth) {
  if (depth > kMaxDepth || !lua_checkstack(L, 6)) return false;
  const gpb::Descriptor& type = *message.GetDescriptor();
  const gpb::Reflection& r = *message.GetReflection();
  lua_createtable(L, 0, type.field_count());
  for (int i = 0; i < type.field_count(); ++i) {
    const FD& f = *type.field(i);
    if (f.is_map()) {
      lua_newtable(L);
      const FD& key = *f.message_type()->map_key();
      const FD& value = *f.message_type()->map_value();
      for (int k = 0; k < r.FieldSize(message, &f); ++k) {
        const gpb::Message& entry = r.GetRepeatedMessage(message, &f, k);
        if (!PushValue(L, entry, key, -1, depth) || !PushValue(L, entry, value, -1, depth)) return false;
        lua_rawset(L, -3);
      }
    } else if (f.is_repeated()) {
      const int size = r.FieldSize(message, &f);
      lua_createtable(L, size, 0);
      for (int k = 0; k < size; ++k) {
        if (!PushValue(L, message, f, k, depth)) return false;
        lua_rawseti(L, -2, k + 1);
      }
    } else if (f.has_presence() && !r.HasField(message, &f)) {
      continue;  // unset messages, oneof members and optional fields read as nil
    } else if (!PushValue(L, message, f, -1, depth)) {
      return false;
    }
    lua_setfield(L, -2, f.name().c_str());
  }
  return true;
}

// ---- module functions

const gpb::Message* Prototype(Pool& pool, const char* name) {
  const gpb::Descriptor* type = pool.pool.FindMessageTypeByName(name);
  return type ? pool.factory.GetPrototype(type) : nullptr;
}

int Load(lua_State* L) {
  std::size_t size = 0;
  const char* bytes = lua_tolstring(L, 1, &size);
  if (!bytes) {
    lua_pushboolean(L, 0);
    lua_pushfstring(L, "descriptor set bytes expected, got %s", luaL_typename(L, 1));
    return 2;
  }
  std::string error;
  {
    Pool& pool = PoolOf(L);
    gpb::FileDescriptorSet set;
    if (!set.ParseFromArray(bytes, static_cast<int>(size))) {
      error = "the bytes are no descriptor set";
    } else {
      // Files may come before the files they import: build what can be built until done.
      std::vector<const gpb::FileDescriptorProto*> pending;
      for (const auto& file : set.file())
        if (!pool.pool.FindFileByName(file.name())) pending.push_back(&file);
      while (!pending.empty() && error.empty()) {
        std::vector<const gpb::FileDescriptorProto*> later;
        for (const auto* file : pending) {
          bool ready = true;
          for (const auto& dependency : file->dependency()) ready = ready && pool.pool.FindFileByName(dependency);
          if (ready) {
            Collector collector;
            if (!pool.pool.BuildFileCollectingErrors(*file, &collector)) {
              error = collector.text.empty() ? "cannot load " + file->name() : collector.text;
              break;
            }
          } else {
            later.push_back(file);
          }
        }
        if (error.empty() && later.size() == pending.size())
          error = pending.front()->name() + " imports a file that is in no loaded descriptor set";
        pending = std::move(later);
      }
    }
  }
  if (!error.empty()) {
    lua_pushboolean(L, 0);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
  }
  lua_pushboolean(L, 1);
  return 1;
}

int Encode(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  if (!name) return Fail(L, std::string("message name expected, got ") + luaL_typename(L, 1));
  if (lua_type(L, 2) != LUA_TTABLE) return Fail(L, std::string("table expected, got ") + luaL_typename(L, 2));
  std::string error;
  std::string bytes;
  {
    const gpb::Message* prototype = Prototype(PoolOf(L), name);
    if (!prototype) {
      error = std::string("unknown message type ") + name;
    } else {
      std::unique_ptr<gpb::Message> message(prototype->New());
      error = ToMessage(L, 2, *message, 0);
      if (error.empty() && !message->IsInitialized())
        error = std::string(name) + ": missing required fields: " + message->InitializationErrorString();
      if (error.empty() && !message->SerializeToString(&bytes)) error = std::string(name) + ": cannot encode";
    }
  }
  if (!error.empty()) return Fail(L, error);
  lua_pushlstring(L, bytes.data(), bytes.size());
  return 1;
}

int Decode(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  if (!name) return Fail(L, std::string("message name expected, got ") + luaL_typename(L, 1));
  std::size_t size = 0;
  const char* bytes = lua_tolstring(L, 2, &size);
  if (!bytes) return Fail(L, std::string("bytes expected, got ") + luaL_typename(L, 2));
  std::string error;
  {
    const gpb::Message* prototype = Prototype(PoolOf(L), name);
    if (!prototype) {
      error = std::string("unknown message type ") + name;
    } else {
      std::unique_ptr<gpb::Message> message(prototype->New());
      if (!message->ParseFromArray(bytes, static_cast<int>(size))) {
        error = std::string("the bytes are no valid ") + name;
      } else {
        const int top = lua_gettop(L);
        if (PushMessage(L, *message, 0)) return 1;
        lua_settop(L, top);
        error = std::string(name) + ": nested too deeply";
      }
    }
  }
  return Fail(L, error);
}

int Type(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const gpb::Descriptor* type = PoolOf(L).pool.FindMessageTypeByName(name);
  if (!type) return 0;
  lua_pushstring(L, type->full_name().c_str());
  return 1;
}

int CollectPool(lua_State* L) {
  static_cast<Pool*>(luaL_checkudata(L, 1, kPoolName))->~Pool();
  return 0;
}

}  // namespace

int OpenPb(lua_State* L) {
  // The pool lives in a userdata that the module's functions hold; its finalizer ends it.
  new (lua_newuserdatauv(L, sizeof(Pool), 0)) Pool();
  if (luaL_newmetatable(L, kPoolName)) {
    lua_pushcfunction(L, CollectPool);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  const luaL_Reg functions[] = {
      {"load", Load}, {"encode", Encode}, {"decode", Decode}, {"type", Type}, {nullptr, nullptr}};
  luaL_newlibtable(L, functions);
  lua_pushvalue(L, -2);
  luaL_setfuncs(L, functions, 1);
  return 1;
}

}  // namespace Stage::Lua
