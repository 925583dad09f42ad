// The version manifest reader on any bytes: it reads a whole manifest or refuses with a
// reason, and what it reads writes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "assets/manifest/Versions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hoard::Versions manifest;
  std::string error;
  const std::span<const std::uint8_t> bytes(data, size);
  if (!hoard::Versions::Read(bytes, false, manifest, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  (void)manifest.ToString();
  (void)manifest.GetFilesInBuild();
  for (const auto& patch : manifest.patches) (void)manifest.GetFiles(patch.name);
  hoard::BinaryWriter writer;
  manifest.Serialize(writer);
  hoard::Versions again;
  if (!hoard::Versions::Read(writer.bytes(), false, again, error) || again.ToString() != manifest.ToString()) std::abort();
  return 0;
}
