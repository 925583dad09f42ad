#pragma once
// Reading a save's stored bytes. Saves are only ever replaced whole (renamed into place),
// never changed where they lie, so the size the file reports when opened is its content:
// one read of that many bytes, without the read at the end that a growing file would need.
#include <cstdint>
#include <string>
#include <vector>

namespace Stage {

// The file's bytes; throws StashError naming the file and the cause.
[[nodiscard]] std::vector<std::uint8_t> ReadSaveFile(const std::string& path);

}  // namespace Stage
