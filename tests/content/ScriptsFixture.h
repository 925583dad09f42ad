#pragma once
// The demo game's scripts, read from the source folder, in a Lua state with the game's save
// classes bound, on an app whose data folder lies in a fresh temporary folder. A restart ends
// the app and the state and starts both again on the same data folder, as a second run of the
// player does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "stage/lua/Modules.h"
#include "stage/lua/State.h"
#include "storage/save/StorageBindings.h"
#include "tests/support/ContentAppFixture.h"

namespace ContentTest {

inline std::optional<std::string> ReadScript(std::string& name) {
  std::string relative = name;
  for (char& c : relative)
    if (c == '.') c = '/';
  const std::filesystem::path file = std::filesystem::path(KORROW_SOURCE_DIR) / "content/scripts" / (relative + ".lua");
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  name = file.string();
  return bytes.str();
}

class ScriptsFixture : public Testing::ContentAppFixture {
 protected:
  std::unique_ptr<Stage::Lua::State> lua;

  void SetUp() override {
    ContentAppFixture::SetUp();
    Framework::Storage::BindStorageClasses();
    StartScripts();
  }
  void TearDown() override {
    lua.reset();
    ContentAppFixture::TearDown();
  }

  void Restart() {
    lua.reset();
    app.reset();
    Stage::Prefs::CloseShared();
    app = std::make_unique<Stage::App>();
    StartScripts();
  }

  // Runs Lua code; its failure (an assert's message and traceback) fails the test.
  void Run(std::string_view code) { ASSERT_TRUE(lua->Run(code)) << lua->lastError(); }

 private:
  void StartScripts() {
    lua = std::make_unique<Stage::Lua::State>();
    Stage::Lua::RegisterBuiltinModules(*lua);
    lua->AddLoader(ReadScript);
  }
};

}  // namespace ContentTest
