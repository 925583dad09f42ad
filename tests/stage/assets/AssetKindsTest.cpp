/*
 * Checks the path rules for assets: the suffix gives the kind and is cut to leave the base name,
 * and a name that could lead out of the asset tree is refused.
 */
#include <gtest/gtest.h>

#include "stage/assets/AssetKinds.h"

using namespace Stage;

TEST(AssetsKinds, SuffixDecidesKindAndName) {
  struct Case {
    const char* path;
    AssetKind kind;
    const char* baseName;
  };
  // The kind comes from the suffix and not from the base name, so atlas.data.json is Data. In the
  // last case nothing precedes the suffix, and only .json is dropped.
  const Case cases[] = {
      {"Assets/Res/0_basic/a.png", AssetKind::Texture, "a"},
      {"Assets/Res/ui/tiles.atlas.json", AssetKind::Atlas, "tiles"},
      {"Assets/Res/ui/Bar.template.json", AssetKind::Template, "Bar"},
      {"Assets/Scenes/Splash.scene.json", AssetKind::Scene, "Splash"},
      {"Assets/Res/ui/atlas.data.json", AssetKind::Data, "atlas"},
      {"m/Glow.material.json", AssetKind::Material, "Glow"},
      {"9_shader/0_all/0_svs.warmup.json", AssetKind::ShaderWarmup, "0_svs"},
      {"sound/click.wav", AssetKind::Audio, "click"},
      {"sound/theme.ogg", AssetKind::Audio, "theme"},
      {"Assets/Res/3_level/1.txt", AssetKind::Text, "1"},
      {"plain.json", AssetKind::Text, "plain"},
      {"noext", AssetKind::Text, "noext"},
      {".scene.json", AssetKind::Scene, ".scene"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KindOfPath(c.path), c.kind) << c.path;
    EXPECT_EQ(BaseNameOf(c.path), c.baseName) << c.path;
  }
}

TEST(AssetsKinds, NamesThatLeaveTheTreeAreRefused) {
  // An empty result means accepted. Two dots are refused as a whole path part, not inside one as
  // in x..y.
  for (const char* good : {"a.png", "Assets/Res/0_basic/a.png", "dir/with space/b.txt", "x..y/z", "a#b"})
    EXPECT_EQ(CheckAssetName(good), "") << good;
  for (const char* bad : {"", "/etc/passwd", "../up.txt", "a/../../b", "a/./b", "a//b", "dir/", "C:/x.png", "C:x.png",
                          "http://host/x", "a\\b.png", "..", "tab\there"})
    EXPECT_NE(CheckAssetName(bad), "") << bad;
}
