#include "assets/manifest/Versions.h"

#include "stage/files/AtomicWrite.h"

namespace hoard {
namespace {

std::string JoinStrings(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

template <class T>
std::string JoinTexts(const std::vector<T>& records) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out += '\n';
    out += records[i].ToString();
  }
  return out;
}

// Counts of records read one by one: each record takes at least `minBytes`, so a count the
// rest of the file cannot hold is refused before anything is reserved.
bool ReadCount(BinaryReader& reader, std::size_t minBytes, const char* what, bool negativeIsError, std::size_t& count) {
  const std::int32_t n = reader.ReadInt32();
  count = 0;
  if (reader.failed()) return false;
  // A permitted negative count succeeds with `count` at 0, so the caller goes on with an empty
  // section.
  if (n < 0) {
    if (negativeIsError) reader.Fail(std::string("a negative ") + what + " count");
    return !negativeIsError;
  }
  // With 40 bytes left and 16 per bundle, 40 / 16 = 2, so a count of 3 fails.
  if (static_cast<std::size_t>(n) > reader.remaining() / minBytes) {
    reader.Fail(std::string("a ") + what + " count larger than the file");
    return false;
  }
  count = static_cast<std::size_t>(n);
  return true;
}

bool ReadStrings(BinaryReader& reader, std::vector<std::string>& out, const char* what) {
  std::size_t count = 0;
  // Even an empty string takes 1 byte, for its length.
  if (!ReadCount(reader, 1, what, true, count)) return false;
  out.resize(count);
  for (auto& s : out) s = reader.ReadString();
  return !reader.failed();
}

}  // namespace

// Neither `outside` nor the ids are written, but a location that was set to 1 because of `outside`
// is.
void Versions::Serialize(BinaryWriter& writer) const {
  writer.WriteString(ver);
  writer.WriteInt32(static_cast<std::int32_t>(dirs.size()));
  for (const auto& d : dirs) writer.WriteString(d);
  writer.WriteInt32(static_cast<std::int32_t>(activeVariants.size()));
  for (const auto& v : activeVariants) writer.WriteString(v);
  writer.WriteInt32(static_cast<std::int32_t>(assets.size()));
  for (const auto& a : assets) a.Serialize(writer);
  writer.WriteInt32(static_cast<std::int32_t>(bundles.size()));
  for (const auto& b : bundles) b.Serialize(writer);
  writer.WriteInt32(static_cast<std::int32_t>(patches.size()));
  for (const auto& p : patches) p.Serialize(writer);
}

bool Versions::Deserialize(BinaryReader& reader) {
  ver = reader.ReadString();
  if (!ReadStrings(reader, dirs, "folder") || !ReadStrings(reader, activeVariants, "variant")) return false;

  std::size_t count = 0;
  // An asset record is at least a 1-byte name length and two integers.
  if (!ReadCount(reader, 9, "asset", false, count)) return false;
  // The names cannot take more than the rest of the file: one block holds them all.
  assets.clear();
  _names = std::make_shared<TextStore>();
  _names->Reserve(reader.remaining());
  assets.resize(count);
  for (auto& a : assets) a.Deserialize(reader, *_names);

  // A bundle record: location, length, three string lengths and a child count.
  if (!ReadCount(reader, 1 + 8 + 3 + 4, "bundle", false, count)) return false;
  bundles.reserve(count);
  _bundles.Reserve(count);
  for (std::size_t i = 0; i < count && !reader.failed(); ++i) {
    BundleRef& bundle = bundles.emplace_back();
    bundle.Deserialize(reader);
    bundle.id = static_cast<std::int32_t>(bundles.size() - 1);
    if (outside) bundle.location = 1;
    _bundles.Set(bundle.name, bundles.size() - 1, BundleNameAt());
  }

  // A patch record: a name length and a file count.
  if (!ReadCount(reader, 1 + 4, "patch", false, count)) return false;
  patches.reserve(count);
  _patches.Reserve(count);
  for (std::size_t i = 0; i < count && !reader.failed(); ++i) {
    Patch& patch = patches.emplace_back();
    patch.Deserialize(reader);
    _patches.Set(patch.name, patches.size() - 1, PatchNameAt());
  }
  return !reader.failed();
}

void Versions::AddAsset(std::string_view name, std::int32_t bundle, std::int32_t dir) {
  // The store only grows, so a copy that shares it keeps every view it holds.
  if (!_names) _names = std::make_shared<TextStore>();
  assets.push_back({_names->Keep(name), bundle, dir});
}

Stage::Result<Versions> Versions::Read(std::span<const std::uint8_t> bytes, bool outside) {
  Versions manifest;
  manifest.outside = outside;
  BinaryReader reader(bytes);
  // Every false return from Deserialize leaves an error in the reader, so the failure text is not
  // empty.
  if (!manifest.Deserialize(reader)) return Stage::Failure{reader.error()};
  return manifest;
}

std::string Versions::Save(const std::filesystem::path& path) const {
  BinaryWriter writer;
  Serialize(writer);
  return Stage::Files::WriteAtomically(path, writer.bytes());
}

// Location takes part in the comparison: a bundle with location 0 is not contained in a manifest
// read with `outside`, where each location is 1, even when name, length and CRC agree.
bool Versions::Contains(const BundleRef& bundle) const {
  const BundleRef* known = GetBundle(bundle.name);
  return known && known->Equals(bundle);
}

const BundleRef* Versions::GetBundle(std::string_view name) const {
  const auto at = _bundles.Find(name, BundleNameAt());
  return at ? &bundles[*at] : nullptr;
}

const Patch* Versions::GetPatch(std::string_view name) const {
  const auto at = _patches.Find(name, PatchNameAt());
  return at ? &patches[*at] : nullptr;
}

std::vector<const BundleRef*> Versions::GetFiles(std::string_view patchName) const {
  std::vector<const BundleRef*> files;
  const Patch* patch = GetPatch(patchName);
  if (!patch) return files;
  for (auto index : patch->files)
    // An index that names no bundle is skipped rather than read out of bounds.
    if (index >= 0 && static_cast<std::size_t>(index) < bundles.size())
      files.push_back(&bundles[static_cast<std::size_t>(index)]);
  return files;
}

std::vector<const BundleRef*> Versions::GetFilesInBuild() const {
  std::vector<const BundleRef*> files;
  for (const auto& b : bundles)
    if (b.location == 1) files.push_back(&b);
  return files;
}

std::string Versions::ToString() const {
  std::string out;
  out += "ver:\n" + ver + "\n";
  out += "activeVariants:\n" + JoinStrings(activeVariants, ",") + "\n";
  out += "dirs:\n" + JoinStrings(dirs, "\n") + "\n";
  out += "assets:\n" + JoinTexts(assets) + "\n";
  out += "bundles:\n" + JoinTexts(bundles) + "\n";
  out += "patches:\n" + JoinTexts(patches) + "\n";
  return out;
}

}  // namespace hoard
