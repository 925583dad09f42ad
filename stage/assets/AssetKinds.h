#pragma once
// What kind of asset a file is, told by its suffix, and which names may reach a store.
//
//   ".png"            Texture2D (and the Sprite covering it)
//   ".atlas.json"     SpriteAtlas (and its Sprites, named "file#sprite")
//   ".template.json"  Template
//   ".scene.json"     SceneAsset
//   ".data.json"      DataAsset: {"type": "<registered struct>", "data": {...}}
//   ".material.json"  Material
//   ".warmup.json"    ShaderWarmup
//   ".wav", ".ogg"    AudioClip
//   anything else     TextAsset (".txt" level files, ".json", ".bytes", ...)
//
// The first five follow the asset package's resource names; the content builder uses the same.
#include <string>
#include <string_view>

namespace Stage {

enum class AssetKind { Text, Texture, Atlas, Template, Scene, Data, Material, ShaderWarmup, Audio };

namespace AssetSuffix {
inline constexpr std::string_view kPng = ".png";
inline constexpr std::string_view kAtlas = ".atlas.json";
inline constexpr std::string_view kTemplate = ".template.json";
inline constexpr std::string_view kScene = ".scene.json";
inline constexpr std::string_view kData = ".data.json";
inline constexpr std::string_view kMaterial = ".material.json";
inline constexpr std::string_view kShaderWarmup = ".warmup.json";
inline constexpr std::string_view kWav = ".wav";
inline constexpr std::string_view kOgg = ".ogg";
}  // namespace AssetSuffix

[[nodiscard]] AssetKind KindOfPath(std::string_view path);
[[nodiscard]] std::string_view KindName(AssetKind kind);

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
