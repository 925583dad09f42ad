/*
 * Moves a highlight band across a graphic by advancing location from 0 to 1 over duration seconds.
 * Play and Stop set the playing state, Update spends each frame's time first on any remaining loop
 * delay and then on the sweep, and ModifyDrawItem copies the settings into the draw item while the
 * band is between its ends.
 */
#include "stage/ui/ShinyEffect.h"

#include <algorithm>

#include "stage/render/DrawList.h"
#include "stage/time/Time.h"

namespace Stage {

void ShinyEffect::Reflect(TypeBuilder<ShinyEffect>& t) {
  t.Base<Behaviour>()
      .Field("location", &ShinyEffect::location)
      .Field("width", &ShinyEffect::width)
      .Field("softness", &ShinyEffect::softness)
      .Field("rotation", &ShinyEffect::rotation)
      .Field("brightness", &ShinyEffect::brightness)
      .Field("color", &ShinyEffect::color)
      .Field("duration", &ShinyEffect::duration)
      .Field("loop", &ShinyEffect::loop)
      .Field("loopDelay", &ShinyEffect::loopDelay)
      .Field("playOnEnable", &ShinyEffect::playOnEnable)
      .Field("ignoreTimeScale", &ShinyEffect::ignoreTimeScale)
      .Method("Play", [](ShinyEffect& s, std::optional<bool> reset) { s.Play(reset.value_or(true)); })
      .Method("Stop", [](ShinyEffect& s, std::optional<bool> reset) { s.Stop(reset.value_or(true)); })
      .Method("SetLoop", &ShinyEffect::SetLoop)
      .ScriptProperty("isPlaying", &ShinyEffect::isPlaying);
}

void ShinyEffect::Play(bool reset) {
  // A finished sweep rests at 1, so it starts over even without reset; one held at 0.4 goes on
  // from there.
  if (reset || location >= 1) location = 0;
  waiting_ = 0;
  playing_ = true;
}

void ShinyEffect::Stop(bool reset) {
  playing_ = false;
  waiting_ = 0;
  if (reset) location = 0;
}

void ShinyEffect::SetLoop(bool loops, float delay) {
  loop = loops;
  loopDelay = std::max(0.0f, delay);
}

void ShinyEffect::OnEnable() {
  if (playOnEnable) Play(true);
}

void ShinyEffect::Update() {
  if (!playing_) return;
  auto dt = static_cast<float>(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
  // With 0.3 s left to wait and a 0.5 s frame, 0.2 s goes into the sweep.
  if (waiting_ > 0) {
    const float waited = std::min(waiting_, dt);
    waiting_ -= waited;
    dt -= waited;
    if (waiting_ > 0) return;
  }
  location += duration > 0 ? dt / duration : 1;
  if (location < 1) return;
  if (!loop) {
    location = 1;
    playing_ = false;
    return;
  }
  // The next sweep starts after the delay; time left over goes into the delay first.
  const float over = (location - 1) * std::max(duration, 0.0f);
  location = 0;
  waiting_ = std::max(0.0f, loopDelay - over);
  // With duration 1, loopDelay 0.2 and location at 1.5, 0.5 s is over and the new sweep starts at
  // 0.3. The cap keeps location below 1 after a very long frame.
  if (waiting_ <= 0 && duration > 0) location = std::min(0.999f, (over - loopDelay) / duration);
}

void ShinyEffect::ModifyDrawItem(const Graphic& /*graphic*/, DrawItem& item) const {
  // Both ends count as hidden, so a finished or reset sweep needs no flag to vanish.
  if (item.kind != DrawKind::Quad || location <= 0 || location >= 1) return;
  item.shine = Shine{.location = location,
                     .width = width,
                     .softness = softness,
                     .rotation = rotation,
                     .brightness = brightness,
                     .color = color};
}

}  // namespace Stage
