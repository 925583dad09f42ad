// The version manifest reader on any bytes: it reads a whole manifest or refuses with a
// reason, and what it reads writes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "assets/manifest/Versions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  auto read = hoard::Versions::Read(bytes, false);
  if (!read) {
    if (read.error().empty()) std::abort();
    return 0;
  }
  const hoard::Versions& manifest = *read;
  (void)manifest.ToString();
  (void)manifest.GetFilesInBuild();
  for (const auto& patch : manifest.patches) (void)manifest.GetFiles(patch.name);
  hoard::BinaryWriter writer;
  manifest.Serialize(writer);
  auto again = hoard::Versions::Read(writer.bytes(), false);
  if (!again || again->ToString() != manifest.ToString()) std::abort();
  return 0;
}
