#pragma once
// Whole files for the native modules: read in one piece, written whole or not at all.
#include <optional>
#include <string>
#include <string_view>

namespace Stage::Lua {

// The file's bytes; none (and the reason in `error`) when it cannot be read. The platform's
// checked read: a folder, FIFO or device is refused by name.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error);

// The platform's atomic write, so a failure leaves an old file as it was; a device or pipe is
// written in place. Returns an error text, empty on success.
[[nodiscard]] std::string WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace Stage::Lua
