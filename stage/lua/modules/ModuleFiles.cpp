#include "stage/lua/modules/ModuleFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Stage::Lua {

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    error = path + ": read error";
    return std::nullopt;
  }
  return std::move(bytes).str();
}

std::string WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target(path);
  std::error_code ec;
  // Devices and pipes are written in place; only a regular file can be replaced.
  if (std::filesystem::exists(target, ec) && !std::filesystem::is_regular_file(target, ec)) {
    std::ofstream out(target, std::ios::binary);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush())
      return path + ": cannot write";
    return {};
  }
  std::filesystem::path temporary = target;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return path + ": cannot open for writing: " + std::strerror(errno);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) {
      out.close();
      std::filesystem::remove(temporary, ec);
      return path + ": cannot write";
    }
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    const std::string reason = ec.message();
    std::filesystem::remove(temporary, ec);
    return path + ": cannot replace: " + reason;
  }
  return {};
}

}  // namespace Stage::Lua
