// The companions of "pb": pb.buffer (building wire bytes), pb.slice (reading them back,
// with nested views), pb.conv (zig-zag and float bit conversions), pb.io (binary files and
// standard streams).
#include <cstdio>
#include <string>
#include <vector>

#include "stage/lua/modules/ModuleFiles.h"
#include "stage/lua/modules/ModuleTypes.h"
#include "stage/lua/modules/PbState.h"
#include "stage/lua/modules/PbWire.h"

namespace Stage::Lua::Pb {
namespace {

// These names are the registry keys of the metatables and also what luaL_testudata and
// luaL_checkudata compare, so creation, registration and checks must use the same ones.
constexpr const char* kBufferType = "pb.Buffer";
constexpr const char* kSliceType = "pb.Slice";

struct BufferBox {
  std::string bytes;
};

// Keeps begin <= pos <= end <= bytes.size(). Offsets are used instead of pointers, so a view does
// not depend on where the string keeps its bytes.
struct View {
  std::size_t begin;  // offsets into the slice's bytes
  std::size_t end;
  std::size_t pos;
};

// Once set up, `views` holds at least one element: creation, reset and delete each assign one, and
// leave does not drop the last. The methods call views.back() without a check because of this.
struct SliceBox {
  std::string bytes;        // a copy: the source may change or go
  std::vector<View> views;  // the outermost first
};

// TestSlice gives null for any other value, so a caller can try another type next; CheckSlice
// raises a Lua argument error instead.
SliceBox* TestSlice(lua_State* L, int index) { return static_cast<SliceBox*>(luaL_testudata(L, index, kSliceType)); }
SliceBox& CheckSlice(lua_State* L, int index) { return *static_cast<SliceBox*>(luaL_checkudata(L, index, kSliceType)); }
BufferBox& CheckBuffer(lua_State* L, int index) {
  return *static_cast<BufferBox*>(luaL_checkudata(L, index, kBufferType));
}

// 1-based, negative from the end, clamped: the Lua string.sub convention.
std::string_view Range(lua_State* L, std::string_view bytes, int first) {
  const auto size = static_cast<lua_Integer>(bytes.size());
  lua_Integer i = luaL_optinteger(L, first, 1);
  lua_Integer j = luaL_optinteger(L, first + 1, size);
  // For 5 bytes, (-3, -1) becomes i = 3 and j = 5, so three bytes from offset 2. A start past the
  // end, or an end before the start, gives an empty view with a null data pointer, which
  // SliceEnter has to allow for.
  if (i < 0) i = size + i + 1;
  if (j < 0) j = size + j + 1;
  if (i < 1) i = 1;
  if (j > size) j = size;
  if (i > j) return {};
  return bytes.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - i + 1));
}

// Returns the 64 bits of the argument, so -1 comes back as all ones and the caller casts to the
// width and sign it needs. Strings go through ParseIntegerText first, which lets "#-5" and "0x10"
// in; what is left, such as the float 3.0, is judged by luaL_checkinteger, which raises when there
// is no integer value.
std::uint64_t CheckInteger(lua_State* L, int arg) {
  if (lua_isinteger(L, arg)) return static_cast<std::uint64_t>(lua_tointeger(L, arg));
  if (lua_type(L, arg) == LUA_TSTRING) {
    std::uint64_t v = 0;
    bool negative = false;
    if (ParseIntegerText(lua_tostring(L, arg), v, negative)) return v;
  }
  return static_cast<std::uint64_t>(luaL_checkinteger(L, arg));
}

// ---- pb.buffer

