/*
 * Checks a tween's settings against the target's registered fields, then lets a tween run a
 * progress number and writes the matching point between the two ends into the field. Restart,
 * Complete and Rewind fix the target in playing_ before they call Apply, which uses only that one,
 * so a changed target counts from the next such start. Disabling pauses a playing tween and sets a
 * flag, and enabling resumes it only when the flag is set.
 */
#include "stage/anim/TweenAnimation.h"

#include <algorithm>

#include "stage/anim/FieldChannels.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/log/Log.h"
#include "stage/tween/Tweens.h"

namespace Stage {

namespace {

// The settable field of that name, looked for among the script properties first: they show
// saved fields their own way ("anchoredPosition" as a 2-vector) and add world values.
const FieldInfo* SettableField(const TypeInfo& type, std::string_view name) {
  // A script property that cannot be set gives way to the plain field of that name, which may be
  // missing or not settable either, so callers test both.
  if (const FieldInfo* p = type.FindProperty(name); p && p->set) return p;
  return type.FindField(name);
}

}  // namespace

void TweenAnimation::Reflect(TypeBuilder<TweenAnimation>& t) {
  t.Base<Behaviour>()
      .Field("target", &TweenAnimation::target)
      .Field("property", &TweenAnimation::property)
      .Field("from", &TweenAnimation::from)
      .Field("to", &TweenAnimation::to)
      .Field("duration", &TweenAnimation::duration)
      .Field("ease", &TweenAnimation::ease)
      .Field("delay", &TweenAnimation::delay)
      .Field("loops", &TweenAnimation::loops)
      .Field("loopType", &TweenAnimation::loopType)
      .Field("autoPlay", &TweenAnimation::autoPlay)
      .Field("ignoreTimeScale", &TweenAnimation::ignoreTimeScale)
      .Method("Restart", &TweenAnimation::Restart)
      .Method("Play", &TweenAnimation::Play)
      .Method("Pause", &TweenAnimation::Pause)
      .Method("Complete", &TweenAnimation::Complete)
      .Method("Rewind", &TweenAnimation::Rewind)
      .Method("Kill", &TweenAnimation::Kill)
      .ScriptProperty("isPlaying", &TweenAnimation::isPlaying);
}

Component* TweenAnimation::Target() const { return target ? target.get() : &transform(); }

std::string TweenAnimation::Check() const {
  const Component* c = Target();
  const PropertyName name = SplitProperty(property);
  const TypeInfo& type = c->GetType();
  const FieldInfo* field = SettableField(type, name.field);
  if (!field || !field->set) return type.name + " has no settable field \"" + std::string(name.field) + "\"";
  const int all = ChannelsOf(field->type->kind);
  if (all == 0) return "\"" + std::string(name.field) + "\" is not a number, vector or colour";
  if (name.channel >= all) return "\"" + std::string(name.field) + "\" has no channel " + std::to_string(name.channel);
  // A named channel takes one value per end, a whole field one per float: "color" wants 4 in from
  // and 4 in to, "color.a" wants 1 in each.
  const std::size_t wanted = name.channel >= 0 ? 1 : static_cast<std::size_t>(all);
  if (from.size() != wanted || to.size() != wanted)
    return "\"" + property + "\" takes " + std::to_string(wanted) + " values, from has " + std::to_string(from.size()) +
           " and to " + std::to_string(to.size());
  if (duration < 0) return "the duration is negative";
  return {};
}

bool TweenAnimation::Apply(float u) {
  Component* c = playing_.get();
  const PropertyName name = SplitProperty(property);
  const FieldInfo* field = c ? SettableField(c->GetType(), name.field) : nullptr;
  if (!field || !field->set) return false;
  float values[4] = {0, 0, 0, 0};
  const std::size_t n = std::min<std::size_t>({from.size(), to.size(), 4});
  // The progress is not clamped, so an ease that overshoots goes past the end: from 0 to 10 at 1.1
  // gives 11.
  for (std::size_t k = 0; k < n; ++k) values[k] = from[k] + (to[k] - from[k]) * u;
  // Reading the value first keeps the channels that are not animated: "color.a" leaves r, g and b
  // as they are now.
  Value current = field->get(c);
  ApplyChannels(current, name.channel, std::span<const float>(values, n));
  return field->set(c, current).empty();
}

void TweenAnimation::Restart() {
  // The old tween goes before the check, so two never drive the property at once and a bad setup
  // leaves none running.
  tween_.Kill();
  pausedByDisable_ = false;
  if (const std::string problem = Check(); !problem.empty()) {
    if (!reported_) Log::Error("[TweenAnimation] " + sceneObject().name() + ": " + problem);
    reported_ = true;
    return;
  }
  playing_ = Ref<Component>(Target());
  Apply(0);
  // The tween eases a plain progress from 0 to 1; the property follows it. It ends quietly
  // with its target, and this component kills it when it goes.
  tween_ = Tweens::Number(0, 1, duration, [this](float u) { Apply(u); })
               .SetEase(ease)
               .SetDelay(std::max(0.0f, delay))
               .SetLoops(loops == 0 ? 1 : loops, loopType)
               .SetUnscaledTime(ignoreTimeScale)
               .SetTarget(Ref<Object>(playing_.get()));
  // While the component is not active the tween is made but held; the flag lets OnEnable set it
  // going.
  if (!isActiveAndEnabled()) {
    tween_.Pause();
    pausedByDisable_ = true;
  }
}

void TweenAnimation::Play() {
  if (tween_.IsActive()) {
    tween_.Play();
    return;
  }
  Restart();
}

void TweenAnimation::Pause() {
  // Clearing the flag makes a pause asked for while disabled last through the next enable.
  pausedByDisable_ = false;
  tween_.Pause();
}

void TweenAnimation::Complete() {
  if (tween_.IsActive()) {
    tween_.Complete();
  } else if (Check().empty()) {
    playing_ = Ref<Component>(Target());
    // An even number of yoyo plays ends back at the start: 2 plays go 0 to 1 to 0, so this applies
    // 0; 3 plays, or endless ones (-1), apply 1.
    Apply(loopType == LoopMode::Yoyo && loops > 0 && loops % 2 == 0 ? 0.0f : 1.0f);
  }
}

void TweenAnimation::Rewind() {
  tween_.Kill();
  pausedByDisable_ = false;
  if (Check().empty()) {
    playing_ = Ref<Component>(Target());
    Apply(0);
  }
}

void TweenAnimation::Kill() {
  pausedByDisable_ = false;
  tween_.Kill();
}

void TweenAnimation::Start() {
  if (autoPlay) Restart();
}

void TweenAnimation::OnEnable() {
  if (pausedByDisable_) tween_.Play();
  pausedByDisable_ = false;
}

void TweenAnimation::OnDisable() {
  if (tween_.IsPlaying()) {
    tween_.Pause();
    pausedByDisable_ = true;
  }
}

// The tween's callback holds a bare pointer to this component, so the tween must not outlive it.
void TweenAnimation::OnDestroy() { tween_.Kill(); }

}  // namespace Stage
