/*
 * Runs a single-layer state machine in which each state plays a clip and may name a state to
 * follow it. The Play calls resolve a name or hash and leave the decision to PlayState, which only
 * records the new state through Enter; Advance then poses the object, sends events and follows the
 * links. The current state is kept by name and looked up in the controller on each use, so a name
 * the controller does not know counts as no state, and Advance falls back to the default one.
 */
#include "stage/anim/Animator.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/time/Time.h"

namespace Stage {

void Animator::Reflect(TypeBuilder<Animator>& t) {
  // Scripts play a state by its name or by its name's hash, then an optional layer and time.
  using StateName = std::variant<std::string, std::int32_t>;
  t.Base<Behaviour>()
      .Field("runtimeAnimatorController", &Animator::runtimeAnimatorController)
      .Field("speed", &Animator::speed)
      .Field("updateMode", &Animator::updateMode)
      .Method(
          "Play",
          [](Animator& self, const StateName& state, std::optional<int> layer, std::optional<float> normalizedTime) {
            // A missing layer becomes -1, which PlayState accepts like layer 0, and a missing time
            // becomes kNoTime.
            std::visit([&](const auto& s) { self.Play(s, layer.value_or(-1), normalizedTime.value_or(kNoTime)); },
                       state);
          })
      .Method("GetCurrentAnimatorStateInfo",
              [](const Animator& self, std::optional<int> layer) {
                return std::make_shared<AnimatorStateInfo>(self.GetCurrentAnimatorStateInfo(layer.value_or(0)));
              })
      .Method("HasState", &Animator::HasState)
      .Function("StringToHash", [](std::string_view name) { return StringToHash(name); });
}

const AnimatorController* Animator::Controller() const {
  // The override's controller is used only when it has one; otherwise the component's own field
  // counts. The override's clips apply in both cases, through ClipOf.
  if (override_ && override_->runtimeAnimatorController) return override_->runtimeAnimatorController.get();
  return runtimeAnimatorController.get();
}

const AnimatorStateData* Animator::Current() const {
  const AnimatorController* controller = Controller();
  return controller && !current_.empty() ? controller->FindState(current_) : nullptr;
}

DataRef<AnimationClip> Animator::ClipOf(const AnimatorStateData& state) const {
  return override_ ? override_->ClipFor(state.motion) : state.motion;
}

void Animator::SetOverrideController(std::shared_ptr<AnimatorOverrideController> controller) {
  override_ = std::move(controller);
  // With no current state, the next Advance enters the default state of the controller now in
  // force, at time 0.
  current_.clear();
}

void Animator::Enter(const AnimatorStateData& state, double time) {
  current_ = state.name;
  time_ = time;
  // Lets the next step send events that lie exactly at the entry time, which would otherwise count
  // as already passed.
  atStart_ = true;
}

void Animator::PlayState(const AnimatorStateData* state, std::string_view asked, int layer, float normalizedTime) {
  if (layer > 0) {
    Log::Warning("Animator.Play: \"" + sceneObject().name() + "\" has one layer, not layer " + std::to_string(layer));
    return;
  }
  if (!state) {
    Log::Warning("Animator.Play: \"" + sceneObject().name() + "\" has no state " + std::string(asked));
    return;
  }
  // Without a time, asking for the state that already plays changes nothing, so repeated calls do
  // not restart it. With a time the state is entered anew: 0.5 on a 2 s clip starts it at 1 s.
  if (normalizedTime == kNoTime) {
    if (state->name != current_) Enter(*state, 0);
    return;
  }
  const auto clip = ClipOf(*state);
  Enter(*state, static_cast<double>(normalizedTime) * static_cast<double>(clip ? clip->Length() : 0.0f));
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  const AnimatorController* controller = Controller();
  PlayState(controller ? controller->FindState(stateName) : nullptr, "\"" + std::string(stateName) + "\"", layer,
            normalizedTime);
}

void Animator::Play(std::int32_t stateNameHash, int layer, float normalizedTime) {
  const AnimatorController* controller = Controller();
  PlayState(controller ? controller->FindState(stateNameHash) : nullptr, "of hash " + std::to_string(stateNameHash),
            layer, normalizedTime);
}

bool Animator::HasState(int layer, std::int32_t stateNameHash) const {
  const AnimatorController* controller = Controller();
  return layer <= 0 && controller && controller->FindState(stateNameHash);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  const AnimatorStateData* state = layer <= 0 ? Current() : nullptr;
  if (!state) return {};
  const auto clip = ClipOf(*state);
  AnimatorStateInfo info;
  info.shortNameHash = StringToHash(state->name);
  info.fullPathHash = StringToHash("Base Layer." + state->name);
  info.length = clip ? clip->Length() : 0;
  // A state without a clip, or with an empty one, reports 1, the value of a clip at its end. The
  // time is not wrapped: 2.5 s into a looping 1 s clip gives 2.5.
  info.normalizedTime = info.length > 0 ? static_cast<float>(time_ / static_cast<double>(info.length)) : 1.0f;
  info.speed = state->speed;
  info.loop = clip && clip->wrapMode == WrapMode::Loop;
  return info;
}

DataRef<AnimationClip> Animator::GetCurrentClip() const {
  const AnimatorStateData* state = Current();
  return state ? ClipOf(*state) : DataRef<AnimationClip>{};
}

void Animator::OnEnable() {
  // A component that is enabled again carries on in its state, as the default is entered only when
  // there is none.
  if (!Current())
    if (const AnimatorController* controller = Controller())
      if (const AnimatorStateData* first = controller->DefaultState()) Enter(*first, 0);
}

void Animator::Update() {
  Advance(static_cast<double>(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                                             : Time::deltaTime()));
}

void Animator::Advance(double seconds) {
  const AnimatorController* controller = Controller();
  if (!controller) return;
  if (!Current()) {
    const AnimatorStateData* first = controller->DefaultState();
    if (!first) return;
    Enter(*first, 0);
  }
  const Ref<Animator> self(this);
  double left = seconds;
  // A clip that ends hands the rest of the step to the next state; the bound stops a ring of
  // empty states from turning for ever.
  for (int hop = 0; hop < 16; ++hop) {
    const AnimatorStateData* state = Current();
    if (!state) return;
    const auto clip = ClipOf(*state);
    const double length = clip ? static_cast<double>(clip->Length()) : 0.0;
    // Clips with another wrap mode than Loop run through once here. An empty looping clip also
    // counts as once-through, so it can end and pass on to the next state.
    const bool loop = clip && clip->wrapMode == WrapMode::Loop && length > 0;
    const double before = time_;
    const bool fromStart = atStart_;
    atStart_ = false;
    const double rate = static_cast<double>(speed) * static_cast<double>(state->speed);
    time_ += left * rate;
    // Without a clip the length is 0, so such a state ends in its first step unless time runs
    // backwards.
    const bool ends = !loop && time_ >= length;
    if (clip) {
      clip->SampleAnimation(sceneObject(),
                            static_cast<float>(WrapTime(loop ? WrapMode::Loop : WrapMode::Once, time_, length)));
      // This must be a copy, because an event may call Play and change current_ during the send.
      const std::string playing = current_;
      clip->SendPassedEvents(sceneObject(), before, time_, loop ? WrapMode::Loop : WrapMode::Once, fromStart);
      if (!self || current_ != playing) return;  // an event switched states or ended the object
    }
    // With no next state the object holds the end pose while time_ keeps growing, so the reported
    // normalized time rises above 1.
    if (!ends || state->next.empty()) return;
    const AnimatorStateData* next = controller->FindState(state->next);
    if (!next) return;
    // The overshoot is turned back into seconds, since the next state has its own speed. From 0.9
    // in a 1 s clip, 0.3 s at rate 2 reaches 1.5; the 0.5 too much is 0.25 s for the next state.
    // This has to come before Enter, which resets time_.
    left = rate > 0 ? (time_ - length) / rate : 0;
    Enter(*next, 0);
    if (left <= 0) {
      // Shown from its first frame in the frame it starts.
      left = 0;
    }
  }
}

}  // namespace Stage
