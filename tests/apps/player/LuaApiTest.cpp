// `player --lua-api FILE` writes what scripts reach as annotation stubs that parse as Lua.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "stage/lua/LuaApi.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

// A file that cannot be opened gives an empty string, which is why the caller checks for emptiness
// before looking at the text.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stub block of one class: from its ---@class line to the next one.
std::string ClassBlock(const std::string& stubs, const std::string& header) {
  // The newline makes the header match a whole line: asking for "Vector3" cannot find a class line
  // that goes on with a base class. The prefix keeps "Transform : Component" from matching in the
  // middle of a longer class name.
  const std::size_t at = stubs.find("---@class " + header + "\n");
  if (at == std::string::npos) return {};
  // Starts one character further on so that the search does not find this block's own header
  // again.
  const std::size_t next = stubs.find("---@class ", at + 1);
  // The last class has no header after it, and npos as the length then takes everything to the
  // end.
  return stubs.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

TEST(PlayerLuaApiTest, WritesEveryExposedClassAsStubsThatParse) {
  const Testing::TempDir dir;
  const auto file = dir / "api" / "korrow.lua";
  // The folder has to exist beforehand: the test below expects a run to fail when the parent
  // folder is missing.
  std::filesystem::create_directories(file.parent_path());
  // The log and the data folder stay outside "api", because the last check counts what that folder
  // holds. The log is read only if the run fails.
  ASSERT_EQ(Testing::RunProcess({PLAYER, "--lua-api", file.string(), "--data-dir", (dir / "data").string(),
                                 "--content-dir", dir.path().string()},
                                dir / "run.log"),
            0)
      << Read(dir / "run.log");
  const std::string stubs = Read(file);
  ASSERT_FALSE(stubs.empty());

  // A line may hold several lines of text. They are searched for as one string, so the annotations
  // must stand directly above their function and in this order.
  struct Entry {
    const char* header;  // the class line
    const char* line;    // a line its block holds
  };
  // Parameters have no names of their own in the stubs and are numbered from p1. A colon before
  // the function's name means a call on an object, a dot one without it, as StringToHash shows.
  const Entry entries[] = {
      {"Transform : Component", "---@field localPosition Vector3\n"},
      {"Transform : Component", "---@field childCount integer read-only\n"},
      {"RectTransform : Transform", "---@field anchoredPosition Vector2\n"},
      {"SceneObject : Object", "---@param p1 boolean\nfunction SceneObject:SetActive(p1) end\n"},
      {"TweenAnimation : Behaviour", "---@field ease integer|string\n"},
      {"TweenAnimation : Behaviour", "function TweenAnimation:Restart() end\n"},
      {"ShinyEffect : Behaviour", "---@param p1 boolean|nil\nfunction ShinyEffect:Play(p1) end\n"},
      {"VideoPlayer : Behaviour", "---@param p1 string\n---@return boolean\nfunction VideoPlayer:Open(p1) end\n"},
      {"Camera : Behaviour", "---@field targetTexture Object|nil\n"},
      {"Camera : Behaviour", "function Camera:Render() end\n"},
      {"AudioSource : Behaviour", "---@field isPlaying boolean read-only\n"},
      {"Animator : Behaviour",
       "---@param p1 string|integer\n---@param p2 integer|nil\n---@param p3 number|nil\n"
       "function Animator:Play(p1, p2, p3) end\n"},
      {"Animator : Behaviour",
       "---@param p1 integer|nil\n---@return AnimatorStateInfo|nil\nfunction Animator:GetCurrentAnimatorStateInfo(p1) "
       "end\n"},
      {"Animator : Behaviour", "---@param p1 string\n---@return integer\nfunction Animator.StringToHash(p1) end\n"},
      {"Vector3", "---@field z number\n"},
      // A member reading its own arguments shows the forms its binding names.
      {"LuaBridge.LuaUtility",
       "---@overload fun(p1: Component|nil, p2: Component|nil, p3: integer): Vector2|nil\n---@param p1 Component|nil\n"
       "---@return Vector3\nfunction LuaBridge.LuaUtility.GetAnchorPos(p1) end\n"},
      {"Button : Selectable", "---@field onClick ScriptEvent\n"},
      {"Toggle : Selectable", "---@field onValueChanged ScriptEvent\n"},
      {"Toggle : Selectable", "---@param p1 boolean\nfunction Toggle:SetIsOnWithoutNotify(p1) end\n"},
      {"Scrollbar : Selectable", "---@field onValueChanged ScriptEvent\n"},
      {"Scrollbar : Selectable", "---@param p1 number\nfunction Scrollbar:SetValueWithoutNotify(p1) end\n"},
      {"InputField : Selectable", "---@field onValueChanged ScriptEvent\n"},
      {"InputField : Selectable", "---@field onEndEdit ScriptEvent\n"},
      {"InputField : Selectable", "---@field onSubmit ScriptEvent\n"},
      {"InputField : Selectable", "---@param p1 string\nfunction InputField:SetTextWithoutNotify(p1) end\n"},
      {"ScrollRect : Behaviour", "---@field onValueChanged ScriptEvent\n"},
  };
  for (const Entry& e : entries) {
    // A class that is not found gives an empty block, so both checks below fail for it, and the
    // loop still goes on to the other entries.
    const std::string block = ClassBlock(stubs, e.header);
    EXPECT_FALSE(block.empty()) << "no class " << e.header;
    EXPECT_NE(block.find(e.line), std::string::npos) << e.header << " lacks " << e.line << block;
  }

  lua_State* L = luaL_newstate();
  // Loading compiles the text without running it, so tables such as LuaBridge need not exist in
  // this bare state. The "=" makes Lua use the rest as the chunk's name in its messages.
  const int status = luaL_loadbuffer(L, stubs.data(), stubs.size(), "=korrow.lua");
  EXPECT_EQ(status, LUA_OK) << lua_tostring(L, -1);
  // Closed only after the check, since the error message belongs to the state.
  lua_close(L);
  // Written whole, in one step: nothing else was left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(PlayerLuaApiTest, AFileThatCannotBeWrittenFailsTheRun) {
  const Testing::TempDir dir;
  // "missing" is never created, so the file has no folder to go into. The log lies directly in the
  // temporary folder and can still be written.
  EXPECT_EQ(Testing::RunProcess({PLAYER, "--lua-api", (dir / "missing" / "api.lua").string(), "--data-dir",
                                 (dir / "data").string(), "--content-dir", dir.path().string()},
                                dir / "run.log"),
            1);
  // The exit status alone is not enough: the player must also print a message under its own name.
  EXPECT_NE(Read(dir / "run.log").find("player: "), std::string::npos);
}

}  // namespace
