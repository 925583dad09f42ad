/*
 * Takes stars from a pool, queues their pop-ups in one sequence and gives each its own delayed
 * flight. On arrival a star reports its index, triggers the shared particle effect, shrinks and
 * goes back to the pool. The handlers hold references and check them again, since the controller
 * or a star may be gone by then.
 */
#include "effects/StarFlyCtrl.h"

#include <algorithm>

#include "framework/logging/Debugger.h"
#include "stage/tween/Tweens.h"

namespace Game::Effects {

using Framework::Debugger::Debugger;

void StarFlyCtrl::Reflect(Stage::TypeBuilder<StarFlyCtrl>& t) {
  t.Base<Stage::Behaviour>()
      .Field("root", &StarFlyCtrl::root)
      .Field("star", &StarFlyCtrl::star)
      .Field("effect", &StarFlyCtrl::effect)
      .Field("moveSpeed", &StarFlyCtrl::moveSpeed);
}

void StarFlyCtrl::Awake() { (void)Pool(); }

// Made once the template is known: on waking from a template, or on first use when code sets
// the template after adding the component. Null without a template.
Framework::Pool::SimplePool<StarCtrl>* StarFlyCtrl::Pool() {
  if (!_pool && star) {
    // The first lambda reads `root` each time it runs, so a root assigned after the pool was made
    // still counts.
    _pool.emplace(
        *star,
        [this](StarCtrl& taken) {
          if (root) taken.SetParent(*root);
        },
        [](StarCtrl& given) { given.Hide(); });
  }
  return _pool ? &*_pool : nullptr;
}

void StarFlyCtrl::EmitStar(int count, Stage::Vector2 startPos, Stage::Vector2 endPos,
                           std::function<void(int)> callBack) {
  if (count <= 0) return;
  Framework::Pool::SimplePool<StarCtrl>* pool = Pool();
  if (!pool) {
    Debugger::LogError("StarFlyCtrl: no star template");
    return;
  }
  // The limit must be applied before the loops, because `_starArray` has just MAX_STARS slots: a
  // request for 5 becomes 3.
  if (count > MAX_STARS) {
    Debugger::LogWarning("StarFlyCtrl: {0} stars asked for, {1} flown", count, MAX_STARS);
    count = MAX_STARS;
  }
  // Appended tweens run one after another: with an `appearTime` of 0.3 the pop-ups start at 0, 0.3
  // and 0.6 seconds.
  Stage::Sequence popUps = Stage::Tweens::NewSequence();
  for (int i = 0; i < count; ++i) {
    StarCtrl* taken = pool->Get();
    if (!taken) return;
    _starArray[static_cast<std::size_t>(i)] = Stage::Ref<StarCtrl>(taken);
    taken->Show();
    popUps.Append(taken->RandomStart(startPos));
  }
  for (int i = 0; i < count; ++i) {
    // Each handler keeps its own reference, since a later EmitStar overwrites the array slots
    // while earlier stars may still be flying.
    const Stage::Ref<StarCtrl> flying = _starArray[static_cast<std::size_t>(i)];
    const Stage::Ref<StarFlyCtrl> self(this);
    auto arrive = [self, flying, i, callBack] {
      if (callBack) callBack(i);
      // Checked after `callBack`, which may itself have destroyed the controller or the star.
      if (!self || !flying) return;
      if (self->effect) self->effect->Play();
      flying->DoScale({0.1f, 0.1f, 1}, 0.15f).SetEase(Stage::Ease::InQuart).OnComplete([self, flying] {
        if (self && flying && self->_pool) self->_pool->Release(flying);
      });
    };
    // The delays stagger the flights: stars 0, 1 and 2 leave after 0.2, 0.3 and 0.4 seconds.
    flying->Move(endPos, moveSpeed, std::move(arrive)).SetDelay(0.2f + 0.1f * static_cast<float>(i));
  }
}

}  // namespace Game::Effects
