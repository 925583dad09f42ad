// The bundle reader on any bytes: an archive opens or is refused with a reason, and every
// entry it lists reads or fails with one.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "stage/assets/ZipStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto opened = Stage::ZipStore::OpenMemory(std::vector<std::uint8_t>(data, data + size), "fuzz.bundle");
  if (!opened) {
    if (opened.error().empty()) std::abort();
    return 0;
  }
  const auto& store = *opened;
  std::string error;
  for (const auto& name : store->Names()) {
    std::string entry = store->Find(name, error);
    if (entry.empty()) continue;
    std::string bytes;
    if (!store->Read(entry, bytes, error) && error.empty()) std::abort();
  }
  return 0;
}
