#pragma once
// What kind of asset a file is, told by its suffix, and which names may reach a store.
// A data file (".data.json") holds {"type": "<registered struct>", "data": {...}}; the
// suffixes of the table below follow the asset package's resource names, and the content
// builder uses the same.
#include <array>
#include <string>
#include <string_view>

namespace Stage {

enum class AssetKind { Text, Texture, Atlas, Template, Scene, Data, Material, ShaderWarmup, Audio };

// The one table of asset kinds: the file suffix that marks a kind and the name of the class
// its assets are. Longer suffixes come first, so ".atlas.json" wins over a plain ".json";
// the empty suffix, last, takes every other file.
struct AssetKindRow {
  std::string_view suffix;
  AssetKind kind;
  const char* typeName;
};
inline constexpr std::array<AssetKindRow, 10> kAssetKinds{{
    {".atlas.json", AssetKind::Atlas, "SpriteAtlas"},
    {".template.json", AssetKind::Template, "Template"},
    {".scene.json", AssetKind::Scene, "SceneAsset"},
    {".data.json", AssetKind::Data, "DataAsset"},
    {".material.json", AssetKind::Material, "Material"},
    {".warmup.json", AssetKind::ShaderWarmup, "ShaderWarmup"},
    {".png", AssetKind::Texture, "Texture2D"},
    {".wav", AssetKind::Audio, "AudioClip"},
    {".ogg", AssetKind::Audio, "AudioClip"},
    {"", AssetKind::Text, "TextAsset"},
}};

// The `nth` suffix of a kind (".wav" is Audio's first, ".ogg" its second); empty when none.
constexpr std::string_view SuffixOf(AssetKind kind, int nth = 0) {
  for (const auto& row : kAssetKinds)
    if (row.kind == kind && nth-- == 0) return row.suffix;
  return {};
}
// The class name of a kind's assets ("Texture2D").
constexpr const char* KindName(AssetKind kind) {
  for (const auto& row : kAssetKinds)
    if (row.kind == kind) return row.typeName;
  return "asset";
}

namespace AssetSuffix {
inline constexpr std::string_view kPng = SuffixOf(AssetKind::Texture);
inline constexpr std::string_view kAtlas = SuffixOf(AssetKind::Atlas);
inline constexpr std::string_view kTemplate = SuffixOf(AssetKind::Template);
inline constexpr std::string_view kScene = SuffixOf(AssetKind::Scene);
inline constexpr std::string_view kData = SuffixOf(AssetKind::Data);
inline constexpr std::string_view kMaterial = SuffixOf(AssetKind::Material);
inline constexpr std::string_view kShaderWarmup = SuffixOf(AssetKind::ShaderWarmup);
inline constexpr std::string_view kWav = SuffixOf(AssetKind::Audio);
inline constexpr std::string_view kOgg = SuffixOf(AssetKind::Audio, 1);
}  // namespace AssetSuffix

[[nodiscard]] AssetKind KindOfPath(std::string_view path);

// The file name without its folder ("Assets/Res/a.png" → "a.png").
[[nodiscard]] std::string_view FileNameOf(std::string_view path);
// The asset's own name: the file name without its kind suffix (".scene.json", ".png") or,
// for other files, without the last extension ("Assets/Scenes/Splash.scene.json" → "Splash").
[[nodiscard]] std::string_view BaseNameOf(std::string_view path);
// The folder part with its trailing slash, empty when there is none.
[[nodiscard]] std::string_view FolderOf(std::string_view path);

// Empty when `name` is a relative path that stays inside its tree; else what is wrong.
// Refused: empty names and segments, "." and "..", a leading "/", backslashes, a drive or
// scheme ("C:", "http:"), control characters.
[[nodiscard]] std::string CheckAssetName(std::string_view name);

}  // namespace Stage
