/*
 * Shows one sprite of a list at a time, and `ControlType` decides who picks it. Under `FPS`,
 * Update gathers time and steps `_curFrame` forwards or backwards; under `Animation`, a registry
 * write to `AnimIndex` selects the frame. Both paths end in ShowFrame, which checks the range and
 * keeps `_curFrame` in step with the image. Awake must find the image before a frame can become
 * visible.
 */
#include "effects/UISpriteAnimation.h"

#include "stage/core/SceneObject.h"
#include "stage/random/Random.h"
#include "stage/time/Time.h"

namespace Game::CoinsEffect::SimpleEffect {

void UISpriteAnimation::Reflect(Stage::TypeBuilder<UISpriteAnimation>& t) {
  t.Base<Stage::Behaviour>()
      .Field("SpriteFrames", &UISpriteAnimation::SpriteFrames)
      .Field("ControlType", &UISpriteAnimation::ControlType)
      .Property("AnimIndex", &UISpriteAnimation::animIndex, &UISpriteAnimation::setAnimIndex)
      .Field("FPS", &UISpriteAnimation::FPS)
      .Field("RandomStartFrame", &UISpriteAnimation::RandomStartFrame)
      .Field("IsPlaying", &UISpriteAnimation::IsPlaying)
      .Field("Foward", &UISpriteAnimation::Foward)
      .Field("AutoPlay", &UISpriteAnimation::AutoPlay)
      .Field("Loop", &UISpriteAnimation::Loop)
      .ScriptProperty("FrameCount", &UISpriteAnimation::FrameCount)
      .Method("Play", &UISpriteAnimation::Play)
      .Method("PlayReverse", &UISpriteAnimation::PlayReverse)
      .Method("Pause", &UISpriteAnimation::Pause)
      .Method("Resume", &UISpriteAnimation::Resume)
      .Method("Stop", &UISpriteAnimation::Stop)
      .Method("Rewind", &UISpriteAnimation::Rewind);
}

void UISpriteAnimation::Awake() {
  if (auto* image = sceneObject().GetComponent<Stage::Image>()) ImageSource = Stage::Ref<Stage::Image>(*image);
}

void UISpriteAnimation::Start() {
  if (!AutoPlay) {
    // Also clears a value loaded from the template, so playback waits for Play, PlayReverse or
    // Resume.
    IsPlaying = false;
    return;
  }
  IsPlaying = Foward = true;
  if (RandomStartFrame) ShowRandomFrame();
}

void UISpriteAnimation::Update() {
  if (ControlType != AnimLogicType::FPS || !IsPlaying || SpriteFrames.empty()) return;
  mDelta += Stage::Time::deltaTime();
  // At 5 FPS a step needs more than 0.2 seconds gathered. An FPS of 0 makes the limit infinite, so
  // the frame never changes.
  if (!(mDelta > 1 / FPS)) return;
  // Any surplus time is dropped and one Update moves one frame at most: a 0.5 second hitch at 5
  // FPS still advances by one.
  mDelta = 0;
  const std::int32_t last = FrameCount() - 1;
  // With 4 frames, stepping forward from 3 gives 4, which becomes 0 when looping, else 3 and a
  // stop. Backwards from 0 gives -1, which becomes 3 or 0 in the same way.
  std::int32_t next = _curFrame + (Foward ? 1 : -1);
  // Without looping the sequence ends on its end frame, never one past it.
  if (next > last) {
    if (Loop) {
      next = 0;
    } else {
      next = last;
      IsPlaying = false;
    }
  } else if (next < 0) {
    if (Loop) {
      next = last;
    } else {
      next = 0;
      IsPlaying = false;
    }
  }
  ShowFrame(next);
}

void UISpriteAnimation::setAnimIndex(std::int32_t index) {
  AnimIndex = index;
  OnDidApplyAnimationProperties();
}

void UISpriteAnimation::OnDidApplyAnimationProperties() {
  if (ControlType != AnimLogicType::Animation || SpriteFrames.empty()) return;
  // An index outside the list falls back to the first frame: 7 with 4 frames shows frame 0.
  const std::int32_t frame = AnimIndex >= 0 && AnimIndex < FrameCount() ? AnimIndex : 0;
  if (frame != _curFrame) ShowFrame(frame);
}

void UISpriteAnimation::ShowFrame(std::int32_t i) {
  if (i < 0 || i >= FrameCount()) return;
  // Recorded even without an image, so stepping goes on the same way.
  _curFrame = i;
  if (ImageSource) ImageSource->sprite = SpriteFrames[static_cast<std::size_t>(i)];
}

void UISpriteAnimation::ShowRandomFrame() {
  // The check keeps the random call from being given an empty range.
  if (!SpriteFrames.empty()) ShowFrame(Stage::Random::Range(0, FrameCount()));
}

void UISpriteAnimation::Play() {
  IsPlaying = true;
  Foward = true;
  // Without the random start, playback carries on from the current frame, not from frame 0.
  if (RandomStartFrame) ShowRandomFrame();
}

void UISpriteAnimation::PlayReverse() {
  IsPlaying = true;
  Foward = false;
}

void UISpriteAnimation::Pause() { IsPlaying = false; }

// Keeps the direction in `Foward`, so a reversed sequence resumes in reverse.
void UISpriteAnimation::Resume() { IsPlaying = true; }

void UISpriteAnimation::Stop() {
  ShowFrame(0);
  IsPlaying = false;
}

// Leaves `IsPlaying` alone, unlike Stop, so a running sequence continues from frame 0.
void UISpriteAnimation::Rewind() { ShowFrame(0); }

}  // namespace Game::CoinsEffect::SimpleEffect
