#pragma once
// Whole-file reads for the tools and the system's readers of outside files: every read is
// checked, and an error names the file and the real problem (a folder, a FIFO, a device, no
// such file, the system's read error) instead of giving empty or partial bytes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Stage::Files {

// The whole file's bytes, or none with `error` set ("cannot read PATH: it is a folder, not a
// regular file", "cannot read PATH: no such file", "cannot read PATH: Input/output error").
// Links are followed; a FIFO or device is refused without waiting on it.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                                     std::string& error);
// The same as text (bytes as they are, no decoding).
[[nodiscard]] std::optional<std::string> ReadWholeText(const std::filesystem::path& path, std::string& error);

}  // namespace Stage::Files
