#pragma once
// Lua tables to protobuf messages on the wire and back, by the types of a schema, with the
// "pb" module's switches and hooks.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "stage/lua/LuaApi.h"
#include "stage/lua/modules/PbSchema.h"
#include "stage/lua/modules/PbWire.h"

namespace Stage::Lua::Pb {

struct Options {
  enum class Enums { Name, Value } enums = Enums::Name;
  enum class Int64 { Number, String, HexString } int64 = Int64::Number;
  // Auto: as Use for proto3 messages, as None for the others.
  enum class Defaults { Auto, Use, None, Metatable } defaults = Defaults::Auto;
  bool encodeDefaults = false;        // proto3 fields holding their default are written too
  bool decodeDefaultArray = false;    // absent repeated fields decode as empty tables
  bool decodeDefaultMessage = false;  // absent message fields decode as default messages
  bool hooks = false;                 // decode hooks run
  bool encodeHooks = false;           // encode hooks run
  bool encodeOrder = false;           // fields written by number instead of declaration order
};

// "#123", "#-5", "#0x1F" (the "#" optional): a 64-bit integer in text, its bits in `out`.
bool ParseIntegerText(std::string_view text, std::uint64_t& out, bool& negative);

// Sets a switch by the name pb.option takes; false for an unknown name.
bool SetOption(Options& options, std::string_view name);

// Where a codec finds what lives in Lua, as absolute stack indices: tables by full type name
// of decode hooks, encode hooks and defaults tables, and the keys table (each type's field
// names as Lua strings, by type id).
struct LuaSide {
  int hooks = 0;
  int encodeHooks = 0;
  int defaults = 0;
  int keys = 0;
};

class Codec {
 public:
  // `nesting`: where the codec calls of this Lua state count their depth, one limit for a
  // call and the calls its hooks make.
  Codec(lua_State* L, const Schema& schema, const Options& options, LuaSide side, int* nesting = nullptr)
      : L_(L), schema_(schema), options_(options), side_(side), nesting_(nesting) {}

  // Appends the message of `type` held by the table at `index`; false with error() set and
  // `out` as it was.
  bool Encode(const Type& type, int index, std::string& out);
  // Pushes the decoded message (into the table at `into` when nonzero, else a new one).
  // On failure pushes nothing and sets error().
  bool Decode(const Type& type, std::string_view bytes, int into);
  // Pushes a new table of the type's default values (scalars only).
  void PushDefaults(const Type& type);
  // Pushes the Lua value of a field's default (nil when the field has none to give).
  void PushFieldDefault(const Field& field);

  [[nodiscard]] const std::string& error() const { return error_; }
  void UseSide(LuaSide side) { side_ = side; }

 private:
  bool Fail(std::string text);
  // Pushes the type's names table: field names by Slot::index, pushed without hashing.
  void PushNames(const Type& type, const Plan& plan);

  // Encoding writes at cursor_ within out_'s bytes [begin_, limit_), making room before each
  // value.
  char* Room(std::size_t bytes) {
    if (static_cast<std::size_t>(limit_ - cursor_) < bytes) Grow(bytes);
    return cursor_;
  }
  void Wrote(char* end) { cursor_ = end; }
  [[nodiscard]] std::size_t Used() const { return static_cast<std::size_t>(cursor_ - begin_); }
  void SetUsed(std::size_t used) { cursor_ = begin_ + used; }
  void Grow(std::size_t bytes);
  // Takes out_ as it is now, the first `used` bytes ours: after a hook, which may have
  // encoded into the same buffer.
  void Rebase(std::size_t used);
  void PutTag(const Slot& slot) {
    char* p = Room(5);
    std::memcpy(p, slot.tag, 5);
    Wrote(p + slot.tagSize);
  }
  // A length-delimited piece whose length is known after its content: one byte is kept for
  // the length, and the content moves when it needs more.
  std::size_t OpenPiece();
  void ClosePiece(std::size_t at);

  bool EncodeMessage(const Type& type, int index, int depth);
  bool EncodeRepeated(const Slot& slot, int index, int luaType, int depth);
  bool EncodeList(const Slot& slot, int index, int depth);
  bool EncodeMap(const Slot& slot, int index, int depth);
  // One value: the usual kinds directly, the rest by EncodeScalar. With `isDefault`, a value
  // holding the field's default is found (and may be left unwritten).
  // Inlined (as DecodeValue is) where values are written and read: for the usual scalars the
  // call itself was a good part of the cost.
  [[gnu::always_inline]] inline bool EncodeOne(const Slot& slot, int index, int luaType, int depth, bool* isDefault);
  [[gnu::noinline]] bool EncodeNested(const Slot& slot, int index, int depth);
  [[gnu::noinline]] bool EncodeScalar(const Slot& slot, int index, int depth);
  bool IsDefault(const Slot& slot, int index);
  bool ReadInteger(const Field& field, int index, std::uint64_t& out, bool& negative);

  // `fresh`: the table on top is new, so fields not on the wire are not in it either.
  bool DecodeMessage(const Type& type, Reader& r, int depth, bool fresh = true);
  [[gnu::always_inline]] inline bool DecodeValue(const Slot& slot, Reader& r, WireType wire, int depth);
  [[gnu::noinline]] bool DecodeNested(const Slot& slot, Reader& r, int depth);
  bool DecodeList(const Slot& slot, Reader& r, WireType wire, int table, int names, bool absent, int depth);
  [[gnu::cold]] bool Mismatch(const Slot& slot, Reader& r);
  [[gnu::cold]] bool Malformed(const Slot& slot, Reader& r, const char* start);
  bool DecodeMapEntry(const Slot& slot, const Plan& entry, int map, Reader& r, int depth);
  void PushInteger64(std::uint64_t v, bool isSigned) {
    if (options_.int64 == Options::Int64::Number)
      lua_pushinteger(L_, static_cast<lua_Integer>(v));
    else
      PushInteger64Text(v, isSigned);
  }
  // As text when the switches say so and the value needs more than 32 bits.
  void PushInteger64Text(std::uint64_t v, bool isSigned);
  void PushEnum(const Slot& slot, std::int32_t number);
  bool FillDefaults(const Type& type, const Plan& plan, int table, int names, const Seen& seen, int depth, bool fresh);
  bool RunHook(int hooksTable, const Type& type, int depth);
  // Calls the function below its `args` arguments (a hook run at `depth`): a codec call it
  // makes counts its depth on from there.
  int CallHook(int args, int depth);
  [[nodiscard]] int StartDepth() const { return nesting_ ? *nesting_ : 0; }

  lua_State* L_;
  const Schema& schema_;
  const Options& options_;
  LuaSide side_;
  int* nesting_;
  std::string error_;
  std::string* out_ = nullptr;
  char* begin_ = nullptr;
  char* limit_ = nullptr;
  char* cursor_ = nullptr;
};

}  // namespace Stage::Lua::Pb
