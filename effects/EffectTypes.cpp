/*
 * Registers by side effect: each call asks the registry for a type's record and discards the
 * result.
 */
#include "effects/EffectTypes.h"

#include "effects/CoinsFlyAnimCtrl.h"
#include "effects/GetItemEffect.h"
#include "effects/ParticleEffect.h"
#include "effects/StarCtrl.h"
#include "effects/StarFlyCtrl.h"
#include "effects/UISpriteAnimation.h"
#include "stage/effects/ParticleModule.h"

namespace Game::Effects {

void RegisterEffectTypes() {
  // The `Stage::` prefix matters: without it the name would find this function itself and recurse
  // without end.
  Stage::RegisterEffectTypes();
  (void)Stage::TypeOf<SimpleEffect::CoinsEffect::CoinsFlyAnimCtrl>();
  (void)Stage::TypeOf<CoinsEffect::SimpleEffect::UISpriteAnimation>();
  (void)Stage::TypeOf<StarCtrl>();
  (void)Stage::TypeOf<StarFlyCtrl>();
  (void)Stage::TypeOf<ParticleEffect>();
  (void)Stage::TypeOf<SimpleEffect::GetItemEffect>();
}

}  // namespace Game::Effects
