#pragma once
// Lua tables to protobuf messages on the wire and back, by the types of a schema, with the
// "pb" module's switches and hooks.
#include <cstdint>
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

// Where a codec finds what lives in Lua: tables by full type name of decode hooks, encode
// hooks and defaults tables, as absolute stack indices (0: none).
struct LuaSide {
  int hooks = 0;
  int encodeHooks = 0;
  int defaults = 0;
};

// Which fields of a message came on the wire, by Field::index; past the first 256 every
// field reads as unseen (and is looked up instead).
struct Seen {
  std::uint64_t bits[4] = {};
  void Mark(int i) {
    if (i > 0 && i <= 256) bits[(i - 1) / 64] |= std::uint64_t{1} << ((i - 1) % 64);
  }
  [[nodiscard]] bool Has(int i) const { return i > 0 && i <= 256 && (bits[(i - 1) / 64] >> ((i - 1) % 64) & 1); }
};

class Codec {
 public:
  Codec(lua_State* L, const Schema& schema, const Options& options, LuaSide side)
      : L_(L), schema_(schema), options_(options), side_(side) {}

  // Appends the message of `type` held by the table at `index`; false with error() set.
  bool Encode(const Type& type, int index, std::string& out);
  // Pushes the decoded message (into the table at `into` when nonzero, else a new one).
  // On failure pushes nothing and sets error().
  bool Decode(const Type& type, std::string_view bytes, int into);
  // Pushes a new table of the type's default values (scalars only).
  void PushDefaults(const Type& type);
  // Pushes the Lua value of a field's default (nil when the field has none to give).
  void PushFieldDefault(const Field& field);

  // Encodes a single value of a field (not its tag) for pb.pack-like uses.
  bool EncodeValue(const Field& field, int index, std::string& out);

  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  bool Fail(std::string text);
  // Pushes the type's names table: field names by Field::index, pushed without hashing.
  void PushNames(const Type& type);
  bool EncodeMessage(const Type& type, int index, std::string& out, int depth);
  bool EncodeField(const Field& field, FieldType type, int index, std::string& out, int depth);
  bool EncodeScalar(const Field& field, FieldType type, int index, std::string& out, int depth);
  bool EncodeMap(const Field& field, const Type& entry, int index, std::string& out, int depth);
  bool IsDefault(const Field& field, FieldType type, int index);
  bool ReadInteger(const Field& field, int index, std::uint64_t& out, bool& negative);

  bool DecodeMessage(const Type& type, Reader& r, int depth);
  bool DecodeValue(const Field& field, FieldType type, Reader& r, WireType wire, int depth);
  bool DecodeMapEntry(const Field& field, const Type& entry, Reader& r, int depth);
  void PushInteger64(std::uint64_t v, bool isSigned);
  void PushEnum(const Field& field, std::int32_t number);
  bool FillDefaults(const Type& type, int table, int names, const Seen& seen, int depth);
  bool RunHook(int hooksTable, const Type& type);

  lua_State* L_;
  const Schema& schema_;
  const Options& options_;
  LuaSide side_;
  std::string error_;
};

}  // namespace Stage::Lua::Pb
