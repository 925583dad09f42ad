/*
 * Launches bursts of coins and keeps the coin objects for reuse. The setters only store
 * parameters; CoinsFly packs start, target, scales and callback into one shared burst, and
 * PopItems hands it to `_quantity` coins, reusing idle ones before taking more from the pool. Each
 * coin then flies in a routine run on this component, which therefore has to be active. SetTarget
 * must come before CoinsFly, because the burst copies the target position computed there.
 */
#include "effects/CoinsFlyAnimCtrl.h"

#include "framework/logging/Debugger.h"
#include "stage/random/Random.h"
#include "stage/ui/RectTransformUtility.h"
#include "ui/views/UIManager.h"

namespace Game::SimpleEffect::CoinsEffect {

using Framework::Debugger::Debugger;

void CoinsFlyAnimCtrl::Reflect(Stage::TypeBuilder<CoinsFlyAnimCtrl>& t) {
  t.Base<Stage::Behaviour>()
      .Field("ExpansionMode", &CoinsFlyAnimCtrl::ExpansionMode)
      .Field("MoveHorizontalFactor", &CoinsFlyAnimCtrl::MoveHorizontalFactor)
      .Field("MoveUpFactor", &CoinsFlyAnimCtrl::MoveUpFactor)
      .Field("MoveRadiusFactor", &CoinsFlyAnimCtrl::MoveRadiusFactor)
      .Field("ExpansionTime", &CoinsFlyAnimCtrl::ExpansionTime)
      .Field("AnimationSpeed", &CoinsFlyAnimCtrl::AnimationSpeed)
      .Field("MaxAnimTime", &CoinsFlyAnimCtrl::MaxAnimTime)
      .Field("MoveUpDelay", &CoinsFlyAnimCtrl::MoveUpDelay)
      .Field("ForceMaxCount", &CoinsFlyAnimCtrl::ForceMaxCount)
      .Field("TargetRect", &CoinsFlyAnimCtrl::TargetRect)
      .Field("ItemTemplate", &CoinsFlyAnimCtrl::ItemTemplate)
      .Field("_quantity", &CoinsFlyAnimCtrl::_quantity)
      .Field("_waveCount", &CoinsFlyAnimCtrl::_waveCount)
      .Field("_waveDelay", &CoinsFlyAnimCtrl::_waveDelay)
      .Field("targetPos", &CoinsFlyAnimCtrl::targetPos)
      .Method("SetTarget", &CoinsFlyAnimCtrl::SetTarget)
      .Method("SetExpansionParam", &CoinsFlyAnimCtrl::SetExpansionParam)
      .Method("SetAnimSpeed", &CoinsFlyAnimCtrl::SetAnimSpeed)
      .Method("ResetItems", &CoinsFlyAnimCtrl::ResetItems);
}

// A null result is fine here: PopItems asks again when it needs a coin.
void CoinsFlyAnimCtrl::Awake() { (void)ObjectPool(); }

// Made once the template is known: on waking from a template, or on first use when code sets
// the template after adding the component. Null without a template.
Framework::Pool::SimplePool<Stage::SceneObject>* CoinsFlyAnimCtrl::ObjectPool() {
  // The pool is built once, so assigning another ItemTemplate afterwards does not change where new
  // coins come from.
  if (!_objectPool && ItemTemplate)
    _objectPool.emplace(
        *ItemTemplate, [](Stage::SceneObject& coin) { coin.SetActive(true); },
        [](Stage::SceneObject& coin) { coin.SetActive(false); });
  return _objectPool ? &*_objectPool : nullptr;
}

void CoinsFlyAnimCtrl::SetCount(std::int32_t allCount, std::int32_t waveCount, std::int32_t waveDelay,
                                const std::function<void(float)>& eventCount) {
  _quantity = allCount;
  _waveCount = waveCount;
  _waveDelay = waveDelay;
  // Overwrites any MoveUpDelay set before. With ForceMaxCount at 10, nine coins get 0.1 and ten
  // get 0. The callback uses the new value: five coins at 150 ms report 0.1 * 4 + 600 / 1000 = 1
  // second.
  MoveUpDelay = ForceMaxCount > static_cast<float>(allCount) ? 0.1f : 0.0f;
  if (eventCount)
    eventCount(MoveUpDelay * static_cast<float>(allCount - 1) + static_cast<float>(waveDelay * (allCount - 1)) / 1000);
}

void CoinsFlyAnimCtrl::SetTarget(Stage::RectTransform* targetRect, std::int32_t uiLayer) {
  if (targetRect) TargetRect = Stage::Ref<Stage::RectTransform>(*targetRect);
  const auto* ui = Framework::UI::UIManager::Instance();
  // The position is a snapshot: a target that moves later needs another SetTarget. Without a UI
  // manager the nulls lead to the logged error and a target of (0, 0).
  targetPos = GetAnchorPos(ui ? ui->GetLayerCamera(uiLayer) : nullptr,
                           ui ? ui->GetCanvasRectTransform(uiLayer) : nullptr, TargetRect.get());
}

Stage::Vector2 CoinsFlyAnimCtrl::GetAnchorPos(const Stage::Camera* camera, const Stage::RectTransform* parent,
                                              const Stage::Transform* worldTran) {
  if (!camera || !parent || !worldTran) {
    Debugger::LogError("GetAnchorPos error");
    return {};
  }
  const Stage::Vector2 screen = Stage::RectTransformUtility::WorldToScreenPoint(camera, worldTran->position());
  Stage::Vector2 local{};
  (void)Stage::RectTransformUtility::ScreenPointToLocalPointInRectangle(*parent, screen, camera, local);
  return local;
}

// `param1` goes to both factors, so it is the width for UPWARD and the radius for EXPLOSION;
// `param2` matters only for UPWARD.
void CoinsFlyAnimCtrl::SetExpansionParam(CoinsFlyExpansionMode eMode, float param1, float param2, float duration) {
  ExpansionMode = eMode;
  MoveHorizontalFactor = param1;
  MoveUpFactor = param2;
  MoveRadiusFactor = param1;
  ExpansionTime = duration;
}

// Coins copy these values when a burst starts, so those already flying keep their old ones.
void CoinsFlyAnimCtrl::SetAnimSpeed(float animSpeed, float maxAnimTime) {
  AnimationSpeed = animSpeed;
  MaxAnimTime = maxAnimTime;
}

void CoinsFlyAnimCtrl::CoinsFly(float sx, float sy, float ss, float ts, std::function<void(int)> animPointCB) {
  PopItems(std::make_shared<CoinFlyOnceAnim>(Stage::Vector3{sx, sy, 0}, Stage::Vector3{targetPos.x, targetPos.y, 0},
                                             Stage::Vector3{ss, ss, 1}, Stage::Vector3{ts, ts, 1},
                                             std::move(animPointCB)));
}

void CoinsFlyAnimCtrl::PopItems(const std::shared_ptr<CoinFlyOnceAnim>& onceAnim) {
  const float e1 = ExpansionMode == CoinsFlyExpansionMode::EXPLOSION ? MoveRadiusFactor : MoveHorizontalFactor;
  std::int32_t w = 1;
  // Any idle coin serves, wherever it sits in the list: bursts that overlap leave idle coins
  // behind running ones, and the list would otherwise grow with every such burst.
  std::size_t idleFrom = 0;
  for (std::int32_t k = 0; k < _quantity; ++k) {
    CoinFlyAnimObj* item = nullptr;
    // The index moves past the coin it picks and is not rewound within a burst, so no coin is
    // chosen twice, even if its flight failed to start and left it free. Coins whose object is
    // gone are skipped.
    for (; idleFrom < _itemList.size() && !item; ++idleFrom)
      if (!_itemList[idleFrom]->IsRunning() && _itemList[idleFrom]->obj()) item = _itemList[idleFrom].get();
    if (!item) {
      auto* pool = ObjectPool();
      Stage::SceneObject* coin = pool ? pool->Get() : nullptr;
      if (!coin) {
        Debugger::LogError("CoinsFlyAnimCtrl: no ItemTemplate to make coins from");
        // Ends the burst early; coins started before this point fly on.
        return;
      }
      // Start and target are applied as local positions, so coins have to be children of this
      // transform.
      coin->transform().SetParent(&transform(), false);
      _itemList.push_back(std::make_unique<CoinFlyAnimObj>(*this, *coin));
      item = _itemList.back().get();
      idleFrom = _itemList.size();
    }
    if (ExpansionMode == CoinsFlyExpansionMode::UPWARD) {
      const float r = Stage::Random::Value();
      // A width of 200 and r = 0.25 give x = -50; the height is the same for the whole burst.
      item->_expansionTarPos = {e1 * (r - 0.5f), MoveUpFactor, 0};
    } else {
      const Stage::Vector2 at = Stage::Random::InsideUnitCircle() * e1;
      item->_expansionTarPos = {at.x, at.y, 0};
    }
    item->_expansionDuration = ExpansionTime;
    // Later waves may pull for longer: a limit of 1 and a delay of 0.1 give 1.2 seconds for w = 2.
    item->_maxTargetDuration = MaxAnimTime + MoveUpDelay * static_cast<float>(w);
    item->_animSpeed = AnimationSpeed;
    // Comes last because the flight reads the fields set above.
    item->Start(onceAnim, w * _waveDelay);
    // With `_waveCount` 3, w runs 1, 2, 1, 2, so at 150 ms the coins wait 150, 300, 150, 300. A
    // count of 2 or less keeps w at 1.
    w = w + 1 < _waveCount ? w + 1 : 1;
  }
}

// Coins still waiting out their delay count as running too, so they are cancelled as well. The
// list keeps its coins for reuse.
void CoinsFlyAnimCtrl::ResetItems() {
  for (const auto& item : _itemList)
    if (item->IsRunning()) item->Reset();
}

// Deactivation ends the coins' routines: without this they would stay marked running and
// never serve again.
void CoinsFlyAnimCtrl::OnDisable() { ResetItems(); }

}  // namespace Game::SimpleEffect::CoinsEffect
