#pragma once
// Loads groups of assets before a screen needs them and keeps them loaded: sprite-lookup data
// assets, sprite atlases, templates instantiated into this component's scene, and the shader
// warm-up collection. A group's `done` runs once, when its last item has been handled.
#include <functional>
#include <string>
#include <vector>

#include "framework/pattern/Singleton.h"
#include "stage/reflect/TypeRegistry.h"

namespace Framework::Load {

class PreLoadManager final : public Framework::Pattern::Singleton::SingletonBehavior<PreLoadManager> {
 public:
  static constexpr const char* kTypeName = "PreLoadManager";
  static void Reflect(Stage::TypeBuilder<PreLoadManager>& t) { t.Base<Stage::Behaviour>(); }

  static constexpr const char* SHADER_VARIANT_PATH = "9_shader/0_all/0_svs";

  using Done = std::function<void()>;

  // Data assets; each found AtlasData joins the sprite atlas manager.
  void LoadAtlasScriptObj(Done done, const std::vector<std::string>& spriteAtlas);
  void LoadSpriteAtlas(Done done, const std::vector<std::string>& spriteAtlas);
  // Asynchronous; each template is instantiated into the scene of this component.
  void LoadSceneObjects(Done done, const std::vector<std::string>& gos);
  void LoadShaderVariantCollection();

 protected:
  void OnInit() override {}
  void OnRelease() override {}

 private:
  enum class Kind { Data, Atlas, Template };
  void LoadGroup(Kind kind, Done done, const std::vector<std::string>& names);
};

}  // namespace Framework::Load
