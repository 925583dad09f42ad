// The script archive reader on any bytes: an archive is read or refused with a reason, and
// a refused one leaves no entry behind.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "script/LuaZip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scriptExt::LuaZip zip;
  const auto read = zip.ReadArchive(std::vector<std::uint8_t>(data, data + size), "fuzz");
  if (!read && zip.entryCount() != 0) std::abort();
  std::string name = "app.main";
  (void)zip.Load(name);
  std::string pb = "player";
  (void)zip.LoadPBytes(pb);
  return 0;
}
