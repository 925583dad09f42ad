/*
 * Stores the engine's small math types in Lua as userdata, each a kind and four floats, and gives
 * them fields, operators and global class tables. OpenVectors has to run first in a state: it puts
 * one metatable per kind in the registry, where NewBox finds it for every value made later.
 * Metamethods and class functions read such boxes and push their results as new ones; among them,
 * only a field assignment changes a value in place. C++ reads values through VectorAt and
 * VectorData and hands them out through PushVector.
 */
#include "stage/lua/Vectors.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Stage::Lua {
namespace {

// Counts None along with the six real kinds, because a kind's number is used directly as an index
// into kTags and kInfo.
constexpr int kKinds = 7;
// One address per kind: the user value that marks a vector userdata, and its metatable's key.
char kTags[kKinds];

// Widening to Lua's number keeps the float's rounding: a field set to 0.1 reads back as about
// 0.100000001, so comparing it with 0.1 in a script gives false.
void PushFloat(lua_State* L, float value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }

struct Box {
  VectorKind kind;
  float f[4];
};

struct KindInfo {
  const char* name;
  int size;
  std::array<const char*, 4> fields;
};

// Rows follow the order of VectorKind. The names in a row follow the order of the floats in
// memory, so a name's position is its index in Box::f: a Rect's height is f[3].
constexpr KindInfo kInfo[kKinds] = {
    {"none", 0, {}},
    {"Vector2", 2, {"x", "y"}},
    {"Vector3", 3, {"x", "y", "z"}},
    {"Vector4", 4, {"x", "y", "z", "w"}},
    {"Quaternion", 4, {"x", "y", "z", "w"}},
    {"Color", 4, {"r", "g", "b", "a"}},
    {"Rect", 4, {"x", "y", "width", "height"}},
};

const KindInfo& Info(VectorKind k) { return kInfo[static_cast<int>(k)]; }
void* Tag(VectorKind k) { return &kTags[static_cast<int>(k)]; }

// Gives null for anything but a vector and leaves the stack as it was.
Box* ToBox(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  // Userdata of another library can arrive here. The call pushes something even then (nil when
  // there is no user value), so both paths pop.
  if (lua_getiuservalue(L, index, 1) != LUA_TLIGHTUSERDATA) {
    lua_pop(L, 1);
    return nullptr;
  }
  const void* tag = lua_touserdata(L, -1);
  lua_pop(L, 1);
  // The range starts at slot 1 because slot 0 belongs to None.
  if (tag < &kTags[1] || tag >= &kTags[kKinds]) return nullptr;
  return static_cast<Box*>(lua_touserdata(L, index));
}

// Wants exactly this kind, without widening. luaL_error does not return, so the caller never gets
// null.
Box* CheckBox(lua_State* L, int index, VectorKind kind) {
  Box* box = ToBox(L, index);
  if (!box || box->kind != kind) {
    luaL_error(L, "bad argument #%d (%s expected, got %s)", index, Info(kind).name,
               box ? Info(box->kind).name : luaL_typename(L, index));
  }
  return box;
}

Box* NewBox(lua_State* L, VectorKind kind) {
  auto* box = static_cast<Box*>(lua_newuserdatauv(L, sizeof(Box), 1));
  box->kind = kind;
  // PushVector fills only the floats its kind uses, while Eq compares all four, so the rest need a
  // defined value.
  box->f[0] = box->f[1] = box->f[2] = box->f[3] = 0;
  lua_pushlightuserdata(L, Tag(kind));
  lua_setiuservalue(L, -2, 1);
  // Before OpenVectors has run this lookup gives nil, and the value would be left without fields
  // or operators.
  lua_rawgetp(L, LUA_REGISTRYINDEX, Tag(kind));
  lua_setmetatable(L, -2);
  return box;
}

// Views the floats as an engine type, which relies on that type being plain floats in the order of
// its kInfo row. The reference points into the userdata itself, so a write through it would change
// the script's value.
template <class V>
V& As(Box* box) {
  return *reinterpret_cast<V*>(box->f);
}
template <class V>
void PushV(lua_State* L, const V& v) {
  PushVector(L, v);
}

float CheckFloat(lua_State* L, int index) { return static_cast<float>(luaL_checknumber(L, index)); }

int FieldIndex(VectorKind kind, const char* key) {
  const KindInfo& info = Info(kind);
  for (int i = 0; i < info.size; ++i)
    if (std::strcmp(info.fields[static_cast<std::size_t>(i)], key) == 0) return i;
  return -1;
}

// Derived values read like fields.
bool PushDerived(lua_State* L, Box* box, const char* key) {
  // A match pushes one value and returns true. Otherwise nothing is pushed, which lets VectorIndex
  // go on to the class table.
  switch (box->kind) {
    case VectorKind::Vector2: {
      const Vector2 v = As<Vector2>(box);
      if (!std::strcmp(key, "magnitude")) return PushFloat(L, v.Magnitude()), true;
      if (!std::strcmp(key, "sqrMagnitude")) return PushFloat(L, v.x * v.x + v.y * v.y), true;
      if (!std::strcmp(key, "normalized")) {
        const float m = v.Magnitude();
        // (3, 4) has magnitude 5 and gives (0.6, 0.8). A length of 1e-5 or less gives the zero
        // vector, which avoids dividing by zero.
        return PushV(L, m > 1e-5f ? v / m : Vector2{}), true;
      }
      return false;
    }
    case VectorKind::Vector3: {
      const Vector3 v = As<Vector3>(box);
      if (!std::strcmp(key, "magnitude")) return PushFloat(L, v.Magnitude()), true;
      if (!std::strcmp(key, "sqrMagnitude")) return PushFloat(L, v.SqrMagnitude()), true;
      if (!std::strcmp(key, "normalized")) return PushV(L, v.Normalized()), true;
      return false;
    }
    case VectorKind::Quaternion: {
      const Quaternion q = As<Quaternion>(box);
      if (!std::strcmp(key, "eulerAngles")) return PushV(L, q.eulerAngles()), true;
      if (!std::strcmp(key, "normalized")) return PushV(L, q.Normalized()), true;
      return false;
    }
    case VectorKind::Rect: {
      const Rect r = As<Rect>(box);
      if (!std::strcmp(key, "xMin")) return PushFloat(L, r.x), true;
      if (!std::strcmp(key, "yMin")) return PushFloat(L, r.y), true;
      // Rect(2, 3, 10, 4) has xMax 12 and yMax 7. With a negative width xMax is less than xMin.
      if (!std::strcmp(key, "xMax")) return PushFloat(L, r.x + r.width), true;
      if (!std::strcmp(key, "yMax")) return PushFloat(L, r.y + r.height), true;
      if (!std::strcmp(key, "center")) return PushV(L, r.center()), true;
      if (!std::strcmp(key, "size")) return PushV(L, r.size()), true;
      if (!std::strcmp(key, "position")) return PushV(L, r.position()), true;
      return false;
    }
    default: return false;
  }
}

// Stored fields win over derived values, and those over class functions. A return of 0 results
// reads as nil in the script, so an unknown name raises no error here, unlike in VectorNewIndex.
int VectorIndex(lua_State* L) {
  Box* box = static_cast<Box*>(lua_touserdata(L, 1));
  const char* key = lua_tostring(L, 2);
  if (!key) return 0;
  if (const int i = FieldIndex(box->kind, key); i >= 0) return PushFloat(L, box->f[i]), 1;
  if (PushDerived(L, box, key)) return 1;
  // Functions of the class table (Vector3.Dot) also work as methods (v:Dot(w)).
  lua_getglobal(L, Info(box->kind).name);
  if (lua_type(L, -1) != LUA_TTABLE) return 0;
  lua_pushvalue(L, 2);
  // The raw read skips the class table's own __index, so v.zero is nil although Vector3.zero
  // exists.
  lua_rawget(L, -2);
  return 1;
}

// Changes the value itself, so after b = a, setting b.x changes a.x too. Only stored fields can be
// set: magnitude and other derived names raise the same error as unknown ones.
int VectorNewIndex(lua_State* L) {
  Box* box = static_cast<Box*>(lua_touserdata(L, 1));
  const char* key = luaL_checkstring(L, 2);
  const int i = FieldIndex(box->kind, key);
  if (i < 0) return luaL_error(L, "%s has no field '%s'", Info(box->kind).name, key);
  box->f[i] = CheckFloat(L, 3);
  return 0;
}

// Quaternions and rects are refused by addition, subtraction, scaling, division by a number and
// negation.
bool IsElementwise(VectorKind k) { return k != VectorKind::Quaternion && k != VectorKind::Rect; }

// Both operands must be of the same kind; a Vector2 is not widened to meet a Vector3. Colours add
// alpha as well and nothing is clamped: (1, 0, 0, 1) + (0, 1, 0, 1) gives (1, 1, 0, 2).
int AddSub(lua_State* L, float sign) {
  Box* a = ToBox(L, 1);
  Box* b = ToBox(L, 2);
  if (!a || !b || a->kind != b->kind || !IsElementwise(a->kind))
    return luaL_error(L, "cannot %s %s and %s", sign > 0 ? "add" : "subtract",
                      a ? Info(a->kind).name : luaL_typename(L, 1), b ? Info(b->kind).name : luaL_typename(L, 2));
  const float fa[4] = {a->f[0], a->f[1], a->f[2], a->f[3]};
  const float fb[4] = {b->f[0], b->f[1], b->f[2], b->f[3]};
  Box* r = NewBox(L, a->kind);
  for (int i = 0; i < 4; ++i) r->f[i] = fa[i] + sign * fb[i];
  return 1;
}
int Add(lua_State* L) { return AddSub(L, 1); }
int Sub(lua_State* L) { return AddSub(L, -1); }

int Scaled(lua_State* L, Box* v, float s) {
  if (!IsElementwise(v->kind)) return luaL_error(L, "cannot scale a %s", Info(v->kind).name);
  const float f[4] = {v->f[0], v->f[1], v->f[2], v->f[3]};
  Box* r = NewBox(L, v->kind);
  for (int i = 0; i < 4; ++i) r->f[i] = f[i] * s;
  return 1;
}

int Mul(lua_State* L) {
  Box* a = ToBox(L, 1);
  Box* b = ToBox(L, 2);
  // With one vector the other operand must be a number, on either side, so 2 * v and v * 2 are the
  // same.
  if (a && !b) return Scaled(L, a, CheckFloat(L, 2));
  if (!a && b) return Scaled(L, b, CheckFloat(L, 1));
  // Two vectors multiply only in the pairs below, without widening: Vector3 * Vector3 and
  // Quaternion * Vector2 both end in the error.
  if (a->kind == VectorKind::Quaternion && b->kind == VectorKind::Quaternion)
    return PushV(L, As<Quaternion>(a) * As<Quaternion>(b)), 1;
  if (a->kind == VectorKind::Quaternion && b->kind == VectorKind::Vector3)
    return PushV(L, As<Quaternion>(a) * As<Vector3>(b)), 1;
  if (a->kind == VectorKind::Color && b->kind == VectorKind::Color) {
    const Color x = As<Color>(a), y = As<Color>(b);
    return PushV(L, Color{x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}), 1;
  }
  return luaL_error(L, "cannot multiply %s by %s", Info(a->kind).name, Info(b->kind).name);
}

int Div(lua_State* L) {
  Box* a = ToBox(L, 1);
  if (!a) return luaL_error(L, "cannot divide a %s", luaL_typename(L, 1));
  // Dividing multiplies by the reciprocal. Dividing by 0 raises no error: nonzero parts become
  // infinite and zero parts NaN.
  return Scaled(L, a, 1.0f / CheckFloat(L, 2));
}

// Negating a quaternion or a rect raises the scaling error.
int Unm(lua_State* L) { return Scaled(L, static_cast<Box*>(lua_touserdata(L, 1)), -1.0f); }

// Lua calls this only for two different userdata objects; an object compared with itself is equal
// without it. The comparison is exact, so results that differ by a rounding error are unequal.
int Eq(lua_State* L) {
  Box* a = ToBox(L, 1);
  Box* b = ToBox(L, 2);
  bool equal = a && b && a->kind == b->kind;
  for (int i = 0; equal && i < 4; ++i) equal = a->f[i] == b->f[i];
  lua_pushboolean(L, equal);
  return 1;
}

int ToString(lua_State* L) {
  Box* box = static_cast<Box*>(lua_touserdata(L, 1));
  char text[160];
  // Values print with six significant digits, so two vectors can show the same text and still be
  // unequal.
  const auto d = [box](int i) { return static_cast<double>(box->f[i]); };
  switch (box->kind) {
    case VectorKind::Vector2: std::snprintf(text, sizeof text, "(%g, %g)", d(0), d(1)); break;
    case VectorKind::Vector3: std::snprintf(text, sizeof text, "(%g, %g, %g)", d(0), d(1), d(2)); break;
    case VectorKind::Color: std::snprintf(text, sizeof text, "RGBA(%g, %g, %g, %g)", d(0), d(1), d(2), d(3)); break;
    case VectorKind::Rect:
      std::snprintf(text, sizeof text, "(x:%g, y:%g, width:%g, height:%g)", d(0), d(1), d(2), d(3));
      break;
    default: std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", d(0), d(1), d(2), d(3)); break;
  }
  lua_pushstring(L, text);
  return 1;
}

// Vector3.new(x, y, z) and Vector3(x, y, z): missing parts are 0 (a colour's alpha 1, a
// quaternion with no parts is the identity).
int New(lua_State* L, VectorKind kind, int first) {
  // Arguments from `first` on are counted. Color(1, 0, 0) comes through CallClass with 4 values on
  // the stack and first 2, so 3 are given and alpha stays 1.
  const int given = lua_gettop(L) - first + 1;
  float f[4] = {0, 0, 0, 0};
  if (kind == VectorKind::Color) f[3] = 1;
  if (kind == VectorKind::Quaternion && given <= 0) f[3] = 1;
  // Only parts missing at the end take defaults: a nil in the middle counts as given and raises an
  // error. Parts beyond the kind's size are ignored.
  for (int i = 0; i < Info(kind).size && i < given; ++i) f[i] = CheckFloat(L, first + i);
  Box* box = NewBox(L, kind);
  std::memcpy(box->f, f, sizeof f);
  return 1;
}
// The kind's number is the closure's first upvalue, so one C function serves all the classes.
int NewFunction(lua_State* L) { return New(L, static_cast<VectorKind>(lua_tointeger(L, lua_upvalueindex(1))), 1); }
int CallClass(lua_State* L) {  // the class table is argument 1
  return New(L, static_cast<VectorKind>(lua_tointeger(L, lua_upvalueindex(1))), 2);
}

// Lets class functions take a Vector2 where a Vector3 is wanted; any other kind raises the error
// from CheckBox.
Vector3 V3(lua_State* L, int i) {
  Box* b = ToBox(L, i);
  if (b && b->kind == VectorKind::Vector2) return Vector3(As<Vector2>(b));
  return As<Vector3>(CheckBox(L, i, VectorKind::Vector3));
}
// The reverse of V3: a Vector3 is accepted as a Vector2.
Vector2 V2(lua_State* L, int i) {
  Box* b = ToBox(L, i);
  if (b && b->kind == VectorKind::Vector3) return Vector2(As<Vector3>(b));
  return As<Vector2>(CheckBox(L, i, VectorKind::Vector2));
}
Quaternion Q(lua_State* L, int i) { return As<Quaternion>(CheckBox(L, i, VectorKind::Quaternion)); }
Color C(lua_State* L, int i) { return As<Color>(CheckBox(L, i, VectorKind::Color)); }

// The vector is the first argument, which is what lets v:Dot(w) work like Vector2.Dot(v, w). Each
// list ends in a null pair, where luaL_setfuncs stops.
const luaL_Reg kVector2[] = {
    {"Dot",
     [](lua_State* L) {
       const Vector2 a = V2(L, 1), b = V2(L, 2);
       return PushFloat(L, a.x * b.x + a.y * b.y), 1;
     }},
    {"Distance", [](lua_State* L) { return PushFloat(L, Vector2::Distance(V2(L, 1), V2(L, 2))), 1; }},
    {"Lerp", [](lua_State* L) { return PushV(L, Vector2::Lerp(V2(L, 1), V2(L, 2), CheckFloat(L, 3))), 1; }},
    {"Scale", [](lua_State* L) { return PushV(L, Vector2::Scale(V2(L, 1), V2(L, 2))), 1; }},
    {nullptr, nullptr}};
const luaL_Reg kVector3[] = {
    {"Dot", [](lua_State* L) { return PushFloat(L, Vector3::Dot(V3(L, 1), V3(L, 2))), 1; }},
    {"Cross", [](lua_State* L) { return PushV(L, Vector3::Cross(V3(L, 1), V3(L, 2))), 1; }},
    {"Distance", [](lua_State* L) { return PushFloat(L, Vector3::Distance(V3(L, 1), V3(L, 2))), 1; }},
    {"Lerp", [](lua_State* L) { return PushV(L, Vector3::Lerp(V3(L, 1), V3(L, 2), CheckFloat(L, 3))), 1; }},
    {"Scale", [](lua_State* L) { return PushV(L, Vector3::Scale(V3(L, 1), V3(L, 2))), 1; }},
    {nullptr, nullptr}};
const luaL_Reg kQuaternion[] = {
    {"Euler",
     [](lua_State* L) {
       // Accepts one vector or three numbers. A userdata of another kind, such as a Color, raises
       // an error in V3.
       if (ToBox(L, 1)) return PushV(L, Quaternion::Euler(V3(L, 1))), 1;
       return PushV(L, Quaternion::Euler(CheckFloat(L, 1), CheckFloat(L, 2), CheckFloat(L, 3))), 1;
     }},
    {"AngleAxis", [](lua_State* L) { return PushV(L, Quaternion::AngleAxis(CheckFloat(L, 1), V3(L, 2))), 1; }},
    {"Slerp", [](lua_State* L) { return PushV(L, Quaternion::Slerp(Q(L, 1), Q(L, 2), CheckFloat(L, 3))), 1; }},
    {"Angle", [](lua_State* L) { return PushFloat(L, Quaternion::Angle(Q(L, 1), Q(L, 2))), 1; }},
    {"Inverse", [](lua_State* L) { return PushV(L, Q(L, 1).Inverse()), 1; }},
    {nullptr, nullptr}};
const luaL_Reg kColor[] = {
    {"Lerp", [](lua_State* L) { return PushV(L, Color::Lerp(C(L, 1), C(L, 2), CheckFloat(L, 3))), 1; }},
    {nullptr, nullptr}};
// For Vector4 and Rect, whose class tables hold only `new`.
const luaL_Reg kNone[] = {{nullptr, nullptr}};

// Constants are made fresh on each read, so a script changing one changes only its copy.
int VectorClassIndex(lua_State* L) {
  // Runs only for keys the class table itself lacks, so functions are found first and a field a
  // script assigns hides the constant of that name.
  const auto kind = static_cast<VectorKind>(lua_tointeger(L, lua_upvalueindex(1)));
  const char* key = lua_tostring(L, 2);
  if (!key) return 0;
  const auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
  switch (kind) {
    case VectorKind::Vector2:
      if (is("zero")) return PushV(L, Vector2::zero()), 1;
      if (is("one")) return PushV(L, Vector2::one()), 1;
      if (is("up")) return PushV(L, Vector2{0, 1}), 1;
      if (is("right")) return PushV(L, Vector2{1, 0}), 1;
      break;
    case VectorKind::Vector3:
      if (is("zero")) return PushV(L, Vector3::zero()), 1;
      if (is("one")) return PushV(L, Vector3::one()), 1;
      if (is("up")) return PushV(L, Vector3::up()), 1;
      if (is("right")) return PushV(L, Vector3::right()), 1;
      if (is("forward")) return PushV(L, Vector3::forward()), 1;
      break;
    case VectorKind::Quaternion:
      if (is("identity")) return PushV(L, Quaternion::identity()), 1;
      break;
    case VectorKind::Color:
      if (is("white")) return PushV(L, Color::white()), 1;
      if (is("black")) return PushV(L, Color::black()), 1;
      if (is("clear")) return PushV(L, Color::clear()), 1;
      if (is("grey") || is("gray")) return PushV(L, Color::grey()), 1;
      break;
    default: break;
  }
  return 0;
}

const luaL_Reg* FunctionsOf(VectorKind k) {
  switch (k) {
    case VectorKind::Vector2: return kVector2;
    case VectorKind::Vector3: return kVector3;
    case VectorKind::Quaternion: return kQuaternion;
    case VectorKind::Color: return kColor;
    default: return kNone;
  }
}

}  // namespace

