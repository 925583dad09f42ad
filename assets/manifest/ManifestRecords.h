#pragma once
// The records of the version manifest: assets, bundles and patches.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/manifest/BinaryStream.h"
#include "assets/manifest/TextStore.h"

namespace hoard {

// How a finished download is verified.
enum class VerifyBy : std::int32_t { Size = 0, CRC = 1 };

struct AssetRef {
  // File name inside its folder, with extension. The text lies in the manifest that holds
  // the record (Versions::AddAsset keeps a copy there); a record copied out of it is valid
  // only as long as that manifest.
  std::string_view name;
  std::int32_t bundle = 0;  // index into the manifest's bundles; outside the list: in no bundle
  std::int32_t dir = 0;     // index into the manifest's folders

  void Serialize(BinaryWriter& writer) const;
  // The name is kept in `names`.
  void Deserialize(BinaryReader& reader, TextStore& names);
  [[nodiscard]] std::string ToString() const;
};

struct BundleRef {
  std::string name;  // relative file name under the bundle folders and the download URL
  std::vector<std::int32_t> children;
  std::int64_t len = 0;
  std::string hash;           // carried and printed, never compared
  std::string crc;            // compared without regard to letter case
  std::int32_t id = 0;        // position in the owning manifest; not stored
  std::uint8_t location = 0;  // 1: ships inside the app

  void Serialize(BinaryWriter& writer) const;
  void Deserialize(BinaryReader& reader);
  // The same bundle as in the shipped build: name, length, location and CRC.
  [[nodiscard]] bool Equals(const BundleRef& other) const;
  // The same file content: length and CRC.
  [[nodiscard]] bool EqualsWithContent(const BundleRef& other) const;
  [[nodiscard]] std::string ToString() const;
};

struct Patch {
  std::string name;
  std::vector<std::int32_t> files;  // indices into the manifest's bundles

  void Serialize(BinaryWriter& writer) const;
  void Deserialize(BinaryReader& reader);
  [[nodiscard]] std::string ToString() const;
};

// Case-insensitive comparison of CRC texts.
[[nodiscard]] bool SameCrcText(std::string_view a, std::string_view b);

}  // namespace hoard
