#pragma once
// The scripts' fixed vocabulary for reaching the game and the engine: thin calls into the
// subsystems, each testing the component it is given before it forwards. It holds no state.
//
// A member tests its component in one of three ways: guarded (CheckDo: the wrong kind or none
// logs "传入的组件为空！" and the component's name), silent (the wrong kind does nothing; a
// getter gives its empty value) or by look-up (the kind is taken from the component's scene
// object; none there does nothing).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/core/Component.h"
#include "stage/math/Vector.h"

namespace Stage {
class Camera;
class RectTransform;
class Transform;
namespace Lua {
class Table;
}
}  // namespace Stage
namespace hoard {
class AssetRequest;
}
namespace Framework::UI {
class UIView;
}
namespace Framework::Tweener {
class TweenNumber;
}
namespace Game::Korrow {
class LevelManager;
}
namespace scriptExt {
class LuaInjector;
}
namespace Framework::Sound {
class SoundPlayer;
}

namespace LuaBridge {

// The engine's numbering of the device languages the game tells apart.
enum class SystemLanguage : std::int32_t {
  Chinese = 6,
  English = 10,
  French = 14,
  German = 15,
  Japanese = 22,
  Korean = 23,
  Portuguese = 28,
  Russian = 30,
  Spanish = 34,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
};

// The engine's numbering of the platforms; this build runs as the desktop player.
enum class RuntimePlatform : std::int32_t {
  OSXPlayer = 1,
  WindowsPlayer = 2,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,
};

class LuaUtility {
 public:
  using Callback = std::function<void()>;
  using RequestPtr = std::shared_ptr<hoard::AssetRequest>;
  using ViewPtr = std::shared_ptr<Framework::UI::UIView>;

  // The log line of a failed guard: "传入的组件为空！" and the component's name.
  static void LogNullComponent(const Stage::Component* component);

  // Runs `action` on `component` when it is a T (or derived from one); otherwise logs.
  template <class T, class F>
  static void CheckDo(Stage::Component* component, F&& action) {
    if (auto* typed = dynamic_cast<T*>(component)) {
      std::forward<F>(action)(*typed);
      return;
    }
    LogNullComponent(component);
  }

  // Script data, device and platform information.
  [[nodiscard]] static std::optional<std::vector<std::uint8_t>> LoadPBytes(std::string_view filePath);
  [[nodiscard]] static std::optional<std::string> LoadStr(std::string_view file, bool encrypt);
  [[nodiscard]] static std::string GetOsInfo();
  [[nodiscard]] static std::string GetMachineInformation();
  [[nodiscard]] static std::int32_t GetSystemLanguage();
  [[nodiscard]] static std::int32_t GetPlatform();
  [[nodiscard]] static std::int32_t GetIosDevice() { return 0; }
  [[nodiscard]] static bool IsEditor() { return false; }
  [[nodiscard]] static std::optional<std::string> GetStoreId();
  [[nodiscard]] static std::uint32_t MsgName2MsgId(std::string_view msgName);
  // The engine's multi-touch switch, on the running app's input.
  static void SetMultiTouchEnabled(bool enable);
  static void SendEmail(std::string_view sendTo, std::string_view subject, std::string_view content);
  static void GotoComment(std::string_view appId);
  static void SendLogEvent(std::string_view eventId, const Stage::Lua::Table& att, std::int32_t tableLength);
  [[nodiscard]] static bool IsInduceScoreOpen();
  [[nodiscard]] static bool InReview();
  static void CloseStaticLoading();

  // Assets, scenes, levels and pictures. Every request handed out is the script's to release.
  static RequestPtr LoadAudioAssets(const std::string& path, std::function<void(RequestPtr)> callBack);
  static void PreLoadAtlas(Callback done, const std::vector<std::string>& atlas);
  static void PreLoadAtlasData(Callback done, const std::vector<std::string>& atlas);
  static RequestPtr LoadGamePlayScene(const std::string& path, bool additive,
                                      std::function<void(Game::Korrow::LevelManager*)> callBack);
  // Throws (a Lua error for the script) when the level cannot be loaded or read; the level's
  // request is released first either way.
  static void LoadLevelData(std::string_view path, Game::Korrow::LevelManager& levelManager, std::int32_t difficulty,
                            std::int32_t secDifficulty);
  // The picture's request, or none when `com` is no raw image or there is no path.
  static RequestPtr SetRawImage(Stage::Component* com, const std::optional<std::string>& path, Callback callback,
                                bool isNative);

