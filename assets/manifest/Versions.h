#pragma once
// The version manifest "versions.bundle": the content version, asset folders, assets with
// their bundles, bundles with length, CRC and dependencies, and named patches.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/manifest/ManifestRecords.h"
#include "assets/manifest/NameIndex.h"
#include "assets/manifest/TextStore.h"
#include "stage/object/Result.h"

namespace hoard {

class Versions {
 public:
  std::string ver = "0.0.0";
  std::vector<std::string> dirs;
  std::vector<std::string> activeVariants;
  std::vector<AssetRef> assets;
  std::vector<BundleRef> bundles;
  std::vector<Patch> patches;

  // Set before Deserialize: every bundle read is then marked as shipped inside the app.
  bool outside = false;

  // Adds an asset record, keeping a copy of its name in this manifest.
  void AddAsset(std::string_view name, std::int32_t bundle, std::int32_t dir);

  void Serialize(BinaryWriter& writer) const;
  // Reads into a fresh manifest. False when the bytes do not make a whole manifest; the
  // reader's error tells why, and the manifest must not be used.
  bool Deserialize(BinaryReader& reader);
  // Writes the file anew; an error text, empty on success.
  [[nodiscard]] std::string Save(const std::filesystem::path& path) const;

  [[nodiscard]] bool Contains(const BundleRef& bundle) const;
  [[nodiscard]] const BundleRef* GetBundle(std::string_view name) const;
  // The patch's bundles in its order; empty for an unknown or empty patch.
  [[nodiscard]] std::vector<const BundleRef*> GetFiles(std::string_view patchName) const;
  [[nodiscard]] std::vector<const BundleRef*> GetFilesInBuild() const;
  [[nodiscard]] const Patch* GetPatch(std::string_view name) const;
  [[nodiscard]] std::string ToString() const;

  // A whole manifest from bytes, or why they do not read.
  [[nodiscard]] static Stage::Result<Versions> Read(std::span<const std::uint8_t> bytes, bool outside);

 private:
  [[nodiscard]] auto BundleNameAt() const {
    return [this](std::size_t i) { return i < bundles.size() ? &bundles[i].name : nullptr; };
  }
  [[nodiscard]] auto PatchNameAt() const {
    return [this](std::size_t i) { return i < patches.size() ? &patches[i].name : nullptr; };
  }
  // Bundle and patch by name (the last of a name wins), filled while reading.
  NameIndex _bundles;
  NameIndex _patches;
  // The texts of the asset names, shared by copies of the manifest.
  std::shared_ptr<TextStore> _names;
};

}  // namespace hoard