// Packs the arguments from `arg` on by the format; raises on a bad format or argument.
void PackInto(lua_State* L, std::string& out, const char* format, int arg) {
  // Holds offsets, not pointers, because `out` may move its bytes while it grows.
  std::vector<std::size_t> open;  // starts of '(' pieces
  for (const char* f = format; *f; ++f) {
    switch (*f) {
      // Spaces and brackets take no argument; each other valid character takes exactly one, moving
      // `arg` on.
      case ' ': continue;
      case 'v':
      case 'U': PutVarint(out, CheckInteger(L, arg++)); break;
      case 'I': PutVarint(out, CheckInteger(L, arg++)); break;
      case 'i':
      case 'e':
        // The value is cut to 32 bits and then sign-extended to 64, as protobuf wants for int32
        // and enum: -1 takes ten bytes, where 'u' would write five.
        PutVarint(out, static_cast<std::uint64_t>(
                           static_cast<std::int64_t>(static_cast<std::int32_t>(CheckInteger(L, arg++)))));
        break;
      case 'u': PutVarint(out, static_cast<std::uint32_t>(CheckInteger(L, arg++))); break;
      // Zig-zag keeps small negative numbers short: -1 becomes 1 and 1 becomes 2.
      case 'j': PutVarint(out, ZigZag32(static_cast<std::int32_t>(CheckInteger(L, arg++)))); break;
      case 'J': PutVarint(out, ZigZag64(static_cast<std::int64_t>(CheckInteger(L, arg++)))); break;
      case 'b': PutVarint(out, lua_toboolean(L, arg++) ? 1 : 0); break;
      case 'd':
      case 'x':
      case 'y': PutFixed32(out, static_cast<std::uint32_t>(CheckInteger(L, arg++))); break;
      case 'q':
      case 'X':
      case 'Y': PutFixed64(out, CheckInteger(L, arg++)); break;
      case 'f': PutFixed32(out, BitsOfFloat(static_cast<float>(luaL_checknumber(L, arg++)))); break;
      case 'F': PutFixed64(out, BitsOfDouble(luaL_checknumber(L, arg++))); break;
      // 's' writes the length before the bytes, while 'c' below adds them bare.
      case 's': PutBytes(out, CheckBytes(L, arg++)); break;
      case 'c': out.append(CheckBytes(L, arg++)); break;
      case '(': open.push_back(out.size()); break;
      case ')': {
        if (open.empty()) luaL_error(L, "unbalanced ')' in format");
        // The length is known only now, so it is inserted in front of the content. A piece opened
        // at offset 5 with `out` at 8 bytes gets the length 3 at offset 5, and its content moves
        // to 6. The piece opened last closes first, so the insertion lies at or after the starts
        // still in `open` and they stay right.
        const std::size_t at = open.back();
        open.pop_back();
        std::string length;
        PutVarint(length, out.size() - at);
        out.insert(at, length);
        break;
      }
      default: luaL_error(L, "invalid formater: '%c'", *f);
    }
  }
  if (!open.empty()) luaL_error(L, "unbalanced '(' in format");
}

int BufferNew(lua_State* L) {
  // Taken before NewBox pushes the userdata, so the loop covers the arguments and not the new
  // buffer itself.
  const int top = lua_gettop(L);
  BufferBox* box = &NewBox<BufferBox>(L, kBufferType);
  for (int i = 1; i <= top; ++i) box->bytes.append(CheckBytes(L, i));
  return 1;
}

// The module's functions are called on the module too (buffer.new(...) and buffer(...)).
int BufferCall(lua_State* L) {
  // Lua passes the called table as the first argument of __call; without it the real arguments
  // start at 1, where BufferNew expects them.
  lua_remove(L, 1);
  return BufferNew(L);
}

int BufferPack(lua_State* L) {
  BufferBox& b = CheckBuffer(L, 1);
  const char* format = luaL_checkstring(L, 2);
  // Packed aside first, so a bad argument leaves the buffer as it was.
  const std::size_t before = b.bytes.size();
  PackInto(L, b.bytes, format, 3);
  (void)before;
  // Leaves only the buffer as the result, so calls can be chained.
  lua_settop(L, 1);
  return 1;
}

int BufferResult(lua_State* L) {
  BufferBox& b = CheckBuffer(L, 1);
  // The optional range is in arguments 2 and 3. Reading takes nothing out of the buffer.
  const std::string_view r = Range(L, b.bytes, 2);
  lua_pushlstring(L, r.data(), r.size());
  return 1;
}

