/*
 * Exposes the functions of LuaUtility to scripts as one class. BindLuaUtility makes a single class
 * builder and passes it by reference through the Bind helpers, each adding a group of entries
 * under the same names as the C++ functions. Two calls do not fit a plain binding and read the Lua
 * stack themselves: SetRawImage, which returns two results, and GetAnchorPos, which has two forms.
 * `L` is an alias for LuaUtility here, so the Lua state parameter is called `state`.
 */
#include "script/bridge/BridgeBindings.h"

#include <mutex>
#include <optional>
#include <string>

#include "assets/requests/AssetRequest.h"
#include "game/core/manager/LevelManager.h"
#include "script/LuaInjector.h"
#include "script/bridge/LuaUtility.h"
#include "script/bridge/ScriptListeners.h"
#include "sound/SoundPlayer.h"
#include "stage/core/RectTransform.h"
#include "stage/lua/Binding.h"
#include "stage/render/Camera.h"
#include "ui/uiext/TweenNumber.h"
#include "ui/views/UIView.h"

namespace LuaBridge {
namespace {

using L = LuaUtility;

// SetRawImage(com, path, asset, callback, isNative): the request comes back as the second
// result, where the output argument stands.
int SetRawImage(lua_State* state) {
  using Stage::Lua::Read;
  // Slots count from the first argument of a dot call; a colon call would put the class in slot 1
  // and shift the rest. Slot 3, the output argument, is not read but still has to be passed, so
  // that the callback lands in 4 and the flag in 5: `local _, req = LuaUtility.SetRawImage(img,
  // path, nil, cb, true)`.
  auto* com = Read<Stage::Component*>(state, 1);
  auto path = Read<std::optional<std::string>>(state, 2);
  auto callback = Read<std::function<void()>>(state, 4);
  const bool isNative = Read<bool>(state, 5);
  auto request = L::SetRawImage(com, path, std::move(callback), isNative);
  // Results reach the script in push order: nil is the first, so a script that takes just one
  // value gets nil and not the request.
  lua_pushnil(state);
  Stage::Lua::Push(state, request);
  return 2;
}

// A new function goes into one of these helpers with its address. That works only for a name with
// a single overload, since the builder deduces the signature from the address; an overloaded one
// needs a raw function, as GetAnchorPos shows.
void BindData(Stage::Lua::ClassBuilder<LuaUtility>& b) {
  b.Function("LoadPBytes", &L::LoadPBytes)
      .Function("LoadStr", &L::LoadStr)
      .Function("GetOsInfo", &L::GetOsInfo)
      .Function("GetMachineInformation", &L::GetMachineInformation)
      .Function("GetSystemLanguage", &L::GetSystemLanguage)
      .Function("GetPlatform", &L::GetPlatform)
      .Function("GetIosDevice", &L::GetIosDevice)
      .Function("IsEditor", &L::IsEditor)
      .Function("GetStoreId", &L::GetStoreId)
      .Function("MsgName2MsgId", &L::MsgName2MsgId)
      .Function("SetMultiTouchEnabled", &L::SetMultiTouchEnabled)
      .Function("SendEmail", &L::SendEmail)
      .Function("GotoComment", &L::GotoComment)
      .Function("SendLogEvent", &L::SendLogEvent)
      .Function("IsInduceScoreOpen", &L::IsInduceScoreOpen)
      .Function("InReview", &L::InReview)
      .Function("CloseStaticLoading", &L::CloseStaticLoading);
}

// The raw entry names the local SetRawImage above, not the one in LuaUtility, so that scripts get
// the two-result form.
void BindAssets(Stage::Lua::ClassBuilder<LuaUtility>& b) {
  b.Function("LoadAudioAssets", &L::LoadAudioAssets)
      .Function("PreLoadAtlas", &L::PreLoadAtlas)
      .Function("PreLoadAtlasData", &L::PreLoadAtlasData)
      .Function("LoadGamePlayScene", &L::LoadGamePlayScene)
      .Function("LoadLevelData", &L::LoadLevelData)
      .RawFunction("SetRawImage", SetRawImage);
}

void BindViews(Stage::Lua::ClassBuilder<LuaUtility>& b) {
  b.Function("OpenView", &L::OpenView)
      .Function("CloseView", &L::CloseView)
      .Function("CreateTweener", &L::CreateTweener)
      .Function("PlayAnim", &L::PlayAnim)
      .Function("SetAnimDefault", &L::SetAnimDefault)
      .Function("StopAnimation", &L::StopAnimation)
      .Function("ResetAnimation", &L::ResetAnimation)
      .Function("InitHoleMask", &L::InitHoleMask)
      .Function("HoleMaskHoleFor", &L::HoleMaskHoleFor)
      .Function("HoleMaskEventFor", &L::HoleMaskEventFor)
      .Function("SetMaskSlider", &L::SetMaskSlider);
}

// Audio loading is not in this group: LoadAudioAssets is registered by BindAssets.
void BindSound(Stage::Lua::ClassBuilder<LuaUtility>& b) {
  b.Function("PlayBg", &L::PlayBg)
      .Function("MuteBg", &L::MuteBg)
      .Function("StopBg", &L::StopBg)
      .Function("StopAllSoundEffect", &L::StopAllSoundEffect)
      .Function("Play2d", &L::Play2d)
      .Function("Play3d", &L::Play3d)
      .Function("PlayUnScale", &L::PlayUnScale)
      .Function("StopSound", &L::StopSound)
      .Function("SoundPause", &L::SoundPause)
      .Function("StopAllSound", &L::StopAllSound)
      .Function("AttachListenerTo", &L::AttachListenerTo)
      .Function("SetBgMusicVolume", &L::SetBgMusicVolume)
      .Function("SetSoundVolume", &L::SetSoundVolume)
      .Function("MuteSoundEffect", &L::MuteSoundEffect)
      .Function("SetAllSoundVolume", &L::SetAllSoundVolume);
}

// GetAnchorPos(component) gives a rect's anchored position; GetAnchorPos(parent, worldTran,
// layer) a point as a layer's camera sees it.
int GetAnchorPos(lua_State* state) {
  using Stage::Lua::Read;
  auto* first = Read<Stage::Component*>(state, 1);
  // The count includes nils given explicitly: GetAnchorPos(c) has a top of 1 and takes the short
  // form, while GetAnchorPos(p, nil, 5) has a top of 3 and takes the long one. It has to be read
  // before a result is pushed, since that would raise it.
  if (lua_gettop(state) < 2) {
    Stage::Lua::Push(state, L::GetAnchorPos(first));
    return 1;
  }
  auto* worldTran = Read<Stage::Component*>(state, 2);
  const auto layer = Read<std::int32_t>(state, 3);
  // This form is declared to give an optional Vector2, so it may come back without a point, unlike
  // the Vector3 of the short form.
  Stage::Lua::Push(state, L::GetAnchorPos(first, worldTran, layer));
  return 1;
}

// The two signatures given to RawFunction describe the forms of GetAnchorPos to the binding. The
// handler itself works on the bare stack, so the compiler does not compare the two: change both
// together when an argument or result type changes.
void BindEffects(Stage::Lua::ClassBuilder<LuaUtility>& b) {
  b.Function("PlayParticleEffect", &L::PlayParticleEffect)
      .Function("StopParticleEffect", &L::StopParticleEffect)
      .Function("EmitStar", &L::EmitStar)
      .Function("PlayGetItemEffect", &L::PlayGetItemEffect)
      .Function("FlyCoinsCount", &L::FlyCoinsCount)
      .Function("FlyCoinsTarget", &L::FlyCoinsTarget)
      .Function("ResetCoins", &L::ResetCoins)
      .Function("FlyCoinsAnim", &L::FlyCoinsAnim)
      .RawFunction<Stage::Vector3(Stage::Component*),
                   std::optional<Stage::Vector2>(Stage::Component*, Stage::Component*, std::int32_t)>("GetAnchorPos",
                                                                                                      GetAnchorPos);
}

void BindWidgets(Stage::Lua::ClassBuilder<LuaUtility>& b) {
  b.Function("SetTextTxt", &L::SetTextTxt)
      .Function("SetTextColor", &L::SetTextColor)
      .Function("BindButtonOnClick", &L::BindButtonOnClick)
      .Function("UnBindButtonOnClick", &L::UnBindButtonOnClick)
      .Function("SetButtonInteractable", &L::SetButtonInteractable)
      .Function("SetToggleGroup", &L::SetToggleGroup)
      .Function("SetToggleValue", &L::SetToggleValue)
      .Function("ToggleBindEvent", &L::ToggleBindEvent)
      .Function("ToggleUnBindEvent", &L::ToggleUnBindEvent)
      .Function("InputFieldGetText", &L::InputFieldGetText)
      .Function("SetImgSprite", &L::SetImgSprite)
      .Function("SetSliderValue", &L::SetSliderValue)
      .Function("SetScrollBarValue", &L::SetScrollBarValue)
      .Function("CanvasGroupRaycast", &L::CanvasGroupRaycast)
      .Function("CanvasGroupSetAlpha", &L::CanvasGroupSetAlpha)
      .Function("RebuildLayoutGroup", &L::RebuildLayoutGroup)
      .Function("MarkLayoutForRebuild", &L::MarkLayoutForRebuild);
}

// Holds the animation, shiny, video and render-texture entries; queries such as GetPlatform and
// GetOsInfo are in BindData.
void BindPlatform(Stage::Lua::ClassBuilder<LuaUtility>& b) {
  b.Function("GlideAnimationPlay", &L::GlideAnimationPlay)
      .Function("SetShiny", &L::SetShiny)
      .Function("PlayShinyWithSetting", &L::PlayShinyWithSetting)
      .Function("PlayShinySimply", &L::PlayShinySimply)
      .Function("StopShiny", &L::StopShiny)
      .Function("PlayShiny", &L::PlayShiny)
      .Function("OpenVideo", &L::OpenVideo)
      .Function("CloseVideo", &L::CloseVideo)
      .Function("RawImgSetRenderTexture", &L::RawImgSetRenderTexture);
}

// GetAnchorPosition is a separate entry from the two-form GetAnchorPos, which BindEffects
// registers.
void BindTransforms(Stage::Lua::ClassBuilder<LuaUtility>& b) {
  b.Function("SetTransformScale", &L::SetTransformScale)
      .Function("SetAnchorPosX", &L::SetAnchorPosX)
      .Function("SetAnchorPosY", &L::SetAnchorPosY)
      .Function("GetAnchorPosition", &L::GetAnchorPosition)
      .Function("GetPositionVec2", &L::GetPositionVec2)
      .Function("SetComponentVisible", &L::SetComponentVisible)
      .Function("SetComponentEnable", &L::SetComponentEnable)
      .Function("SetComponentParentAsTarget", &L::SetComponentParentAsTarget)
      .Function("SetComponentParentAsTargetPos", &L::SetComponentParentAsTargetPos)
      .Function("SetSiblingIndex", &L::SetSiblingIndex);
}

// The four entries ending in LuaInjectorPool sit beside the Init, Get, Release and ClearEvents
// methods that BindScriptClasses exposes on LuaInjectorPoolInfo itself, so a script may meet
// either set.
void BindLists(Stage::Lua::ClassBuilder<LuaUtility>& b) {
  b.Function("InitUIListLoop", &L::InitUIListLoop)
      .Function("InitScrollViewLoop", &L::InitScrollViewLoop)
      .Function("ReleaseScrollViewLoop", &L::ReleaseScrollViewLoop)
      .Function("ScrollViewListScrollTo", &L::ScrollViewListScrollTo)
      .Function("BindScrollRectDragEvent", &L::BindScrollRectDragEvent)
      .Function("UnBindScrollRectDragEvent", &L::UnBindScrollRectDragEvent)
      .Function("SetScrollRectDrag", &L::SetScrollRectDrag)
      .Function("InitLuaInjectorPool", &L::InitLuaInjectorPool)
      .Function("GetLuaInjectorPool", &L::GetLuaInjectorPool)
      .Function("RecycleLuaInjectorPool", &L::RecycleLuaInjectorPool)
      .Function("ClearEventLuaInjectorPool", &L::ClearEventLuaInjectorPool);
}

}  // namespace

void BindLuaUtility() {
  static std::once_flag once;
  // If a helper throws, the flag stays unset and a later call registers from the start.
  std::call_once(once, [] {
    (void)Stage::TypeOf<ScriptListeners>();
    // The name is given explicitly and is what scripts look up. The helpers share this one
    // builder, and a new helper has to be called here too, or its functions stay unknown to
    // scripts.
    auto b = Stage::Lua::Bind<LuaUtility>("LuaBridge.LuaUtility");
    BindData(b);
    BindAssets(b);
    BindViews(b);
    BindSound(b);
    BindEffects(b);
    BindWidgets(b);
    BindPlatform(b);
    BindTransforms(b);
    BindLists(b);
  });
}

}  // namespace LuaBridge
