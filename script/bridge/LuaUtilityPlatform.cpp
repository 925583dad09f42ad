// The platform's effects: authored tweens, the shine band, videos into raw images and cameras
// drawing into the textures raw images show.
#include <memory>
#include <string>

#include "script/bridge/LuaUtility.h"
#include "stage/anim/TweenAnimation.h"
#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/render/Camera.h"
#include "stage/render/RenderTexture.h"
#include "stage/render/SystemInfo.h"
#include "stage/ui/RawImage.h"
#include "stage/ui/ShinyEffect.h"
#include "stage/video/VideoPlayer.h"
#include "util/format/Format.h"

namespace LuaBridge {
namespace {

// A script's size becomes a texture of size x size pixels: one past what the device draws
// (a mistyped number, a size in bytes) would ask for gigabytes.
bool IsTextureSize(std::int32_t size) {
  const int largest = Stage::SystemInfo::maxTextureSize();
  if (size >= 1 && size <= largest) return true;
  Stage::Log::Error(Framework::Utility::Format(
      "LuaUtility.RawImgSetRenderTexture: size {0} is not a texture size (1-{1})", size, largest));
  return false;
}

}  // namespace

using Stage::ShinyEffect;
using Stage::VideoPlayer;

void LuaUtility::GlideAnimationPlay(Stage::Component* component) {
  CheckDo<Stage::TweenAnimation>(component, [](Stage::TweenAnimation& glide) { glide.Restart(); });
}

void LuaUtility::SetShiny(Stage::Component* component, bool loop, float loopDelay) {
  CheckDo<ShinyEffect>(component, [&](ShinyEffect& shiny) { shiny.SetLoop(loop, loopDelay); });
}

void LuaUtility::PlayShinyWithSetting(Stage::Component* component, bool loop, float loopDelay, bool reset) {
  CheckDo<ShinyEffect>(component, [&](ShinyEffect& shiny) {
    shiny.SetLoop(loop, loopDelay);
    shiny.Play(reset);
  });
}

void LuaUtility::PlayShinySimply(Stage::Component* component, bool reset) {
  CheckDo<ShinyEffect>(component, [reset](ShinyEffect& shiny) { shiny.Play(reset); });
}

void LuaUtility::StopShiny(Stage::Component* component, bool reset) {
  CheckDo<ShinyEffect>(component, [reset](ShinyEffect& shiny) { shiny.Stop(reset); });
}

void LuaUtility::PlayShiny(Stage::Component* component) {
  if (!component) return;
  if (auto* shiny = component->sceneObject().GetComponent<ShinyEffect>()) shiny->Play(true);
}

void LuaUtility::OpenVideo(Stage::Component* component, const std::optional<std::string>& path) {
  if (!path || path->empty()) return;
  // The player keeps the path inside the content folder and logs what it cannot play.
  CheckDo<VideoPlayer>(component, [&](VideoPlayer& player) { (void)player.Open(*path); });
}

void LuaUtility::CloseVideo(Stage::Component* component) {
  CheckDo<VideoPlayer>(component, [](VideoPlayer& player) { player.Close(); });
}

void LuaUtility::RawImgSetRenderTexture(Stage::Component* com, std::int32_t size, std::int32_t depth,
                                        std::int32_t format, bool setNativeSize, Stage::Component* camera) {
  auto* image = dynamic_cast<Stage::RawImage*>(com);
  if (!image) return;
  if (camera) {
    if (auto* eye = camera->sceneObject().GetComponent<Stage::Camera>()) {
      if (!eye->targetTexture) {
        if (!IsTextureSize(size)) return;
        const auto kind = Stage::RenderTexture::SupportsFormat(format) ? static_cast<Stage::RenderTextureFormat>(format)
                                                                       : Stage::RenderTextureFormat::ARGB32;
        eye->targetTexture = std::make_shared<Stage::RenderTexture>(size, size, depth, kind);
      }
      image->texture = eye->targetTexture;
      eye->Render();
    }
  }
  if (image->texture && setNativeSize) image->SetNativeSize();
}

}  // namespace LuaBridge
