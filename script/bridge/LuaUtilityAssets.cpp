// Assets, scenes, levels and pictures.
#include <stdexcept>
#include <string>

#include "assets/names/R.h"
#include "assets/requests/SceneAssetRequest.h"
#include "assets/service/Assets.h"
#include "game/core/level/LevelData.h"
#include "game/core/manager/LevelManager.h"
#include "objects/PreLoadManager.h"
#include "script/bridge/LuaUtility.h"
#include "stage/assets/AudioClip.h"
#include "stage/assets/TextAsset.h"
#include "stage/assets/Texture2D.h"
#include "stage/object/Ref.h"
#include "stage/ui/RawImage.h"

namespace LuaBridge {

using hoard::Assets;

// Null when the asset service gives no request, and the callback is then never called. Otherwise
// the callback gets shared ownership of the same request that is returned here, taken from the
// request itself so that the lambda need not hold it.
LuaUtility::RequestPtr LuaUtility::LoadAudioAssets(const std::string& path, std::function<void(RequestPtr)> callBack) {
  RequestPtr request = Assets::LoadAsset(path, Stage::AssetType::Of<Stage::AudioClip>());
  if (request && callBack)
    request->AddCompleted(
        [callBack = std::move(callBack)](hoard::AssetRequest& done) { callBack(done.shared_from_this()); });
  return request;
}

// Without a preload manager nothing is loaded and done is never called, so a script must not count
// on it as its only way forward. PreLoadAtlasData behaves the same.
void LuaUtility::PreLoadAtlas(Callback done, const std::vector<std::string>& atlas) {
  if (auto* manager = Framework::Load::PreLoadManager::Instance()) manager->LoadSpriteAtlas(std::move(done), atlas);
}

void LuaUtility::PreLoadAtlasData(Callback done, const std::vector<std::string>& atlas) {
  if (auto* manager = Framework::Load::PreLoadManager::Instance()) manager->LoadAtlasScriptObj(std::move(done), atlas);
}

LuaUtility::RequestPtr LuaUtility::LoadGamePlayScene(const std::string& path, bool additive,
                                                     std::function<void(Game::Korrow::LevelManager*)> callBack) {
  hoard::SceneAssetRequestPtr request = Assets::LoadSceneAsync(path, additive);
  // The level manager is looked up when the load completes, not when it is asked for, so the
  // callback gets the instance of that moment.
  if (request && callBack)
    request->AddCompleted(
        [callBack = std::move(callBack)](hoard::AssetRequest&) { callBack(Game::Korrow::LevelManager::Instance()); });
  return request;
}

void LuaUtility::LoadLevelData(std::string_view path, Game::Korrow::LevelManager& levelManager, std::int32_t difficulty,
                               std::int32_t secDifficulty) {
  // Scripts pass only the part below the level folder, without extension: "a/7" becomes
  // "Assets/Res/3_level/a/7.txt".
  const std::string assetPath = "Assets/Res/3_level/" + std::string(path) + ".txt";
  const RequestPtr request = Assets::LoadAsset(assetPath, Stage::AssetType::Of<Stage::TextAsset>());
  // The text is read out before the request goes back, whatever it holds: a level that does
  // not parse must not keep its request alive. A load that failed is given back by the asset
  // service itself on its next update.
  std::string error;
  std::optional<Game::Korrow::LevelData> data;
  // The tests run from the outermost failure inwards, and each relies on the ones before it: the
  // asset is looked at only once there is a request without an error. Exactly one branch runs,
  // leaving either an error text or filled data.
  if (!request) {
    error = "no request for " + assetPath;
  } else if (request->hasError()) {
    error = request->error();
  } else if (const auto* text = dynamic_cast<const Stage::TextAsset*>(request->asset.get()); !text) {
    error = assetPath + " is not a text asset";
  } else if (auto parsed = Game::Korrow::LevelData::LoadFromJson(text->text()); !parsed) {
    error = assetPath + ": " + parsed.error();
  } else {
    data = std::move(*parsed);
  }
  // Must come before the throw below, or a level that is no text or does not parse would leave its
  // request loaded. From here on only the parsed data is used, not the asset.
  if (request && !request->hasError()) Assets::UnloadAsset(request);
  if (!data) throw std::runtime_error(error);
  levelManager.LoadData(*data, difficulty, secDifficulty);
}

LuaUtility::RequestPtr LuaUtility::SetRawImage(Stage::Component* com, const std::optional<std::string>& path,
                                               Callback callback, bool /*isNative*/) {
  auto* image = dynamic_cast<Stage::RawImage*>(com);
  // Nothing is requested in this case, and the callback does not run.
  if (!image || !path) return nullptr;
  RequestPtr request = Assets::LoadAsset(hoard::R::GetPng(*path), Stage::AssetType::Of<Stage::Texture2D>());
  if (!request) return nullptr;
  // The image may be gone by the asset service's next update.
  request->AddCompleted(
      [target = Stage::Ref<Stage::RawImage>(image), callback = std::move(callback)](hoard::AssetRequest& done) {
        // An asset that is no texture makes the cast null, which clears the picture. The callback
        // below runs even when the image is gone, so it must not assume that the image still
        // exists.
        if (auto* raw = target.get()) raw->texture = std::dynamic_pointer_cast<Stage::Texture2D>(done.asset);
        if (callback) callback();
      });
  return request;
}

}  // namespace LuaBridge
