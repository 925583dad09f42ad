/*
 * Turns an atlas file's JSON into sprites that share their textures. Reading runs in two passes:
 * the textures are fetched first through the caller's lookup, in file order, then each sprite
 * record is checked against the texture its index picks. The first problem ends the read with no
 * atlas, so a partly built one is not returned.
 */
#include "stage/assets/SpriteAtlas.h"

#include <set>

#include "stage/assets/AssetKinds.h"

namespace Stage {

namespace {
// Both readers of the file use these options, so a member the records do not declare is not
// skipped over silently.
JsonReadOptions OwnFile() { return JsonReadOptions{.ignoreUnknownMembers = false}; }
}  // namespace

// The parse message is dropped here; Read reports it for the same file. Paths keep the file's
// order and any repeats.
std::vector<std::string> SpriteAtlas::TexturePaths(const Json& file, std::string_view atlasPath) {
  AtlasFile atlas;
  std::string ignored;
  if (!FromJson(file, atlas, ignored, OwnFile())) return {};
  std::vector<std::string> paths;
  for (const auto& texture : atlas.textures) paths.push_back(std::string(FolderOf(atlasPath)) + texture);
  return paths;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Read(const Json& file, std::string_view atlasPath,
                                               const TextureLookup& texture, std::string& error) {
  AtlasFile atlas;
  if (!FromJson(file, atlas, error, OwnFile())) return nullptr;
  std::vector<std::shared_ptr<Texture2D>> textures;
  for (const auto& relative : atlas.textures) {
    if (auto problem = CheckAssetName(relative); !problem.empty()) {
      error = "texture " + problem;
      return nullptr;
    }
    const std::string path = std::string(FolderOf(atlasPath)) + relative;
    std::string problem;
    auto loaded = texture(path, problem);
    if (!loaded) {
      error = "texture \"" + path + "\": " + (problem.empty() ? "not found" : problem);
      return nullptr;
    }
    textures.push_back(std::move(loaded));
  }
  std::vector<std::shared_ptr<Sprite>> sprites;
  std::set<std::string, std::less<>> names;
  for (std::size_t i = 0; i < atlas.sprites.size(); ++i) {
    const auto& s = atlas.sprites[i];
    const std::string where = "sprites/" + std::to_string(i) + " (\"" + s.name + "\"): ";
    if (s.name.empty()) return error = where + "a sprite needs a name", nullptr;
    if (!names.insert(s.name).second) return error = where + "the name is used twice", nullptr;
    // With two textures, indices 0 and 1 pass while -1 and 2 fail. The vector matches the file's
    // list position by position because a failed lookup has already returned.
    if (s.texture < 0 || static_cast<std::size_t>(s.texture) >= textures.size())
      return error = where + "texture index " + std::to_string(s.texture) + " is out of range", nullptr;
    const auto& tex = textures[static_cast<std::size_t>(s.texture)];
    const Rect r = s.rect;
    // Touching the far edge is allowed: x 64 with width 64 fits a texture 128 wide, x 65 does not.
    if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.x + r.width > static_cast<float>(tex->width()) ||
        r.y + r.height > static_cast<float>(tex->height()))
      return error = where + "the rect lies outside its " + std::to_string(tex->width()) + "x" +
                     std::to_string(tex->height()) + " texture",
             nullptr;
    sprites.push_back(std::make_shared<Sprite>(s.name, tex, r, s.pivot, s.border));
  }
  return std::make_shared<SpriteAtlas>(std::string(BaseNameOf(atlasPath)), std::move(textures), std::move(sprites));
}

// A linear search that returns the first match.
std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view spriteName) const {
  for (const auto& s : sprites_)
    if (s->name() == spriteName) return s;
  return nullptr;
}

}  // namespace Stage