int BufferToHex(lua_State* L) {
  BufferBox& b = CheckBuffer(L, 1);
  const std::string hex = HexOf(Range(L, b.bytes, 2));
  lua_pushlstring(L, hex.data(), hex.size());
  return 1;
}

int BufferReset(lua_State* L) {
  BufferBox& b = CheckBuffer(L, 1);
  // The pieces are gathered apart from the buffer, so the buffer may itself be one of the
  // arguments, and a bad argument raises while the old content is still there.
  std::string bytes;
  for (int i = 2; i <= lua_gettop(L); ++i) bytes.append(CheckBytes(L, i));
  b.bytes = std::move(bytes);
  lua_settop(L, 1);
  return 1;
}

int BufferLen(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(CheckBuffer(L, 1).bytes.size()));
  return 1;
}

int BufferDelete(lua_State* L) {
  // The userdata stays a valid, empty buffer that can be filled again; the object itself is
  // destroyed by __gc.
  CheckBuffer(L, 1).bytes = std::string();
  return 0;
}

int BufferToString(lua_State* L) {
  lua_pushfstring(L, "pb.Buffer: %p", lua_touserdata(L, 1));
  return 1;
}

// ---- pb.slice

std::string_view Current(const SliceBox& s) {
  // Only the unread part, from pos and not from begin: result, tohex, len and any use of a slice
  // as bytes shrink as unpack moves on.
  const View& v = s.views.back();
  return std::string_view(s.bytes).substr(v.pos, v.end - v.pos);
}

void SetSource(lua_State* L, SliceBox& s, int arg) {
  const std::string_view whole = CheckBytes(L, arg);
  // Both checks can raise, and they come before the slice is changed. The range cuts the copy
  // itself, so bytes outside it cannot be reached through the slice later.
  const std::string_view part = Range(L, whole, arg + 1);
  s.bytes.assign(part);
  s.views.assign(1, View{0, s.bytes.size(), 0});
}

int SliceNew(lua_State* L) {
  // Fixes the source and its range at 1 to 3, so the new userdata lands at 4. With a single
  // argument it would otherwise sit at 2 and be taken for the start of the range.
  lua_settop(L, 3);
  SliceBox* box = &NewBox<SliceBox>(L, kSliceType);
  if (!lua_isnoneornil(L, 1)) {
    SetSource(L, *box, 1);
  } else {
    // A slice without a source still needs its one outermost view.
    box->views.assign(1, View{0, 0, 0});
  }
  return 1;
}

int SliceCall(lua_State* L) {
  lua_remove(L, 1);
  return SliceNew(L);
}

int SliceReset(lua_State* L) {
  SliceBox& s = CheckSlice(L, 1);
  // Without a source the slice becomes empty; with one, arguments 3 and 4 may give a range. Either
  // way all entered views are gone.
  if (lua_isnoneornil(L, 2)) {
    s.bytes.clear();
    s.views.assign(1, View{0, 0, 0});
  } else {
    SetSource(L, s, 2);
  }
  lua_settop(L, 1);
  return 1;
}

int SliceDelete(lua_State* L) {
  SliceBox& s = CheckSlice(L, 1);
  s.bytes = std::string();
  // One empty view remains, so methods called on the slice after delete still find a current view.
  s.views.assign(1, View{0, 0, 0});
  return 0;
}

