/*
 * Supplies the file contents and the on-disk bundles that asset tests load. The JSON strings refer
 * to one another by asset path, so a single load can pull in others: the icon data names a sprite
 * in the atlas, and the atlas names the texture it is cut from. The three entry functions pair
 * those paths with contents, and constructing Bundles writes each set to its own zip file. Icon
 * and IconData are the C++ types that the "type" names in the JSON resolve to, through the two
 * registrations made at static initialisation.
 */
#pragma once
// Two small bundles of every asset kind, written for real into a temporary folder:
// "ui.bundle" (depends on "common.bundle" for a background sprite) and "common.bundle".
#include <memory>
#include <string>
#include <vector>

#include "../../support/TempDir.h"
#include "AssetFixtures.h"
#include "stage/assets/DataAsset.h"
#include "stage/assets/Material.h"
#include "stage/assets/Sprite.h"
#include "stage/core/Behaviour.h"
#include "stage/reflect/TypeRegistry.h"

namespace AssetTest {

class Icon : public Stage::Behaviour {
 public:
  // Must match the "type" string in the template and scene JSON below; Reflect's field names must
  // match the keys under "fields" in the same way.
  static constexpr const char* kTypeName = "AssetTest.Icon";
  static void Reflect(Stage::TypeBuilder<Icon>& t) {
    t.Field("sprite", &Icon::sprite).Field("material", &Icon::material);
  }
  std::shared_ptr<Stage::Sprite> sprite;
  std::shared_ptr<Stage::Material> material;
};

struct SpriteEntry {
  std::string name;
  std::shared_ptr<Stage::Sprite> sprite;
  static void Reflect(Stage::StructBuilder<SpriteEntry>& s) {
    s.Field("name", &SpriteEntry::name).Field("sprite", &SpriteEntry::sprite);
  }
};

struct IconData {
  static constexpr const char* kTypeName = "AssetTest.IconData";
  std::vector<SpriteEntry> sprites;
  int version = 1;
  static void Reflect(Stage::StructBuilder<IconData>& s) {
    s.Field("sprites", &IconData::sprites).Field("version", &IconData::version);
  }
};

// The rects fit the 4 by 4 picture stored as tiles.png: moon starts at 2,2 and is 2 wide and 2
// high, so it ends exactly at the edge. Star leaves out "texture" and "pivot", so both the short
// and the full form of an entry are covered.
inline const char* kAtlas = R"({"textures": ["tiles.png"], "sprites": [
  {"name": "star", "rect": {"x": 0, "y": 0, "width": 2, "height": 2}},
  {"name": "moon", "texture": 0, "rect": {"x": 2, "y": 2, "width": 2, "height": 2}, "pivot": {"x": 0, "y": 1}}]})";

// The two references are written differently on purpose of coverage: the sprite as a plain path
// with "#star" picking one sprite of the atlas, the material as an object with an "asset" key.
inline const char* kBadge = R"({"name": "Badge", "components": [{"type": "AssetTest.Icon", "fields": {
  "sprite": "Assets/Res/ui/tiles.atlas.json#star", "material": {"asset": "Assets/Res/ui/Glow.material.json"}}}]})";

inline const char* kBack = R"({"name": "Back", "components": [{"type": "AssetTest.Icon", "fields": {
  "sprite": "Assets/Res/common/bg.png"}}]})";

inline const char* kMaterial = R"({"shader": "UI/Glow", "renderQueue": 3000,
  "floats": [{"name": "_Radius", "value": 0.25}], "colors": [{"name": "_Color", "value": {"r": 1, "g": 0, "b": 0}}],
  "textures": [{"name": "_MainTex", "value": "Assets/Res/ui/tiles.png"}]})";

inline const char* kIcons = R"({"type": "AssetTest.IconData", "data": {"sprites": [
  {"name": "star", "sprite": "Assets/Res/ui/tiles.atlas.json#star"},
  {"name": "bg", "sprite": "Assets/Res/common/bg.png"}]}})";

inline const char* kWarmup = R"({"variants": [{"shader": "UI/Default", "keywords": ["CLIP"]}, {"shader": "UI/Glow"}]})";

inline const char* kScene = R"({"name": "Menu", "roots": [{"name": "Canvas", "children": [{"name": "Title"}]},
  {"name": "Badge", "components": [{"type": "AssetTest.Icon", "fields": {"sprite": "Assets/Res/common/bg.png"}}]}]})";

// The two dup.txt entries share a file name but differ in folder and content, so a lookup by bare
// name has two candidates.
inline Testing::Entries UiEntries() {
  return {
      {"Assets/Res/ui/tiles.png", Testing::PngBytes(4, 4)},
      {"Assets/Res/ui/tiles.atlas.json", kAtlas},
      {"Assets/Res/ui/Badge.template.json", kBadge},
      {"Assets/Res/ui/Back.template.json", kBack},
      {"Assets/Res/ui/Glow.material.json", kMaterial},
      {"Assets/Res/ui/icons.data.json", kIcons},
      {"Assets/Res/3_level/1.txt", "{\"layers\": 3}"},
      {"Assets/Res/sound/click.wav", Testing::WavBytes(1, 8000, 16, 4000)},
      {"Assets/Res/9_shader/0_svs.warmup.json", kWarmup},
      {"Assets/Res/a/dup.txt", "a"},
      {"Assets/Res/b/dup.txt", "b"},
  };
}

inline Testing::Entries CommonEntries() { return {{"Assets/Res/common/bg.png", Testing::PngBytes(2, 2)}}; }

inline Testing::Entries SceneEntries() { return {{"Assets/Scenes/Menu.scene.json", kScene}}; }

// Known by name from the start, as files name them.
inline const Stage::Registration<Icon> kIconRegistration;
inline const Stage::Registration<IconData> kIconDataRegistration;

// Members are initialised in declaration order, so dir must stay first: the three paths are built
// from it, and the constructor body then writes to them. It is also destroyed last.
struct Bundles {
  Testing::TempDir dir;
  std::filesystem::path ui = dir / "ui.bundle";
  std::filesystem::path common = dir / "common.bundle";
  std::filesystem::path scenes = dir / "scenes.bundle";
  Bundles() {
    Testing::WriteZip(ui, UiEntries());
    Testing::WriteZip(common, CommonEntries());
    Testing::WriteZip(scenes, SceneEntries());
  }
};

}  // namespace AssetTest
