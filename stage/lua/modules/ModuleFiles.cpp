#include "stage/lua/modules/ModuleFiles.h"

#include <filesystem>
#include <fstream>

#include "stage/files/AtomicWrite.h"
#include "stage/files/ReadFile.h"

namespace Stage::Lua {

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error) {
  return Files::ReadWholeText(path, error);
}

std::string WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target(path);
  std::error_code ec;
  // Devices and pipes (a script writing to standard output) are written in place; only a
  // regular file can be replaced whole.
  const auto kind = std::filesystem::symlink_status(target, ec).type();
  using Kind = std::filesystem::file_type;
  if (kind == Kind::character || kind == Kind::block || kind == Kind::fifo || kind == Kind::socket) {
    std::ofstream out(target, std::ios::binary);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush())
      return path + ": cannot write";
    return {};
  }
  return Files::WriteAtomically(target, bytes);
}

}  // namespace Stage::Lua