// unpack(fmt, …): one value per format character; a value that cannot be read gives nil
// and ends the reading. '@' moves to an absolute position (1-based) of the current view,
// '*' and '+' move relative to the current one; 'c' takes its byte count from the arguments.
int SliceUnpack(lua_State* L) {
  SliceBox& s = CheckSlice(L, 1);
  const char* format = luaL_checkstring(L, 2);
  int arg = 3;
  int pushed = 0;
  View& view = s.views.back();
  const std::string_view all(s.bytes);
  for (const char* f = format; *f; ++f) {
    // A long format can push more values than the stack slots Lua guarantees a C function, so room
    // is asked for each time.
    luaL_checkstack(L, 2, "unpacking");
    // Made anew for each character, since '@', '*' and '+' change the position. It ends at the
    // view's end, so a value cannot be read past a nested view.
    Reader r(all.substr(view.pos, view.end - view.pos));
    std::uint64_t v = 0;
    std::uint32_t v32 = 0;
    std::string_view bytes;
    bool ok = true;
    switch (*f) {
      case ' ': continue;
      case '@': {
        const lua_Integer at = luaL_checkinteger(L, arg++);
        const auto size = static_cast<lua_Integer>(view.end - view.begin);
        // One past the last byte is allowed and means the end: in a view of 6 bytes, 7 is accepted
        // and 8 raises.
        if (at < 1 || at > size + 1) return luaL_error(L, "position %d out of the slice", static_cast<int>(at));
        view.pos = view.begin + static_cast<std::size_t>(at - 1);
        continue;
      }
      case '*':
      case '+': {
        const lua_Integer by = luaL_checkinteger(L, arg++);
        const auto at = static_cast<lua_Integer>(view.pos) + by;
        // Worked out in signed integers so that a move back can be checked: with begin 4 and pos
        // 6, -2 is accepted and -3 raises.
        if (at < static_cast<lua_Integer>(view.begin) || at > static_cast<lua_Integer>(view.end))
          return luaL_error(L, "offset %d out of the slice", static_cast<int>(by));
        view.pos = static_cast<std::size_t>(at);
        continue;
      }
      case 'v':
      case 'U':
      case 'I':
        ok = r.Varint(v);
        if (ok) lua_pushinteger(L, static_cast<lua_Integer>(v));
        break;
      case 'i':
      case 'e':
        ok = r.Varint(v);
        // Keeps the low 32 bits, so the ten-byte form of -1 reads as -1 again.
        if (ok) lua_pushinteger(L, static_cast<std::int32_t>(v));
        break;
      case 'u':
        ok = r.Varint(v);
        if (ok) lua_pushinteger(L, static_cast<std::uint32_t>(v));
        break;
      case 'j':
        ok = r.Varint(v);
        if (ok) lua_pushinteger(L, UnZigZag32(static_cast<std::uint32_t>(v)));
        break;
      case 'J':
        ok = r.Varint(v);
        if (ok) lua_pushinteger(L, UnZigZag64(v));
        break;
      case 'b':
        ok = r.Varint(v);
        if (ok) lua_pushboolean(L, v != 0);
        break;
      // 'd' and 'x' give the 32 bits as an unsigned number, 'y' as a signed one: four 0xFF bytes
      // read as 4294967295 or as -1. Packing makes no such difference.
      case 'd':
      case 'x':
        ok = r.Fixed32(v32);
        if (ok) lua_pushinteger(L, v32);
        break;
      case 'y':
        ok = r.Fixed32(v32);
        if (ok) lua_pushinteger(L, static_cast<std::int32_t>(v32));
        break;
      case 'q':
      case 'X':
      case 'Y':
        ok = r.Fixed64(v);
        if (ok) lua_pushinteger(L, static_cast<lua_Integer>(v));
        break;
      case 'f':
        ok = r.Fixed32(v32);
        if (ok) lua_pushnumber(L, static_cast<lua_Number>(FloatOfBits(v32)));
        break;
      case 'F':
        ok = r.Fixed64(v);
        if (ok) lua_pushnumber(L, DoubleOfBits(v));
        break;
      case 's':
        ok = r.Bytes(bytes);
        if (ok) lua_pushlstring(L, bytes.data(), bytes.size());
        break;
      case 'c': {
        const lua_Integer n = luaL_checkinteger(L, arg++);
        // A negative count is treated like too few bytes and gives nil, not an error.
        ok = n >= 0 && r.Raw(static_cast<std::size_t>(n), bytes);
        if (ok) lua_pushlstring(L, bytes.data(), bytes.size());
        break;
      }
      default: return luaL_error(L, "invalid formater: '%c'", *f);
    }
    // The position stays before the value that failed. The values read earlier are returned too,
    // followed by the nil, and the rest of the format is not looked at.
    if (!ok) {
      lua_pushnil(L);
      return pushed + 1;
    }
    // The reader began at view.pos, so the difference is the number of bytes this value took.
    view.pos += static_cast<std::size_t>(r.position() - (all.data() + view.pos));
    ++pushed;
  }
  return pushed;
}

