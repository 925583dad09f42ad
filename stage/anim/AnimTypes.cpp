#include "stage/anim/AnimTypes.h"

#include "stage/anim/Animation.h"
#include "stage/anim/Animator.h"

namespace Stage {

void RegisterAnimTypes() {
  (void)TypeOf<AnimationClip>();
  (void)TypeOf<AnimatorController>();
  (void)TypeOf<Animation>();
  (void)TypeOf<Animator>();
}

}  // namespace Stage
