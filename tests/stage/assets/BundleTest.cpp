/*
 * Loads real bundle files synchronously and checks the objects that come out: their values, which
 * requests share one object, how references reach other bundles, and what unloading does to
 * objects still held. Each test gets fresh files and a fresh App from the fixture, and goes
 * through Load for a bundle and Get for a typed asset. Where a load should fail, the test calls
 * the bundle or asset system directly to read the error text. Identity is checked by comparing
 * pointers, so a second copy with equal contents would fail.
 */
#include <gtest/gtest.h>

#include "BundleContent.h"
#include "stage/assets/AssetSystem.h"
#include "stage/assets/AudioClip.h"
#include "stage/assets/SceneAsset.h"
#include "stage/assets/ShaderWarmup.h"
#include "stage/assets/SpriteAtlas.h"
#include "stage/assets/TextAsset.h"
#include "stage/core/SceneObject.h"
#include "stage/scene/Template.h"

using namespace Stage;
using AssetTest::Icon;
using AssetTest::IconData;

namespace {

class AssetsBundleTest : public ::testing::Test {
 protected:
  // Reports a failed load with its error text but goes on and returns null, so it suits loads that
  // are expected to work.
  std::shared_ptr<Bundle> Load(const std::filesystem::path& file) {
    std::string error;
    auto bundle = assets.LoadBundle(file, error);
    EXPECT_TRUE(bundle) << error;
    return bundle;
  }
  // Records a failure together with the asset's name. The result may be null then, and a caller
  // that dereferences it at once relies on the entry being there.
  template <class T>
  std::shared_ptr<T> Get(Bundle& bundle, std::string_view name) {
    std::string error;
    auto asset = bundle.LoadAsset<T>(name, error);
    EXPECT_TRUE(asset) << name << ": " << error;
    return asset;
  }

  AssetTest::Bundles files;
  App app;
  AssetSystem& assets = app.Module<AssetSystem>();
};

TEST_F(AssetsBundleTest, EveryKindLoadsFromItsEntry) {
  auto ui = Load(files.ui);
  Load(files.common);

  auto texture = Get<Texture2D>(*ui, "Assets/Res/ui/tiles.png");
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->name(), "tiles");

  auto atlas = Get<SpriteAtlas>(*ui, "Assets/Res/ui/tiles.atlas.json");
  ASSERT_EQ(atlas->spriteCount(), 2);
  EXPECT_EQ(atlas->textures()[0], texture) << "the atlas shares the texture entry's object";

  auto level = Get<TextAsset>(*ui, "Assets/Res/3_level/1.txt");
  EXPECT_EQ(level->text(), "{\"layers\": 3}");
  EXPECT_EQ(level->bytes().size(), level->text().size());

  auto click = Get<AudioClip>(*ui, "Assets/Res/sound/click.wav");
  // 4000 samples at 8000 per second last half a second.
  EXPECT_FLOAT_EQ(click->length(), 0.5f);
  EXPECT_EQ(click->bytes().size(), Testing::WavBytes(1, 8000, 16, 4000).size());

  auto warmup = Get<ShaderWarmup>(*ui, "Assets/Res/9_shader/0_svs.warmup.json");
  ASSERT_EQ(warmup->variantCount(), 2);
  EXPECT_EQ(warmup->variants()[0].keywords, std::vector<std::string>{"CLIP"});
  int prepared = 0;
  // The file lists two variants, so the first call prepares two and the second adds none; without
  // that rule the count would be 4.
  warmup->WarmUp([&](const ShaderVariant&) { ++prepared; });
  warmup->WarmUp([&](const ShaderVariant&) { ++prepared; });
  EXPECT_EQ(prepared, 2) << "a collection warms up once";

  auto material = Get<Material>(*ui, "Assets/Res/ui/Glow.material.json");
  EXPECT_EQ(material->shader(), "UI/Glow");
  EXPECT_EQ(material->renderQueue(), 3000);
  EXPECT_FLOAT_EQ(material->GetFloat("_Radius"), 0.25f);
  // The file gives no alpha, so the expected 1 is the default.
  EXPECT_EQ(material->GetColor("_Color"), (Color{1, 0, 0, 1}));
  // A texture named by a material is the object already loaded from that entry, not another copy.
  EXPECT_EQ(material->GetTexture("_MainTex"), texture);
}

