/*
 * Turns manifest records into bytes, back again, and into printable text. The format has no field
 * tags, so each Deserialize must read in the exact order its Serialize writes. Read errors stay in
 * the BinaryReader, which then yields zeros and empty texts; the caller checks failed() before
 * using a record.
 */
#include "assets/manifest/ManifestRecords.h"

#include <algorithm>
#include <cctype>

#include "util/format/Format.h"

namespace hoard {
namespace {

std::string Join(const std::vector<std::int32_t>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(values[i]);
  }
  return out;
}

// Reads a count-prefixed list of int32. A negative count is an error; a count the rest of
// the bytes cannot hold fails before anything is allocated.
void ReadIndices(BinaryReader& reader, std::vector<std::int32_t>& out, const char* what, bool negativeIsEmpty) {
  const std::int32_t count = reader.ReadInt32();
  if (reader.failed()) return;
  if (count < 0) {
    // With `negativeIsEmpty`, as for patches, `out` is left untouched, which means empty for a
    // fresh record.
    if (!negativeIsEmpty) reader.Fail(std::string("a negative ") + what + " count");
    return;
  }
  // Dividing avoids an overflowing product: with 10 bytes left, at most 2 entries pass, so no read
  // below can fall short.
  if (static_cast<std::size_t>(count) > reader.remaining() / 4) {
    reader.Fail(std::string("a ") + what + " count larger than the file");
    return;
  }
  out.resize(static_cast<std::size_t>(count));
  for (auto& v : out) v = reader.ReadInt32();
}

}  // namespace

bool SameCrcText(std::string_view a, std::string_view b) {
  // Sizes are compared first because this std::equal reads as many characters from `b` as `a` has.
  // The casts keep bytes above 0x7F from reaching std::tolower as negative values, which is
  // undefined.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void AssetRef::Serialize(BinaryWriter& writer) const {
  writer.WriteString(name);
  writer.WriteInt32(bundle);
  writer.WriteInt32(dir);
}

void AssetRef::Deserialize(BinaryReader& reader, TextStore& names) {
  // ReadView points into the input bytes; the copy in `names` lets the record outlive them.
  name = names.Keep(reader.ReadView());
  bundle = reader.ReadInt32();
  dir = reader.ReadInt32();
}

std::string AssetRef::ToString() const {
  return Framework::Utility::Format("name={0}, bundle={1}, dir={2}", name, bundle, dir);
}

void BundleRef::Serialize(BinaryWriter& writer) const {
  writer.WriteByte(location);
  writer.WriteInt64(len);
  writer.WriteString(name);
  writer.WriteString(hash);
  writer.WriteString(crc);
  writer.WriteInt32(static_cast<std::int32_t>(children.size()));
  for (auto child : children) writer.WriteInt32(child);
}

void BundleRef::Deserialize(BinaryReader& reader) {
  location = reader.ReadByte();
  len = reader.ReadInt64();
  name = reader.ReadView();
  hash = reader.ReadView();
  crc = reader.ReadView();
  ReadIndices(reader, children, "child", false);
}

bool BundleRef::Equals(const BundleRef& other) const {
  return name == other.name && len == other.len && location == other.location && SameCrcText(crc, other.crc);
}

// Ignores name and location, so a renamed bundle, or one that ships in the app, still matches by
// content.
bool BundleRef::EqualsWithContent(const BundleRef& other) const {
  return len == other.len && SameCrcText(crc, other.crc);
}

std::string BundleRef::ToString() const {
  return Framework::Utility::Format("id={0}, name={1}, len={2}, location={3}, hash={4}, crc={5}, children={6}", id,
                                    name, len, static_cast<int>(location), hash, crc, Join(children));
}

void Patch::Serialize(BinaryWriter& writer) const {
  writer.WriteString(name);
  writer.WriteInt32(static_cast<std::int32_t>(files.size()));
  for (auto file : files) writer.WriteInt32(file);
}

void Patch::Deserialize(BinaryReader& reader) {
  name = reader.ReadView();
  ReadIndices(reader, files, "file", true);
}

std::string Patch::ToString() const { return Framework::Utility::Format("name={0}, files={1}", name, Join(files)); }

}  // namespace hoard
