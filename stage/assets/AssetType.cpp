/*
 * Maps a type name given as text to the AssetType that tests for the matching class. Named looks
 * the name up in the kAssetKinds table, and OfKind turns the kind found into a compile-time class.
 */
#include "stage/assets/AssetType.h"

#include "stage/assets/AudioClip.h"
#include "stage/assets/DataAsset.h"
#include "stage/assets/Material.h"
#include "stage/assets/SceneAsset.h"
#include "stage/assets/ShaderWarmup.h"
#include "stage/assets/Sprite.h"
#include "stage/assets/SpriteAtlas.h"
#include "stage/assets/TextAsset.h"
#include "stage/assets/Texture2D.h"
#include "stage/scene/Template.h"

namespace Stage {

namespace {
// The switch has no default; a value outside the listed kinds falls through to Any, which accepts
// every object.
AssetType OfKind(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text: return AssetType::Of<TextAsset>();
    case AssetKind::Texture: return AssetType::Of<Texture2D>();
    case AssetKind::Atlas: return AssetType::Of<SpriteAtlas>();
    case AssetKind::Template: return AssetType::Of<Template>();
    case AssetKind::Scene: return AssetType::Of<SceneAsset>();
    case AssetKind::Data: return AssetType::Of<DataAsset>();
    case AssetKind::Material: return AssetType::Of<Material>();
    case AssetKind::ShaderWarmup: return AssetType::Of<ShaderWarmup>();
    case AssetKind::Audio: return AssetType::Of<AudioClip>();
  }
  return AssetType::Any();
}
}  // namespace

// Names must match exactly: "Texture2D" finds the texture row and gives Of<Texture2D>, while
// "texture2d" gives nullopt, which callers can tell apart from Any.
std::optional<AssetType> AssetType::Named(std::string_view name) {
  if (name == Any().name()) return Any();
  // Sprites are no file kind of their own: a picture or an atlas entry loads as one.
  if (name == Sprite::kTypeName) return Of<Sprite>();
  for (const auto& row : kAssetKinds)
    if (name == row.typeName) return OfKind(row.kind);
  return std::nullopt;
}

}  // namespace Stage