const char* VectorKindName(VectorKind kind) { return Info(kind).name; }

VectorKind VectorAt(lua_State* L, int index) {
  const Box* box = ToBox(L, index);
  return box ? box->kind : VectorKind::None;
}

// The pointer leads into the userdata and is good only while Lua still holds the value, so copy
// from it promptly, as ReadVector does.
void* VectorData(lua_State* L, int index) { return ToBox(L, index)->f; }

void PushVector(lua_State* L, VectorKind kind, const void* data) {
  Box* box = NewBox(L, kind);
  // `data` must point to as many floats as the kind has: 2 for a Vector2, 4 for a Color.
  std::memcpy(box->f, data, static_cast<std::size_t>(Info(kind).size) * sizeof(float));
}

void OpenVectors(lua_State* L) {
  for (int k = 1; k < kKinds; ++k) {
    const auto kind = static_cast<VectorKind>(k);
    lua_newtable(L);  // metatable
    const luaL_Reg meta[] = {{"__index", VectorIndex}, {"__newindex", VectorNewIndex},
                             {"__add", Add},           {"__sub", Sub},
                             {"__mul", Mul},           {"__div", Div},
                             {"__unm", Unm},           {"__eq", Eq},
                             {"__tostring", ToString}, {nullptr, nullptr}};
    luaL_setfuncs(L, meta, 0);
    // Lua's own argument errors use __name, so they say "Vector3" instead of "userdata".
    lua_pushstring(L, Info(kind).name);
    lua_setfield(L, -2, "__name");
    // getmetatable on a vector then answers false instead of handing out this table, whose __index
    // and __tostring take argument 1 as a vector without checking.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_rawsetp(L, LUA_REGISTRYINDEX, Tag(kind));

    lua_newtable(L);  // class table
    luaL_setfuncs(L, FunctionsOf(kind), 0);
    lua_pushinteger(L, k);
    lua_pushcclosure(L, NewFunction, 1);
    lua_setfield(L, -2, "new");
    lua_newtable(L);  // its metatable: constants and the call form
    lua_pushinteger(L, k);
    lua_pushcclosure(L, VectorClassIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushinteger(L, k);
    lua_pushcclosure(L, CallClass, 1);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    lua_setglobal(L, Info(kind).name);
  }
}

}  // namespace Stage::Lua
