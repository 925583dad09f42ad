#pragma once
// A Lua state with the built-in modules, running test chunks and reporting their errors.
#include <gtest/gtest.h>

#include <string>

#include "stage/log/Log.h"
#include "stage/lua/Modules.h"
#include "stage/lua/State.h"

namespace LuaTest {

struct ModuleTest : ::testing::Test {
  ModuleTest() {
    Stage::Log::SetEchoToStandardError(false);
    Stage::Lua::RegisterBuiltinModules(lua);
  }
  ~ModuleTest() override { Stage::Log::SetEchoToStandardError(true); }

  // Runs a chunk; a failure (an assert among them) fails the test with the Lua message.
  bool Run(const std::string& code) {
    const bool ok = lua.Run(code, "test");
    if (!ok) ADD_FAILURE() << lua.lastError();
    return ok;
  }

  Stage::Lua::State lua;
};

}  // namespace LuaTest
