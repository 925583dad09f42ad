#pragma once
// Every class, member and class function scripts can reach, written from the registry as
// annotation stubs (---@class, ---@field, ---@param, ---@return) that a Lua language server
// reads, so an editor completes and checks script code. The text is itself valid Lua.
#include <filesystem>
#include <string>

namespace Stage::Lua {

// Stubs for every class registered and bound now (register everything first).
[[nodiscard]] std::string WriteApiStubs();
// The same, written atomically to `path`; an error text, empty on success.
[[nodiscard]] std::string WriteApiStubsFile(const std::filesystem::path& path);

}  // namespace Stage::Lua
