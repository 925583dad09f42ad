/*
 * Builds a small content folder from files written into the test's own directory, then starts the
 * asset service on it and steps the app until the service reports its result. The order in SetUp
 * matters: the content exists before the service starts, and the service has answered before a
 * test body runs. MakePool is separate, so a test without a pool has no roots. Frame then moves
 * the app on by one step, which is what lets pending loads arrive.
 */
#pragma once
// An app on a small built content folder (two view-like templates, two sprite-lookup data
// assets, a shader warm-up list) with the asset service started, and a pool whose used and
// idle roots are objects of the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "apps/content/ContentBuild.h"
#include "assets/service/Assets.h"
#include "objects/ObjPool.h"
#include "stage/core/SceneObject.h"
#include "tests/support/ContentAppFixture.h"
#include "tests/support/Files.h"

namespace ObjectsTest {

inline constexpr const char* kBadge = "Assets/Res/ui/Badge.template.json";
inline constexpr const char* kPlain = "Assets/Res/ui/Plain.template.json";
// Never written by BuildContent, so a load of it has to fail.
inline constexpr const char* kMissing = "Assets/Res/ui/Missing.template.json";

class ObjectsFixture : public Testing::ContentAppFixture {
 protected:
  // Both roots are null until MakePool has run; helpers that count their children may be called
  // only after it.
  Stage::SceneObject* usedRoot = nullptr;
  Stage::SceneObject* unusedRoot = nullptr;

  void SetUp() override {
    ContentAppFixture::SetUp();
    BuildContent();
    // The list is reached through a static call and not through the app, so TearDown has to empty
    // it again for the next test.
    hoard::Assets::searchPaths() = {"Assets/Res"};
    std::optional<std::string> result;
    hoard::Assets::Initialize([&](const std::string& error) { result = error; });
    // The result may come in a later frame, hence the stepping; an empty string in it means
    // success.
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    ASSERT_EQ(*result, "");
  }
  void TearDown() override {
    hoard::Assets::searchPaths().clear();
    ContentAppFixture::TearDown();
  }

  // The pool object: its used root active, its idle root inactive.
  Framework::Pool::ObjPool& MakePool() {
    Stage::SceneObject& holder = Stage::SceneObject::Create("Pool");
    usedRoot = &Stage::SceneObject::Create("Used", holder.transform());
    unusedRoot = &Stage::SceneObject::Create("Unused", holder.transform());
    // Instances parked below are hidden by this parent while their own active flag stays as it
    // was, which the pool tests check with activeSelf.
    unusedRoot->SetActive(false);
    auto& pool = holder.AddComponent<Framework::Pool::ObjPool>();
    pool.usedRoot = &usedRoot->transform();
    pool.unusedRoot = &unusedRoot->transform();
    return pool;
  }

  void Frame() { app->Step(1.0 / 30); }

 private:
  void BuildContent() {
    namespace fs = std::filesystem;
    const fs::path source = dir / "source";
    // The atlas bundle names pics as a dependency because its data assets refer to pictures packed
    // there.
    Testing::WriteFile(source / "recipe.json", R"({"version": "1.0.0", "bundles": [
        {"name": "ui", "files": ["Assets/Res/ui/**"]},
        {"name": "atlas", "files": ["Assets/Res/atlas/*"], "dependencies": ["pics"]},
        {"name": "pics", "files": ["Assets/Res/atlas/pics/*"]},
        {"name": "shader", "files": ["Assets/Res/9_shader/**"]}]})");
    Testing::WriteFile(source / kBadge, R"({"name": "Badge",
        "components": [{"type": "RectTransform", "fields": {"sizeDelta": {"x": 40, "y": 20}}}],
        "children": [{"name": "Label", "components": [{"type": "RectTransform"}]},
                     {"name": "Icon", "components": [{"type": "RectTransform"}]}]})");
    Testing::WriteFile(source / kPlain, R"({"name": "Plain", "children": [{"name": "Child"}]})");
    // Three tile pictures of the demo game, found by two sprite-lookup assets; "shared" is in both.
    const fs::path pictures = fs::path(KORROW_SOURCE_DIR) / "content/Assets/Res/0_basic/0_atlas/object/block02";
    for (const char* n : {"0", "1", "2"}) {
      fs::create_directories(source / "Assets/Res/atlas/pics");
      fs::copy_file(pictures / (std::string("block02_") + n + ".png"),
                    source / "Assets/Res/atlas/pics" / (std::string("pic") + n + ".png"));
    }
    // Keys and values pair up by position: here "shared" is pic1.png, in the second asset it is
    // pic2.png, so the sprite found tells which asset answered.
    Testing::WriteFile(source / "Assets/Res/atlas/first.data.json", R"({"type": "AtlasData", "data": {"AtlasObjDic":
        {"_keys": ["a", "shared"], "_values": ["pic0.png", "pic1.png"]}}})");
    Testing::WriteFile(source / "Assets/Res/atlas/second.data.json", R"({"type": "AtlasData", "data": {"AtlasObjDic":
        {"_keys": ["shared", "b"], "_values": ["pic2.png", "pic0.png"]}}})");
    Testing::WriteFile(source / "Assets/Res/9_shader/0_all/0_svs.warmup.json",
                       R"({"variants": [{"shader": "UI/Default", "keywords": ["CLIP_RECT"]}]})");
    const auto built = Content::BuildContent({source, paths.contentDir, {}});
    ASSERT_EQ(built.error, "");
  }
};

}  // namespace ObjectsTest