// enter(): into the length-delimited value at the current position (which moves past it);
// enter(i, j): into that range of the current view.
int SliceEnter(lua_State* L) {
  SliceBox& s = CheckSlice(L, 1);
  View& view = s.views.back();
  if (lua_isnoneornil(L, 2)) {
    Reader r(std::string_view(s.bytes).substr(view.pos, view.end - view.pos));
    std::string_view bytes;
    if (!r.Bytes(bytes))
      return luaL_error(L, "no length-delimited value at position %d", static_cast<int>(view.pos - view.begin + 1));
    // The content's offset is found from its address inside s.bytes, which works because the
    // reader hands out views into that string.
    const auto begin = static_cast<std::size_t>(bytes.data() - s.bytes.data());
    // The outer view is moved past the value before push_back, which may reallocate the vector and
    // leave `view` dangling. After leave, reading goes on behind the nested value.
    view.pos = begin + bytes.size();
    s.views.push_back(View{begin, begin + bytes.size(), begin});
  } else {
    // The range counts from the start of the view, not from the read position, and the outer
    // position does not move.
    const std::string_view current(s.bytes.data() + view.begin, view.end - view.begin);
    const std::string_view part = Range(L, current, 2);
    // An empty range may have no data pointer to subtract, so the new view is put at the end of
    // the outer one.
    const auto begin = part.empty() ? view.end : static_cast<std::size_t>(part.data() - s.bytes.data());
    s.views.push_back(View{begin, begin + part.size(), begin});
  }
  lua_settop(L, 1);
  return 1;
}

int SliceLeave(lua_State* L) {
  SliceBox& s = CheckSlice(L, 1);
  // A count larger than the depth stops at the outermost view, and zero or less drops none. The
  // slice and the remaining depth are returned.
  lua_Integer n = luaL_optinteger(L, 2, 1);
  while (n-- > 0 && s.views.size() > 1) s.views.pop_back();
  lua_settop(L, 1);
  lua_pushinteger(L, static_cast<lua_Integer>(s.views.size()));
  return 2;
}

// level() → the depth of views, and the current position and end (1-based) in the view.
int SliceLevel(lua_State* L) {
  SliceBox& s = CheckSlice(L, 1);
  const View& v = s.views.back();
  lua_pushinteger(L, static_cast<lua_Integer>(s.views.size()));
  lua_pushinteger(L, static_cast<lua_Integer>(v.pos - v.begin + 1));
  // The length of the view doubles as the 1-based position of its last byte. At the very end the
  // position before it is one larger.
  lua_pushinteger(L, static_cast<lua_Integer>(v.end - v.begin));
  return 3;
}

int SliceResult(lua_State* L) {
  const std::string_view r = Range(L, Current(CheckSlice(L, 1)), 2);
  lua_pushlstring(L, r.data(), r.size());
  return 1;
}

int SliceToHex(lua_State* L) {
  // The range is taken within the unread bytes, so 1 is the byte at the read position.
  const std::string hex = HexOf(Range(L, Current(CheckSlice(L, 1)), 2));
  lua_pushlstring(L, hex.data(), hex.size());
  return 1;
}

int SliceLen(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(Current(CheckSlice(L, 1)).size()));
  return 1;
}

int SliceToString(lua_State* L) {
  lua_pushfstring(L, "pb.Slice: %p", lua_touserdata(L, 1));
  return 1;
}

// ---- pb.conv