  // Views and frame. Layers outside 1-5 are logged and open nothing.
  static ViewPtr OpenView(const std::string& viewPath, std::int32_t layer, std::function<void(ViewPtr)> loadDone);
  static void CloseView(const ViewPtr& uiView);
  static std::shared_ptr<Framework::Tweener::TweenNumber> CreateTweener(std::function<void(float)> callBack,
                                                                        float maxDuration);

  // Animations and effects.
  static void PlayAnim(Stage::Component* component, std::string animName, Callback playDone, Callback eventCb,
                       float delay);
  static void SetAnimDefault(Stage::Component* component);
  static void StopAnimation(Stage::Component* component);
  static void ResetAnimation(Stage::Component* component, std::string_view animName, bool startFrame);
  static void InitHoleMask(Stage::Component* component, Stage::Camera* cam);
  static void HoleMaskHoleFor(Stage::Component* component, Stage::Camera* cam, Stage::Component* rect);
  static void HoleMaskEventFor(Stage::Component* component, Stage::Camera* cam, Stage::Component* rect);
  static void SetMaskSlider(Stage::Component* component, float val);

  // Sound. Each forwards to the scene's sound manager; without one it logs and does nothing
  // (a player is then none).
  static void PlayBg(const std::string& path, bool loop, float volume);
  static void MuteBg(bool mute);
  static void StopBg();
  static void StopAllSoundEffect();
  static Framework::Sound::SoundPlayer* Play2d(const std::string& path, bool loop, float volume, bool manage);
  static Framework::Sound::SoundPlayer* Play3d(const std::string& path, Stage::Transform* trans, bool loop,
                                               float volume, bool manage);
  static Framework::Sound::SoundPlayer* PlayUnScale(const std::string& path, bool loop, float volume, bool manage);
  // Nothing without a player.
  static void StopSound(Framework::Sound::SoundPlayer* soundPlayer);
  static void SoundPause(bool pause);
  static void StopAllSound();
  static void AttachListenerTo(Stage::Transform* trans);
  static void SetBgMusicVolume(float volume);
  static void SetSoundVolume(float volume);
  static void MuteSoundEffect(bool mute);
  static void SetAllSoundVolume(float volume);

  // Effects. The particle members do nothing without a component and raise an error for any
  // other kind than a particle effect. Layers are UILayer values (0-4); another one, and an
  // item outside the effect's points, is logged and does nothing (GetAnchorPos gives none).
  static void PlayParticleEffect(Stage::Component* com);
  static void StopParticleEffect(Stage::Component* com);
  static void EmitStar(Stage::Component* component, Stage::Vector2 startPos, Stage::Vector2 endPos,
                       std::function<void(int)> callBack);
  static void PlayGetItemEffect(Stage::Component* component, std::int32_t index, Callback callBack);
  static void FlyCoinsCount(Stage::Component* component, std::int32_t allCount, std::int32_t waveCount,
                            std::int32_t waveDelay, std::function<void(float)> eventCount);
  static void FlyCoinsTarget(Stage::Component* component, Stage::RectTransform* targetRect, std::int32_t uiLayer);
  static void ResetCoins(Stage::Component* component);
  static void FlyCoinsAnim(Stage::Component* component, float sx, float sy, float ss, float ts,
                           std::function<void(int)> callBack);
  // The point of `parent`'s rect under `worldTran`'s as layer `layer`'s camera sees it; each a
  // rect transform or a component of an object with one.
  [[nodiscard]] static std::optional<Stage::Vector2> GetAnchorPos(Stage::Component* parent, Stage::Component* worldTran,
                                                                  std::int32_t layer);

