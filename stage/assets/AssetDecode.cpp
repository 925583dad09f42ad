/*
 * Turns one store entry into plain decoded data: the whole entry is read first, then the kind told
 * by its path picks the decoder. Decoded kinds give up their raw bytes, except sound, whose clip
 * is later built from them. An atlas also brings its textures along by calling DecodeEntry again
 * for those found in the same store.
 */
#include "stage/assets/AssetDecode.h"

#include "stage/assets/SpriteAtlas.h"
#include "stage/reflect/JsonParse.h"

namespace Stage {

namespace {
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
}  // namespace

bool DecodeEntry(const AssetStore& store, const std::string& entry, DecodedEntry& out, std::string& error,
                 ProgressSpan progress) {
  out.entry = entry;
  out.kind = KindOfPath(entry);
  // A span of 0.5 to 1 ends its reading at 0.5 + 0.5 * 0.7 = 0.85.
  const float split = progress.from + (progress.to - progress.from) * 0.7f;
  if (!store.Read(entry, out.bytes, error, {progress.target, progress.from, split})) return false;
  const std::string where = "asset \"" + entry + "\" in " + store.label() + ": ";
  switch (out.kind) {
    case AssetKind::Texture:
      if (!DecodePng(Bytes(out.bytes), out.image, error)) return error = where + error, false;
      // clear() alone keeps the capacity; shrink_to_fit() asks for the encoded file's memory back,
      // as the pixels now stand in for it.
      out.bytes.clear();
      out.bytes.shrink_to_fit();
      break;
    case AssetKind::Audio: {
      const bool ogg = entry.ends_with(AssetSuffix::kOgg);
      const bool ok =
          ogg ? ReadOggInfo(Bytes(out.bytes), out.audio, error) : ReadWavInfo(Bytes(out.bytes), out.audio, error);
      if (!ok) return error = where + error, false;
      break;
    }
    case AssetKind::Atlas:
    case AssetKind::Data:
    case AssetKind::Material:
    case AssetKind::ShaderWarmup:
      if (auto document = ParseJson(out.bytes))
        out.json = std::move(*document);
      else
        return error = where + document.error(), false;
      out.bytes.clear();
      if (out.kind == AssetKind::Atlas)
        for (const auto& path : SpriteAtlas::TexturePaths(out.json, entry)) {
          if (!CheckAssetName(path).empty() || !store.Contains(path)) continue;  // reported when the atlas is made
          DecodedEntry texture;
          // No span is passed, so the atlas's progress does not move meanwhile. One bad texture
          // fails the whole atlas.
          if (!DecodeEntry(store, path, texture, error)) return false;
          out.textures.push_back(std::move(texture));
        }
      break;
    case AssetKind::Text:
    case AssetKind::Template:
    case AssetKind::Scene: break;
  }
  progress.Set(1.0f);
  return true;
}

}  // namespace Stage
