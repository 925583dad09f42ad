/*
 * Reads one module at a time from disk, either a scrambled file by its redirected name or a plain
 * source by its dotted name. Both loaders answer nullopt when they have no usable file, so the
 * caller can go on to another loader.
 */
#include "script/LuaLoader.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>

#include "stage/paths/Paths.h"
#include "storage/files/FileUtility.h"
#include "storage/files/RedirectNameUtil.h"

namespace scriptExt {

using Framework::EncryptUtil::RedirectNameUtil;
using Framework::Utility::FileUtility;

std::string LuaLoader::EditorLuaPath() { return (Stage::Paths::Current().appDataDir / "Scripts/LuaScripts").string(); }

std::optional<std::string> LuaLoader::LoadLuaData(std::string& filePath) {
  // The path is rewritten before the lookup, so the caller's string is changed even when nothing
  // is found.
  filePath = RedirectNameUtil::GetRedirectName(std::string(_dataRoot) + "/" + filePath);
  try {
    const auto path = FileUtility::GetFileRealPath(filePath, true);
    if (!path) return std::nullopt;
    auto stream = FileUtility::DecryptFile(*path);
    const auto& bytes = stream->bytes();
    return std::string(bytes.begin(), bytes.end());
  } catch (const std::exception&) {
    // A missing or unreadable file is simply not this loader's: the next one is asked.
    return std::nullopt;
  }
}

std::optional<std::string> LuaLoader::LoadInEditor(std::string& filePath) {
  std::string name = filePath;
  std::ranges::replace(name, '.', '/');
  const std::filesystem::path path = std::filesystem::path(EditorLuaPath()) / (name + ".lua");
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  // Binary mode keeps the byte count equal to file_size; text mode could shorten it on Windows and
  // make the read fail.
  std::ifstream in(path, std::ios::binary);
  const auto size = std::filesystem::file_size(path, error);
  if (!in || error) return std::nullopt;
  std::string bytes(size, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

}  // namespace scriptExt