  // UI widgets.
  static void SetTextTxt(Stage::Component* component, std::string_view txt);
  // Throws when `component` is no text label.
  static void SetTextColor(Stage::Component* component, std::uint32_t color);
  static void BindButtonOnClick(Stage::Component* component, Callback onClick);
  static void UnBindButtonOnClick(Stage::Component* component, Callback onClick);
  static void SetButtonInteractable(Stage::Component* component, bool interactable);
  static void SetToggleGroup(Stage::Component* component, std::int32_t index);
  static void SetToggleValue(Stage::Component* toggle, bool val);
  static void ToggleBindEvent(Stage::Component* toggle, std::function<void(bool)> onValueChangedCb);
  static void ToggleUnBindEvent(Stage::Component* toggle);
  [[nodiscard]] static std::string InputFieldGetText(Stage::Component* component);
  static void SetImgSprite(Stage::Component* component, const std::string& spriteName, bool nativeSize, bool rotate);
  static void SetSliderValue(Stage::Component* component, float v);
  static void SetScrollBarValue(Stage::Component* component, float v, bool doAnim);
  static void CanvasGroupRaycast(Stage::Component* com, bool blocksRaycasts);
  static void CanvasGroupSetAlpha(Stage::Component* com, float alpha);
  static void RebuildLayoutGroup(Stage::RectTransform* rect);
  static void MarkLayoutForRebuild(Stage::Component* com);

  // Platform effects: glide, shine, video, render textures.
  // Restarts the authored tween from its beginning.
  static void GlideAnimationPlay(Stage::Component* component);
  static void SetShiny(Stage::Component* component, bool loop, float loopDelay);
  static void PlayShinyWithSetting(Stage::Component* component, bool loop, float loopDelay, bool reset);
  static void PlayShinySimply(Stage::Component* component, bool reset);
  static void StopShiny(Stage::Component* component, bool reset);
  // Plays the shine on the component's object, from the start; nothing when it has none.
  static void PlayShiny(Stage::Component* component);
  // Opens `path` below the read-only content folder and plays it; no path does nothing.
  static void OpenVideo(Stage::Component* component, const std::optional<std::string>& path);
  static void CloseVideo(Stage::Component* component);
  // Shows on the raw image what the camera on `camera`'s object sees: its target texture, or a
  // new square one of `size` made its target, drawn once now.
  static void RawImgSetRenderTexture(Stage::Component* com, std::int32_t size, std::int32_t depth, std::int32_t format,
                                     bool setNativeSize, Stage::Component* camera);

  // Transforms and scene objects.
  static void SetTransformScale(Stage::Component* component, Stage::Vector3 scale);
  static void SetAnchorPosX(Stage::Component* component, float x);
  static void SetAnchorPosY(Stage::Component* component, float y);
  [[nodiscard]] static Stage::Vector3 GetAnchorPos(Stage::Component* component);
  [[nodiscard]] static Stage::Vector2 GetAnchorPosition(Stage::Component* component);
  [[nodiscard]] static Stage::Vector2 GetPositionVec2(Stage::Component* component);
  static void SetComponentVisible(Stage::Component* component, bool isVisible);
  static void SetComponentEnable(Stage::Component* component, bool enable);
  static void SetComponentParentAsTarget(Stage::Component& component, Stage::Component& target);
  static void SetComponentParentAsTargetPos(Stage::Component& component, Stage::Component& target);
  static void SetSiblingIndex(Stage::Component& component, std::int32_t index);

  // Pooled lists and injector pools.
  using ItemChange = std::function<void(int, scriptExt::LuaInjector*)>;
  using InjectorCallback = std::function<void(scriptExt::LuaInjector*)>;
  static void InitUIListLoop(Stage::Component* component, ItemChange onItemChange);
  static void InitScrollViewLoop(Stage::Component* component, std::int32_t count, ItemChange onItemChange);
  static void ReleaseScrollViewLoop(Stage::Component* component);
  static void ScrollViewListScrollTo(Stage::Component* component, std::int32_t index);
  using DragCallback = std::function<void(float, float)>;
  static void BindScrollRectDragEvent(Stage::Component* dragHandler, DragCallback beginDrag, DragCallback drag,
                                      DragCallback endDrag);
  static void UnBindScrollRectDragEvent(Stage::Component* dragHandler);
  static void SetScrollRectDrag(Stage::Component* component, bool canDrag);
  static void InitLuaInjectorPool(Stage::Component* component, Stage::Component* templete, InjectorCallback onGet,
                                  InjectorCallback onRelease);
  static void GetLuaInjectorPool(Stage::Component* component, Stage::Component* templete, InjectorCallback callback);
  static void RecycleLuaInjectorPool(Stage::Component* component, Stage::Component* obj);
  static void ClearEventLuaInjectorPool(Stage::Component* component);
};

}  // namespace LuaBridge
