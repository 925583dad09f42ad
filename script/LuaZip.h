#pragma once
// The script archive: a scrambled zip of the Lua modules ("app/main.lua") and descriptor
// sets ("pb/shop.pb"), unpacked into memory when opened. Each entry is handed out once.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/assets/ArchiveLimits.h"
#include "stage/object/Result.h"

namespace scriptExt {

class LuaZip {
 public:
  static constexpr std::string_view LuaMainZipFile = "main";
  static constexpr std::size_t BuffSize = 4096;

  // How far an archive may unpack: it is downloaded content, held whole in memory.
  Stage::ArchiveLimits limits;

  // SetZip(LuaMainZipFile).
  [[nodiscard]] Stage::Result<void> LoadMain();
  // Closes the current archive, then opens `zipName` (the data folder's copy first, then
  // the shipped one). An empty name only closes. After an error nothing of the archive is held.
  [[nodiscard]] Stage::Result<void> SetZip(std::string_view zipName);
  // Drops every entry not yet handed out.
  void CloseZip();
  // Replaces the entries with the file entries of an unwrapped zip archive held in memory;
  // `origin` names it in errors. After an error no entry is held.
  [[nodiscard]] Stage::Result<void> ReadArchive(std::vector<std::uint8_t> bytes, std::string_view origin);

  // The module loader: dots of the name become slashes (written back into `filePath`), and
  // the entry name + ".lua" is handed out.
  [[nodiscard]] std::optional<std::string> Load(std::string& filePath);
  // The entry "pb/" + filePath + ".pb".
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> LoadPBytes(std::string& filePath);

  [[nodiscard]] std::size_t entryCount() const { return m_zipMemoryDic.size(); }

 private:
  // Removes the entry and hands its bytes out; none when it is not (or no longer) held.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> Take(const std::string& entryName);

  std::map<std::string, std::vector<std::uint8_t>, std::less<>> m_zipMemoryDic;
};

}  // namespace scriptExt