TEST_F(AssetsBundleTest, SecondLoadByPathOrFileNameGivesTheSameObject) {
  auto ui = Load(files.ui);
  auto byPath = Get<Texture2D>(*ui, "Assets/Res/ui/tiles.png");
  EXPECT_EQ(Get<Texture2D>(*ui, "tiles.png"), byPath);
  EXPECT_EQ(Get<Texture2D>(*ui, "Assets/Res/ui/tiles.png"), byPath);
  std::string error;
  // With no type asked for, a PNG entry gives its texture, though the same entry can also be
  // requested as a Sprite.
  EXPECT_EQ(ui->LoadAsset("tiles.png", AssetType::Any(), error), byPath);
}

TEST_F(AssetsBundleTest, SpritesComeFromTexturesAndAtlases) {
  auto ui = Load(files.ui);
  // Asking for a PNG as a Sprite gives one that covers the whole 4x4 texture. It is kept like
  // other assets, so the request by file name below returns the same object.
  auto whole = Get<Sprite>(*ui, "Assets/Res/ui/tiles.png");
  EXPECT_EQ(whole->rect(), (Rect{0, 0, 4, 4}));
  EXPECT_EQ(whole->texture(), Get<Texture2D>(*ui, "tiles.png"));
  EXPECT_EQ(Get<Sprite>(*ui, "tiles.png"), whole);

  auto moon = Get<Sprite>(*ui, "Assets/Res/ui/tiles.atlas.json#moon");
  EXPECT_EQ(moon->name(), "moon");
  EXPECT_EQ(moon->rect(), (Rect{2, 2, 2, 2}));
  EXPECT_EQ(moon->pivot(), (Vector2{0, 1}));
  // The star has no pivot in the atlas file and gets the center.
  EXPECT_EQ(Get<Sprite>(*ui, "tiles.atlas.json#star")->pivot(), (Vector2{0.5f, 0.5f}));
}

