/*
 * Calls TypeOf once for each animation type; the call itself is what counts, so the results are
 * dropped.
 */
#include "stage/anim/AnimTypes.h"

#include "stage/anim/Animation.h"
#include "stage/anim/Animator.h"
#include "stage/anim/TweenAnimation.h"

namespace Stage {

void RegisterAnimTypes() {
  (void)TypeOf<AnimationClip>();
  (void)TypeOf<AnimatorController>();
  (void)TypeOf<Animation>();
  (void)TypeOf<Animator>();
  (void)TypeOf<TweenAnimation>();
}

}  // namespace Stage
