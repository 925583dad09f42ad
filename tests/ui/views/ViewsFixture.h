#pragma once
// An app on the demo game's view templates, built into bundles, with the asset service started
// and the five-layer UI root instantiated from its template.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "apps/content/ContentBuild.h"
#include "assets/service/Assets.h"
#include "objects/ObjPool.h"
#include "script/LuaInjector.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/RenderTypes.h"
#include "stage/scene/Template.h"
#include "stage/ui/UiTypes.h"
#include "tests/support/ContentAppFixture.h"
#include "tests/support/Files.h"
#include "ui/views/UIManager.h"
#include "ui/views/ViewTypes.h"

namespace ViewsTest {

// The object behind a pointer the test expects to be there (fails the test by throwing).
template <class P>
auto& Must(const P& pointer) {
  if (!pointer) throw std::runtime_error("expected an object, got null");
  return *pointer;
}

inline constexpr const char* kMain = "2_ui/1_main/view_main";        // an animator and an injector
inline constexpr const char* kPopup = "2_ui/2_popup/view_popup";     // an animator
inline constexpr const char* kToast = "2_ui/3_toast/view_toast";     // neither
inline constexpr const char* kDialog = "2_ui/5_dialog/view_dialog";  // the state-machine animator
inline constexpr const char* kBanner = "2_ui/6_banner/view_banner";  // the clip-list animator
inline constexpr const char* kRoot = "Assets/Res/2_ui/0_root/ui_root.template.json";

class ViewsFixture : public Testing::ContentAppFixture {
 protected:
  Framework::UI::UIManager* manager = nullptr;
  Stage::NullRenderBackend* screen = nullptr;

  void SetUp() override {
    ContentAppFixture::SetUp();
    screen = &app->Module<Stage::RenderSystem>().UseNullBackend({.width = 720, .height = 1280});
    Stage::RegisterRenderTypes();
    Stage::RegisterUiTypes();
    Framework::UI::RegisterViewTypes();
    (void)Stage::TypeOf<scriptExt::LuaInjector>();
    BuildContent();
    std::optional<std::string> result;
    hoard::Assets::Initialize([&](const std::string& error) { result = error; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    ASSERT_EQ(*result, "");
    auto request = hoard::Assets::LoadAsset(kRoot, Stage::AssetType::Of<Stage::Template>());
    const auto* root = dynamic_cast<const Stage::Template*>(request->asset.get());
    ASSERT_TRUE(root) << request->error();
    (void)Stage::Instantiate(*root);
    manager = Framework::UI::UIManager::Instance();
    ASSERT_TRUE(manager);
  }

  void Frame() { app->Step(1.0 / 30); }

  [[nodiscard]] Stage::Transform& LayerRoot(int layer) const {
    return Must(manager->_roots.at(static_cast<std::size_t>(layer)).m_root.get());
  }
  [[nodiscard]] Stage::Transform& IdleRoot() const {
    return Must(Must(Framework::Pool::ObjPool::Instance()).UnusedRoot());
  }

 private:
  void BuildContent() {
    namespace fs = std::filesystem;
    const fs::path source = dir / "source";
    // The views, and the view clips and controller of the demo game's basic bundle.
    Testing::WriteFile(source / "recipe.json", R"({"version": "1.0.0", "bundles": [
        {"name": "ui", "files": ["Assets/Res/2_ui/**"], "dependencies": ["basic"]},
        {"name": "basic", "files": ["Assets/Res/0_basic/**"]}]})");
    const fs::path content = fs::path(KORROW_SOURCE_DIR) / "content/Assets/Res";
    fs::create_directories(source / "Assets/Res/0_basic");
    fs::copy(content / "2_ui", source / "Assets/Res/2_ui", fs::copy_options::recursive);
    fs::copy(content / "0_basic/2_anim", source / "Assets/Res/0_basic/2_anim", fs::copy_options::recursive);
    const auto built = Content::BuildContent({source, paths.contentDir, {}});
    ASSERT_EQ(built.error, "");
  }
};

}  // namespace ViewsTest