int EncodeInt32(lua_State* L) {
  // Keeps the low 32 bits and reads them as signed: 4294967295 gives -1. The same step serves both
  // directions, so OpenPbConv registers it as encode and decode.
  lua_pushinteger(L, static_cast<std::int64_t>(static_cast<std::int32_t>(CheckInteger(L, 1))));
  return 1;
}
int EncodeUInt32(lua_State* L) {
  // The unsigned counterpart: -1 gives 4294967295.
  lua_pushinteger(L, static_cast<std::uint32_t>(CheckInteger(L, 1)));
  return 1;
}
int EncodeSInt32(lua_State* L) {
  // Maps -2 to 3, which DecodeSInt32 turns back into -2.
  lua_pushinteger(L, ZigZag32(static_cast<std::int32_t>(CheckInteger(L, 1))));
  return 1;
}
int DecodeSInt32(lua_State* L) {
  lua_pushinteger(L, UnZigZag32(static_cast<std::uint32_t>(CheckInteger(L, 1))));
  return 1;
}
int EncodeSInt64(lua_State* L) {
  // Lua integers are signed, so a result with the top bit set shows as negative: the smallest
  // 64-bit integer encodes to -1. DecodeSInt64 takes the same bits back.
  lua_pushinteger(L, static_cast<lua_Integer>(ZigZag64(static_cast<std::int64_t>(CheckInteger(L, 1)))));
  return 1;
}
int DecodeSInt64(lua_State* L) {
  lua_pushinteger(L, UnZigZag64(CheckInteger(L, 1)));
  return 1;
}
int EncodeFloat(lua_State* L) {
  // Rounds to single precision first, so a number such as 0.1 does not come back exactly. 1.0
  // gives 1065353216, which is 0x3F800000.
  lua_pushinteger(L, BitsOfFloat(static_cast<float>(luaL_checknumber(L, 1))));
  return 1;
}
int DecodeFloat(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(FloatOfBits(static_cast<std::uint32_t>(CheckInteger(L, 1)))));
  return 1;
}
int EncodeDouble(lua_State* L) {
  // The bits are kept in full, but negative numbers have the top bit set and so give negative
  // integers.
  lua_pushinteger(L, static_cast<lua_Integer>(BitsOfDouble(luaL_checknumber(L, 1))));
  return 1;
}
int DecodeDouble(lua_State* L) {
  lua_pushnumber(L, DoubleOfBits(CheckInteger(L, 1)));
  return 1;
}

// ---- pb.io

// read([file]) → the bytes of the file, or of standard input; nil and why on failure.
int IoRead(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    std::string bytes;
    char chunk[65536];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, stdin)) bytes.append(chunk, n);
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
  }
  std::string error;
  // luaL_checkstring also takes a number as a file name. An unreadable file is reported through
  // return values, while an argument of the wrong type raises.
  const auto bytes = ReadWholeFile(luaL_checkstring(L, 1), error);
  if (!bytes) {
    lua_pushnil(L);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
  }
  lua_pushlstring(L, bytes->data(), bytes->size());
  return 1;
}

// Copies the pieces into one string, so the callers have a single block to write. With no argument
// from `first` on, the result is empty.
std::string Joined(lua_State* L, int first) {
  std::string bytes;
  for (int i = first; i <= lua_gettop(L); ++i) bytes.append(CheckBytes(L, i));
  return bytes;
}

// write(…) → true: the pieces to standard output, unchanged.
int IoWrite(lua_State* L) {
  // Checks each argument before Joined builds its string, so a wrong type raises while no partly
  // filled string exists and nothing has been written.
  for (int i = 1; i <= lua_gettop(L); ++i) (void)CheckBytes(L, i);
  const std::string bytes = Joined(L, 1);
  // The flush is part of the result, since buffered bytes may fail only when they are passed on.
  // Failure gives false without a reason.
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
  lua_pushboolean(L, ok ? 1 : 0);
  return 1;
}

// dump(file, …) → true, or nil and why: the pieces written whole to the file.
int IoDump(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  // The checks come first here too, so a bad piece raises before the file is touched.
  for (int i = 2; i <= lua_gettop(L); ++i) (void)CheckBytes(L, i);
  std::string error;
  {
    // The block ends the life of the joined copy before the results are pushed.
    const std::string bytes = Joined(L, 2);
    error = WriteWholeFile(path, bytes);
  }
  if (!error.empty()) {
    lua_pushnil(L);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
  }
  lua_pushboolean(L, 1);
  return 1;
}

