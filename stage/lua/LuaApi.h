#pragma once
// The Lua 5.4 C API (the library is built as C).
#include <lua.hpp>
