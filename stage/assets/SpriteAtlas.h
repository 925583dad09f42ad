#pragma once
// Named sprites over one or more textures. The file form (".atlas.json"):
//
//   {"textures": ["tiles_0.png", "tiles_1.png"],
//    "sprites": [{"name": "tile_1", "texture": 0, "rect": {"x": 0, "y": 0, "width": 64, "height": 64},
//                 "pivot": {"x": 0.5, "y": 0.5}, "border": {"x": 0, "y": 0, "z": 0, "w": 0}}]}
//
// Texture paths are relative to the atlas file's folder; "texture" indexes "textures" (0 when
// left out); rects are in pixels from the texture's lower-left corner.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stage/assets/AssetKinds.h"
#include "stage/assets/Sprite.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/reflect/ValueJson.h"

namespace Stage {

struct AtlasSpriteRecord {
  std::string name;
  int texture = 0;
  Rect rect;
  Vector2 pivot{0.5f, 0.5f};
  Vector4 border;
  static void Reflect(StructBuilder<AtlasSpriteRecord>& s) {
    s.Field("name", &AtlasSpriteRecord::name)
        .Field("texture", &AtlasSpriteRecord::texture)
        .Field("rect", &AtlasSpriteRecord::rect)
        .Field("pivot", &AtlasSpriteRecord::pivot)
        .Field("border", &AtlasSpriteRecord::border);
  }
};

struct AtlasFile {
  std::vector<std::string> textures;
  std::vector<AtlasSpriteRecord> sprites;
  static void Reflect(StructBuilder<AtlasFile>& s) {
    s.Field("textures", &AtlasFile::textures).Field("sprites", &AtlasFile::sprites);
  }
};

class SpriteAtlas final : public Object {
 public:
  static constexpr const char* kTypeName = KindName(AssetKind::Atlas);

  SpriteAtlas(std::string name, std::vector<std::shared_ptr<Texture2D>> textures,
              std::vector<std::shared_ptr<Sprite>> sprites)
      : Object(std::move(name)), textures_(std::move(textures)), sprites_(std::move(sprites)) {}

  // Reads an atlas file whose texture paths (already joined to the atlas folder) `texture`
  // supplies. Null with `error` set on a bad file, a missing texture, a duplicate sprite name or
  // a rect outside its texture.
  using TextureLookup = std::function<std::shared_ptr<Texture2D>(const std::string& path, std::string& error)>;
  [[nodiscard]] static std::shared_ptr<SpriteAtlas> Read(const Json& file, std::string_view atlasPath,
                                                         const TextureLookup& texture, std::string& error);
  // The texture paths an atlas file names, joined to its folder (empty when it does not read).
  [[nodiscard]] static std::vector<std::string> TexturePaths(const Json& file, std::string_view atlasPath);

  // The sprite of that name, or null.
  [[nodiscard]] std::shared_ptr<Sprite> GetSprite(std::string_view spriteName) const;
  [[nodiscard]] std::span<const std::shared_ptr<Sprite>> sprites() const { return sprites_; }
  [[nodiscard]] std::span<const std::shared_ptr<Texture2D>> textures() const { return textures_; }
  [[nodiscard]] int spriteCount() const { return static_cast<int>(sprites_.size()); }

 private:
  std::vector<std::shared_ptr<Texture2D>> textures_;
  std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace Stage
