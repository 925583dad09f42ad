#pragma once
// What the "pb" module keeps per Lua state: the current schema state (a userdata holding
// the loaded types, with its hook and defaults tables as user values) and the switches.
#include <string>
#include <string_view>

#include "stage/lua/LuaApi.h"
#include "stage/lua/modules/PbCodec.h"
#include "stage/lua/modules/PbSchema.h"

namespace Stage::Lua::Pb {

struct State {
  Schema schema;
  // Encoding writes here instead of a new string per call; a call made while it is in use
  // (from an encode hook) writes to its own.
  std::string scratch;
  bool scratchBusy = false;
};

// The module's userdata, one per Lua state: the switches, and the depth from which a codec
// call made now counts (deeper inside a hook).
struct ModuleData {
  Options options;
  int nesting = 0;
};

// The current state and its Lua side, pushed as five stack slots (state, hooks, encode
// hooks, defaults, keys) that stay until the caller pops them. For the module's functions
// only: it reads their first upvalue.
struct Context {
  State* state;
  Options* options;
  LuaSide side;
  int* nesting;
  int at;  // the state's stack slot
};
Context PushContext(lua_State* L);
// The state alone in one slot (no Lua side): for the codec calls, which take the side tables
// they need themselves.
Context PushState(lua_State* L);

// The bytes of a string, a pb.buffer or a pb.slice's current view at `index`; raises for
// anything else.
std::string_view CheckBytes(lua_State* L, int index);

// The buffer of a pb.buffer at `index`, or null.
std::string* TestBuffer(lua_State* L, int index);

int OpenPbBuffer(lua_State* L);
int OpenPbSlice(lua_State* L);
int OpenPbConv(lua_State* L);
int OpenPbIo(lua_State* L);

// Hex text of bytes, two upper-case digits per byte separated by spaces.
std::string HexOf(std::string_view bytes);

}  // namespace Stage::Lua::Pb
