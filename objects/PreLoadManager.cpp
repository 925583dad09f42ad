/*
 * Starts batches of asset requests and counts each batch down to one shared callback. The three
 * group loaders differ only in the Kind they pass to LoadGroup, which selects the name lookup, the
 * asset type and what happens to a loaded item. The shader collection is requested on its own,
 * without a callback for the caller, and is warmed up on completion.
 */
#include "objects/PreLoadManager.h"

#include <memory>

#include "assets/names/R.h"
#include "assets/service/Assets.h"
#include "objects/SpriteAtlasManager.h"
#include "stage/assets/DataAsset.h"
#include "stage/assets/ShaderWarmup.h"
#include "stage/assets/SpriteAtlas.h"
#include "stage/core/Instantiate.h"
#include "stage/core/Scene.h"
#include "stage/log/Log.h"
#include "stage/scene/Template.h"
#include "stage/time/Time.h"
#include "util/format/Format.h"

namespace Framework::Load {

void PreLoadManager::LoadAtlasScriptObj(Done done, const std::vector<std::string>& spriteAtlas) {
  LoadGroup(Kind::Data, std::move(done), spriteAtlas);
}
void PreLoadManager::LoadSpriteAtlas(Done done, const std::vector<std::string>& spriteAtlas) {
  LoadGroup(Kind::Atlas, std::move(done), spriteAtlas);
}
void PreLoadManager::LoadSceneObjects(Done done, const std::vector<std::string>& gos) {
  LoadGroup(Kind::Template, std::move(done), gos);
}

void PreLoadManager::LoadGroup(Kind kind, Done done, const std::vector<std::string>& names) {
  // Nothing to wait for: the group is handled as soon as it is asked for.
  if (names.empty()) {
    if (done) done();
    return;
  }
  struct Group {
    std::size_t count;
    Done done;
  };
  // The count starts at the full number of names, before any request is made. With three names it
  // goes 3, 2, 1, 0, so an item that finishes inside the loop can't run `done` early. The handlers
  // share the group, which keeps it alive after this method returns.
  auto group = std::make_shared<Group>(Group{names.size(), std::move(done)});
  Stage::Ref<PreLoadManager> self(this);
  for (const std::string& name : names) {
    hoard::AssetRequestPtr request;
    switch (kind) {
      case Kind::Data:
        request = hoard::Assets::LoadAsset(hoard::R::GetAsset(name), Stage::AssetType::Of<Stage::DataAsset>());
        break;
      case Kind::Atlas:
        request = hoard::Assets::LoadAsset(hoard::R::GetAtlas(name), Stage::AssetType::Of<Stage::SpriteAtlas>());
        break;
      case Kind::Template:
        request = hoard::Assets::LoadAssetAsync(hoard::R::GetTemplate(name), Stage::AssetType::Of<Stage::Template>());
        break;
    }
    if (!request) {
      Stage::Log::Error("PreLoadManager: no request for " + name);
      // A refused item must count as handled too, or `done` would never run. If it is the last one
      // outstanding, `done` runs within this call.
      if (--group->count == 0 && group->done) group->done();
      continue;
    }
    request->AddCompleted([kind, group, self](hoard::AssetRequest& loaded) {
      switch (kind) {
        case Kind::Data:
          if (auto atlas =
                  Framework::UI::Atlas::AtlasData::Of(std::dynamic_pointer_cast<Stage::DataAsset>(loaded.asset)))
            if (auto* manager = Game::SpriteAtlasManager::SpriteAtlasManager::Instance())
              manager->AddAtlasScriptObj(std::move(atlas));
          break;
        case Kind::Atlas: break;  // the request holds the atlas
        case Kind::Template:
          if (const auto* original = dynamic_cast<const Stage::Template*>(loaded.asset.get())) {
            // Null when this component was destroyed during the load or is in no scene; the
            // template is then instantiated without naming a scene.
            Stage::Scene* scene = self ? self->sceneObject().scene() : nullptr;
            if (scene)
              scene->Add(Stage::CloneDetached(original->root()));
            else
              (void)Stage::Instantiate(*original);
          }
          break;
      }
      // Reached whether or not the asset proved usable, so `done` means that the items were
      // handled, not that they all loaded.
      if (--group->count == 0 && group->done) group->done();
    });
    // A second start: a finished request reports again at once, a running one keeps waiting;
    // either way its bundle is held once more, so it stays loaded.
    request->Load();
  }
}

void PreLoadManager::LoadShaderVariantCollection() {
  // Found through the service's search folders, as any path without its folder.
  const std::string path = std::string(SHADER_VARIANT_PATH) + std::string(Stage::AssetSuffix::kShaderWarmup);
  auto request = hoard::Assets::LoadAssetAsync(path, Stage::AssetType::Of<Stage::ShaderWarmup>());
  if (!request) return;
  request->AddCompleted([](hoard::AssetRequest& done) {
    auto* collection = dynamic_cast<Stage::ShaderWarmup*>(done.asset.get());
    // A repeated call can meet a collection that is already warm; the work and both log lines are
    // then skipped.
    if (!collection || collection->isWarmedUp()) return;
    const double start = Stage::Time::realtimeSinceStartup();
    Stage::Log::Info(Framework::Utility::Format("[Shader Warm Up] {0}", start));
    collection->WarmUp();
    // The first line logs the start time and this one the duration: a start at 12.5 and an end at
    // 12.75 log 12.5, then 0.25.
    Stage::Log::Info(Framework::Utility::Format("[Shader Warm Up] {0}", Stage::Time::realtimeSinceStartup() - start));
  });
  request->Load();
}

}  // namespace Framework::Load