// Expects the module table on top of the stack and leaves it there; the new metatable is popped
// when it is set.
void MakeCallable(lua_State* L, lua_CFunction call) {
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, call);
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, -2);
}

// Serves both as the methods of the type and as the functions of the module, so b:pack(...) and
// buffer.pack(b, ...) run the same code. The null pair ends the list for luaL_setfuncs.
const luaL_Reg kBufferFunctions[] = {
    {"new", BufferNew},     {"pack", BufferPack}, {"result", BufferResult}, {"tohex", BufferToHex},
    {"reset", BufferReset}, {"len", BufferLen},   {"delete", BufferDelete}, {nullptr, nullptr},
};
const luaL_Reg kSliceFunctions[] = {
    {"new", SliceNew},     {"unpack", SliceUnpack}, {"enter", SliceEnter}, {"leave", SliceLeave},
    {"level", SliceLevel}, {"result", SliceResult}, {"tohex", SliceToHex}, {"reset", SliceReset},
    {"len", SliceLen},     {"delete", SliceDelete}, {nullptr, nullptr},
};

}  // namespace

// Two upper-case digits a byte with a space between: the bytes 10 and 255 give "0A FF", and no
// bytes give an empty string.
std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) hex.push_back(' ');
    // Where char is signed, bytes from 0x80 up would otherwise give a negative index into the
    // digits.
    const auto b = static_cast<unsigned char>(bytes[i]);
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

// The pointer leads into the userdata, so it holds only while Lua keeps that value alive.
std::string* TestBuffer(lua_State* L, int index) {
  auto* box = static_cast<BufferBox*>(luaL_testudata(L, index, kBufferType));
  return box ? &box->bytes : nullptr;
}

// The view is borrowed from the Lua value: use it before the value leaves the stack or the buffer
// or slice changes. A number is refused, because only a real string passes the type test.
std::string_view CheckBytes(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return {text, size};
  }
  if (std::string* buffer = TestBuffer(L, index)) return *buffer;
  if (SliceBox* slice = TestSlice(L, index)) return Current(*slice);
  luaL_typeerror(L, index, "string, pb.Buffer or pb.Slice");
  return {};
}

int OpenPbBuffer(lua_State* L) {
  // The type is registered before the module table is made, and DefineBoxType leaves the stack as
  // it was, so the table is on top when MakeCallable needs it.
  DefineBoxType<BufferBox>(L, kBufferType, kBufferFunctions, {BufferLen, BufferToString});
  luaL_newlib(L, kBufferFunctions);
  MakeCallable(L, BufferCall);
  return 1;
}

int OpenPbSlice(lua_State* L) {
  DefineBoxType<SliceBox>(L, kSliceType, kSliceFunctions, {SliceLen, SliceToString});
  luaL_newlib(L, kSliceFunctions);
  MakeCallable(L, SliceCall);
  return 1;
}

int OpenPbConv(lua_State* L) {
  // The int32 and uint32 names come in pairs that share a function, as cutting to 32 bits is the
  // same both ways; zig-zag and floating point need an inverse.
  const luaL_Reg functions[] = {
      {"encode_int32", EncodeInt32},
      {"decode_int32", EncodeInt32},
      {"encode_uint32", EncodeUInt32},
      {"decode_uint32", EncodeUInt32},
      {"encode_sint32", EncodeSInt32},
      {"decode_sint32", DecodeSInt32},
      {"encode_sint64", EncodeSInt64},
      {"decode_sint64", DecodeSInt64},
      {"encode_float", EncodeFloat},
      {"decode_float", DecodeFloat},
      {"encode_double", EncodeDouble},
      {"decode_double", DecodeDouble},
      {nullptr, nullptr},
  };
  luaL_newlib(L, functions);
  return 1;
}

int OpenPbIo(lua_State* L) {
  const luaL_Reg functions[] = {{"read", IoRead}, {"write", IoWrite}, {"dump", IoDump}, {nullptr, nullptr}};
  luaL_newlib(L, functions);
  return 1;
}

}  // namespace Stage::Lua::Pb