TEST_F(AssetsBundleTest, RequestsThatCannotBeMetSayWhy) {
  auto ui = Load(files.ui);
  struct Case {
    const char* name;
    AssetType type;
    const char* says;
  };
  // An atlas requested as a Sprite without "#" and a name is refused, unlike a PNG, because it
  // holds several. "dup.txt" matches entries in two folders, and the last two names are refused
  // for their form.
  const Case cases[] = {
      {"Assets/Res/ui/tiles.png", AssetType::Of<AudioClip>(), "is a Texture2D, not a AudioClip"},
      {"Assets/Res/3_level/1.txt", AssetType::Of<Texture2D>(), "is a TextAsset, not a Texture2D"},
      {"Assets/Res/ui/tiles.atlas.json", AssetType::Of<Sprite>(), "is a SpriteAtlas, not a Sprite"},
      {"Assets/Res/ui/tiles.atlas.json#sun", AssetType::Of<Sprite>(), "no sprite \"sun\""},
      {"Assets/Res/ui/missing.png", AssetType::Of<Texture2D>(), "is not in bundle \"ui.bundle\""},
      {"dup.txt", AssetType::Of<TextAsset>(), "ambiguous"},
      {"../ui/tiles.png", AssetType::Any(), "leaves its folder"},
      {"/Assets/Res/ui/tiles.png", AssetType::Any(), "absolute path"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ui->LoadAsset(c.name, c.type, error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
  // A failed request leaves the entry loadable as what it is.
  EXPECT_TRUE(Get<Texture2D>(*ui, "Assets/Res/ui/tiles.png"));
  // The full path settles what the bare file name left ambiguous.
  EXPECT_EQ(Get<TextAsset>(*ui, "Assets/Res/a/dup.txt")->text(), "a");
}

TEST_F(AssetsBundleTest, TemplateFieldsNameAssetsInTheirOwnAndInDependencyBundles) {
  auto ui = Load(files.ui);
  std::string error;
  // The common bundle is not loaded yet, so the background cannot be found. The same template is
  // requested again further down and then loads, which shows that the failure is not remembered.
  EXPECT_FALSE(ui->LoadAsset<Template>("Back.template.json", error));
  EXPECT_NE(error.find("Assets/Res/common/bg.png"), std::string::npos) << error;
  EXPECT_NE(error.find("is its bundle loaded"), std::string::npos) << error;

  auto common = Load(files.common);
  auto badge = Get<Template>(*ui, "Badge.template.json");
  const Icon* icon = badge->root().GetComponent<Icon>();
  ASSERT_TRUE(icon);
  // The component in the template holds the very objects that direct requests return.
  EXPECT_EQ(icon->sprite, Get<Sprite>(*ui, "tiles.atlas.json#star"));
  EXPECT_EQ(icon->material, Get<Material>(*ui, "Glow.material.json"));

  auto back = Get<Template>(*ui, "Back.template.json");
  // The reference was followed into the other bundle and gives that bundle's own sprite object.
  EXPECT_EQ(Testing::Must(back->root().GetComponent<Icon>()).sprite, Get<Sprite>(*common, "Assets/Res/common/bg.png"));

  SceneObject& copy = Instantiate(*badge);
  EXPECT_EQ(Testing::Must(copy.GetComponent<Icon>()).sprite, icon->sprite) << "copies share the asset";
}

TEST_F(AssetsBundleTest, DataAssetsReadTheirRegisteredStruct) {
  auto ui = Load(files.ui);
  auto common = Load(files.common);
  auto icons = Get<DataAsset>(*ui, "icons.data.json");
  EXPECT_EQ(icons->typeName(), "AssetTest.IconData");
  const IconData* data = icons->As<IconData>();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->version, 1) << "members left out keep their defaults";
  ASSERT_EQ(data->sprites.size(), 2u);
  EXPECT_EQ(data->sprites[0].sprite, Get<Sprite>(*ui, "tiles.atlas.json#star"));
  EXPECT_EQ(data->sprites[1].sprite, Get<Sprite>(*common, "bg.png"));
  // Asking for a struct type other than the stored one gives null, not a pointer of the wrong
  // type.
  EXPECT_EQ(Get<DataAsset>(*ui, "icons.data.json")->As<AssetTest::SpriteEntry>(), nullptr);
}

TEST_F(AssetsBundleTest, MaterialInstanceChangesAlone) {
  auto ui = Load(files.ui);
  auto shared = Get<Material>(*ui, "Glow.material.json");
  // The copy has its own numbers but refers to the same texture, so changing the radius and queue
  // must leave the shared material at 0.25 and 3000.
  auto own = shared->Instantiate();
  own->SetFloat("_Radius", 2);
  own->setRenderQueue(3100);
  EXPECT_EQ(own->name(), "Glow (Instance)");
  EXPECT_FLOAT_EQ(shared->GetFloat("_Radius"), 0.25f);
  EXPECT_EQ(shared->renderQueue(), 3000);
  EXPECT_EQ(own->GetTexture("_MainTex"), shared->GetTexture("_MainTex"));
}

TEST_F(AssetsBundleTest, ListsAndLoadsEverything) {
  auto ui = Load(files.ui);
  // The returned pointer is dropped, yet the bundle stays loaded: Back.template.json needs it when
  // the templates are counted below.
  Load(files.common);
  EXPECT_EQ(ui->GetAllAssetNames().size(), AssetTest::UiEntries().size());
  EXPECT_TRUE(ui->Contains("Assets/Res/ui/tiles.png"));
  EXPECT_TRUE(ui->Contains("tiles.png"));
  // The file is in the common bundle, which is loaded, but Contains answers for its own bundle
  // alone.
  EXPECT_FALSE(ui->Contains("bg.png"));
  EXPECT_EQ(ui->LoadAllAssets(AssetType::Of<Sprite>()).size(), 3u) << "the texture's sprite and two atlas sprites";
  EXPECT_EQ(ui->LoadAllAssets(AssetType::Of<Template>()).size(), 2u);
  // 11 entries and two atlas sprites make 13. The sprite that covers the whole texture is counted
  // when sprites are asked for, but not here.
  EXPECT_EQ(ui->LoadAllAssets().size(), AssetTest::UiEntries().size() + 2) << "mains plus atlas sprites";
}

TEST_F(AssetsBundleTest, UnloadWithObjectsDestroysThemWithoutKeepsThem) {
  auto ui = Load(files.ui);
  auto kept = Get<Texture2D>(*ui, "tiles.png");
  auto keptStar = Get<Sprite>(*ui, "tiles.atlas.json#star");
  // A Ref tests false once its object is destroyed, even while a shared pointer still holds it.
  // Keeping both kinds of handle lets the test tell a destroyed object from one that was merely
  // released.
  Ref<Texture2D> texture = kept.get();
  Ref<Sprite> star = keptStar.get();
  Ref<Bundle> handle = ui.get();
  ui->Unload(false);
  EXPECT_TRUE(texture) << "kept by Unload(false)";
  EXPECT_TRUE(star);
  // Unloading ends the bundle itself even when its assets are kept. The shared pointer is still
  // held, so the call below is possible and fails with an error.
  EXPECT_FALSE(handle);
  std::string error;
  EXPECT_FALSE(ui->LoadAsset("tiles.png", AssetType::Any(), error));
  EXPECT_NE(error.find("unloaded"), std::string::npos);

  auto again = Load(files.ui);
  ASSERT_TRUE(again) << "an unloaded bundle's file loads again";
  auto fresh = Get<Texture2D>(*again, "tiles.png");
  // The first texture is still held by kept, so its address cannot have been reused and different
  // pointers do mean different objects.
  EXPECT_NE(fresh.get(), texture.get());
  Ref<Texture2D> freshHandle = fresh.get();
  auto keptMoon = Get<Sprite>(*again, "tiles.atlas.json#moon");
  Ref<Sprite> moon = keptMoon.get();
  // Destroys what this second bundle made, whoever holds it, and leaves the texture kept from the
  // first bundle as it was.
  again->Unload(true);
  EXPECT_FALSE(freshHandle) << "destroyed by Unload(true), though still held";
  EXPECT_FALSE(moon);
  EXPECT_TRUE(texture) << "objects of the earlier bundle are not touched";
}

TEST_F(AssetsBundleTest, AFileLoadsAsOneBundleAtATime) {
  auto ui = Load(files.ui);
  std::string error;
  // The extra "." spells the path differently but leads to the same file, so comparing the path
  // text as given would miss it.
  EXPECT_FALSE(assets.LoadBundle(files.dir / "." / "ui.bundle", error));
  EXPECT_NE(error.find("already loaded"), std::string::npos) << error;
  EXPECT_EQ(assets.FindBundle("ui.bundle"), ui);
}

TEST_F(AssetsBundleTest, ABundleHeldPastItsAppStillLoadsItsOwnEntries) {
  std::shared_ptr<Bundle> held;
  {
    // This app is destroyed at the end of the block while held keeps the bundle alive. The
    // fixture's own app takes no part in loading it.
    App other;
    std::string error;
    held = other.Module<AssetSystem>().LoadBundle(files.ui, error);
    ASSERT_TRUE(held) << error;
  }
  EXPECT_TRUE(Get<Texture2D>(*held, "tiles.png"));
  std::string error;
  // This template needs a sprite from another bundle, and finding other bundles takes the app, so
  // it fails where an entry of the bundle itself still loads.
  EXPECT_FALSE(held->LoadAsset("Back.template.json", AssetType::Any(), error));
  EXPECT_NE(error.find("the app that loaded it is gone"), std::string::npos) << error;
}

TEST_F(AssetsBundleTest, MemoryBundlesAndDevelopmentFoldersLoadTheSameKinds) {
  std::string error;
  // The lambda runs at once to turn the file's text into the byte vector the loader takes. The
  // name given after it stands in for the file name that a bundle from disk would have.
  auto memory = assets.LoadBundleFromMemory(
      [&] {
        const auto bytes = Testing::ReadFile(files.common);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
      }(),
      "common.bundle", error);
  ASSERT_TRUE(memory) << error;
  EXPECT_EQ(Get<Texture2D>(*memory, "bg.png")->width(), 2);

  const auto root = files.dir / "dev";
  // Writes just the ui entries, so the folder holds no background picture.
  for (const auto& [name, bytes] : AssetTest::UiEntries()) Testing::WriteFile(root / name, bytes);
  assets.SetDevelopmentFolder(root);
  auto badge = std::dynamic_pointer_cast<Template>(
      assets.LoadFileAsset("Assets/Res/ui/Badge.template.json", AssetType::Of<Template>(), error));
  ASSERT_TRUE(badge) << error;
  auto star = assets.LoadFileAsset("Assets/Res/ui/tiles.atlas.json#star", AssetType::Of<Sprite>(), error);
  // The template's reference was resolved through the folder to the same sprite object that a
  // direct request returns.
  EXPECT_EQ(Testing::Must(Testing::Must(badge).root().GetComponent<Icon>()).sprite, star);
  // Its sprite is missing from the folder, so the lookup has to go on to the loaded bundles.
  auto back = assets.LoadFileAsset("Assets/Res/ui/Back.template.json", AssetType::Of<Template>(), error);
  ASSERT_TRUE(back) << error << " (the background comes from the loaded memory bundle)";
  EXPECT_FALSE(assets.LoadFileAsset("tiles.png", AssetType::Any(), error)) << "folders take full paths";
}

}  // namespace
