// Reward effects: particles, stars, items and coins flying to their counters.
#include <string>

#include "effects/CoinsFlyAnimCtrl.h"
#include "effects/GetItemEffect.h"
#include "effects/ParticleEffect.h"
#include "effects/StarFlyCtrl.h"
#include "script/bridge/LuaUtility.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/lua/ArgError.h"
#include "ui/views/UIManager.h"
#include "util/format/Format.h"

namespace LuaBridge {

using Framework::UI::UIManager;
using Game::Effects::ParticleEffect;
using Game::Effects::StarFlyCtrl;
using Game::SimpleEffect::GetItemEffect;
using Game::SimpleEffect::CoinsEffect::CoinsFlyAnimCtrl;

namespace {

// None is no effect to play; any other kind is the script's mistake and is raised to it.
ParticleEffect* ParticleOf(Stage::Component* com) {
  // Null is let through as null, so that the play and stop members can skip it quietly; the cast
  // below could not tell it from a wrong kind.
  if (!com) return nullptr;
  auto* effect = dynamic_cast<ParticleEffect*>(com);
  if (!effect) throw Stage::Lua::ArgError("ParticleEffect expected, got " + com->name());
  return effect;
}

// Layers come from scripts as UILayer values; one outside them would index past the layers.
bool IsLayer(std::int32_t layer, const char* member) {
  // Tests both ends, since a script's number is signed and may be negative. The member's name goes
  // into the log line so that the failing script call can be found.
  if (layer >= 0 && layer < UIManager::LAYER_COUNT) return true;
  Stage::Log::Error(Framework::Utility::Format("LuaUtility.{0}: layer {1} is not a view layer (0-4)", member, layer));
  return false;
}

// The component itself when it is a rect transform, else its object's.
Stage::RectTransform* RectOf(Stage::Component* component) {
  // Null in gives null out, so callers may pass on a component they have not tested. The cast
  // comes first because a rect transform needs no look-up through its object.
  if (!component) return nullptr;
  if (auto* rect = dynamic_cast<Stage::RectTransform*>(component)) return rect;
  return component->sceneObject().rectTransform();
}

}  // namespace

void LuaUtility::PlayParticleEffect(Stage::Component* com) {
  if (auto* effect = ParticleOf(com)) effect->Play();
}

void LuaUtility::StopParticleEffect(Stage::Component* com) {
  if (auto* effect = ParticleOf(com)) effect->Stop();
}

void LuaUtility::EmitStar(Stage::Component* component, Stage::Vector2 startPos, Stage::Vector2 endPos,
                          std::function<void(int)> callBack) {
  // Always the full three: the scripts show the stars won by the ones they light.
  CheckDo<StarFlyCtrl>(component, [&](StarFlyCtrl& stars) {
    // CheckDo runs the action before it returns, which is why the lambda may capture the arguments
    // by reference. With a component of another kind the action never runs, and neither does the
    // callback.
    stars.EmitStar(StarFlyCtrl::MAX_STARS, startPos, endPos, std::move(callBack));
  });
}

void LuaUtility::PlayGetItemEffect(Stage::Component* component, std::int32_t index, Callback callBack) {
  CheckDo<GetItemEffect>(component, [&](GetItemEffect& effect) {
    const auto points = static_cast<std::int32_t>(effect.points.size());
    const auto items = static_cast<std::int32_t>(effect.items.size());
    // The index has to fit both lists, which may differ in length: with 3 points and 5 items,
    // index 2 passes while 3 is logged. Negative values are tested too, and the counts are made
    // signed above so that the comparison stays signed.
    if (index < 0 || index >= points || index >= items) {
      Stage::Log::Error(Framework::Utility::Format(
          "LuaUtility.PlayGetItemEffect: item {0} is outside the effect's {1} points and {2} items", index, points,
          items));
      // The callback is not called for a rejected item, so a script waiting on it would get no
      // signal.
      return;
    }
    effect.Move(index, std::move(callBack));
  });
}

void LuaUtility::FlyCoinsCount(Stage::Component* component, std::int32_t allCount, std::int32_t waveCount,
                               std::int32_t waveDelay, std::function<void(float)> eventCount) {
  // Only hands over the counts, the delay and the count callback; the flight itself is started by
  // FlyCoinsAnim, and its target is set by FlyCoinsTarget.
  CheckDo<CoinsFlyAnimCtrl>(
      component, [&](CoinsFlyAnimCtrl& coins) { coins.SetCount(allCount, waveCount, waveDelay, eventCount); });
}

void LuaUtility::FlyCoinsTarget(Stage::Component* component, Stage::RectTransform* targetRect, std::int32_t uiLayer) {
  CheckDo<CoinsFlyAnimCtrl>(component, [&](CoinsFlyAnimCtrl& coins) {
    // The layer is tested only after the component has proved to be the right kind, so a call
    // wrong in both logs just the component. A bad layer leaves the target as it was.
    if (IsLayer(uiLayer, "FlyCoinsTarget")) coins.SetTarget(targetRect, uiLayer);
  });
}

void LuaUtility::ResetCoins(Stage::Component* component) {
  CheckDo<CoinsFlyAnimCtrl>(component, [](CoinsFlyAnimCtrl& coins) { coins.ResetItems(); });
}

void LuaUtility::FlyCoinsAnim(Stage::Component* component, float sx, float sy, float ss, float ts,
                              std::function<void(int)> callBack) {
  CheckDo<CoinsFlyAnimCtrl>(component,
                            [&](CoinsFlyAnimCtrl& coins) { coins.CoinsFly(sx, sy, ss, ts, std::move(callBack)); });
}

std::optional<Stage::Vector2> LuaUtility::GetAnchorPos(Stage::Component* parent, Stage::Component* worldTran,
                                                       std::int32_t layer) {
  // Has to precede the camera look-up, which takes the layer as its index.
  if (!IsLayer(layer, "GetAnchorPos")) return std::nullopt;
  const auto* ui = UIManager::Instance();
  // Without a UI manager the camera is passed as null, and RectOf likewise passes null for a
  // missing component. Both arguments go through RectOf, so a script may give a button or label in
  // place of its rect transform.
  return CoinsFlyAnimCtrl::GetAnchorPos(ui ? ui->GetLayerCamera(layer) : nullptr, RectOf(parent), RectOf(worldTran));
}

}  // namespace LuaBridge
