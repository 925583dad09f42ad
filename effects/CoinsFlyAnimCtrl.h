#pragma once
// Coins flying to their counter: a burst of coin pictures scattered around a start point,
// then pulled to the target in staggered waves, with a call for every coin that arrives.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "effects/CoinFlyAnimObj.h"
#include "effects/CoinFlyOnceAnim.h"
#include "framework/pool/SimplePool.h"
#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/render/Camera.h"

namespace Game::SimpleEffect::CoinsEffect {

enum class CoinsFlyExpansionMode : std::int32_t { UPWARD = 0, EXPLOSION = 1 };

}  // namespace Game::SimpleEffect::CoinsEffect

namespace Stage {
template <>
struct EnumNames<Game::SimpleEffect::CoinsEffect::CoinsFlyExpansionMode> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"UPWARD", 0}, {"EXPLOSION", 1}}; }
};
}  // namespace Stage

namespace Game::SimpleEffect::CoinsEffect {

class CoinsFlyAnimCtrl : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "CoinsFlyAnimCtrl";
  static void Reflect(Stage::TypeBuilder<CoinsFlyAnimCtrl>& t);

  CoinsFlyExpansionMode ExpansionMode = CoinsFlyExpansionMode::UPWARD;
  float MoveHorizontalFactor = 200;  // width of the upward scatter
  float MoveUpFactor = 200;          // height of the upward scatter
  float MoveRadiusFactor = 300;      // radius of the explosion scatter
  float ExpansionTime = 1;           // seconds of the scatter
  float AnimationSpeed = 400;        // units a second of the pull
  float MaxAnimTime = 1;             // seconds of the longest pull
  float MoveUpDelay = 0.1f;          // extra pull time per wave index
  float ForceMaxCount = 10;          // from this many coins on, MoveUpDelay is 0
  Stage::Ref<Stage::RectTransform> TargetRect;
  Stage::Ref<Stage::SceneObject> ItemTemplate;
  Stage::Vector2 targetPos{};  // in the target layer's canvas space

  // Coins per burst, the wave cycle, its delay step in milliseconds; `eventCount` gets the
  // burst's stagger time in seconds.
  void SetCount(std::int32_t allCount, std::int32_t waveCount, std::int32_t waveDelay,
                const std::function<void(float)>& eventCount);
  // Aims at `targetRect` (none: the current target) as seen in UI layer `uiLayer`.
  void SetTarget(Stage::RectTransform* targetRect, std::int32_t uiLayer);
  // The point of `parent`'s space under `worldTran` as `camera` sees it; (0, 0) and an error
  // line when one is missing.
  [[nodiscard]] static Stage::Vector2 GetAnchorPos(const Stage::Camera* camera, const Stage::RectTransform* parent,
                                                   const Stage::Transform* worldTran);
  void SetExpansionParam(CoinsFlyExpansionMode eMode, float param1, float param2, float duration);
  void SetAnimSpeed(float animSpeed, float maxAnimTime);
  // One burst from (sx, sy) to the target, scale ss to ts; `animPointCB(1)` per arriving coin.
  void CoinsFly(float sx, float sy, float ss, float ts, std::function<void(int)> animPointCB);
  // Hides every running coin at once and frees it for the next burst.
  void ResetItems();

  [[nodiscard]] std::int32_t quantity() const { return _quantity; }
  [[nodiscard]] std::int32_t waveCount() const { return _waveCount; }
  [[nodiscard]] std::int32_t waveDelay() const { return _waveDelay; }
  [[nodiscard]] const std::vector<std::unique_ptr<CoinFlyAnimObj>>& items() const { return _itemList; }

  void Awake() override;
  void OnDisable() override;

 private:
  void PopItems(const std::shared_ptr<CoinFlyOnceAnim>& onceAnim);
  Framework::Pool::SimplePool<Stage::SceneObject>* ObjectPool();

  std::optional<Framework::Pool::SimplePool<Stage::SceneObject>> _objectPool;
  std::int32_t _quantity = 15;
  std::int32_t _waveCount = 3;
  std::int32_t _waveDelay = 150;  // milliseconds
  std::vector<std::unique_ptr<CoinFlyAnimObj>> _itemList;
};

}  // namespace Game::SimpleEffect::CoinsEffect
