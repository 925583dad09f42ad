#pragma once
// Whole files for the native modules: read in one piece, written whole or not at all.
#include <optional>
#include <string>
#include <string_view>

namespace Stage::Lua {

// The file's bytes; none (and the reason in `error`) when it cannot be read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error);

// Writes through a temporary file beside the target and a rename, so a failure leaves an
// old file as it was. Returns an error text, empty on success.
[[nodiscard]] std::string WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace Stage::Lua
