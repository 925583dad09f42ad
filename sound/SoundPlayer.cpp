#include "sound/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "assets/names/R.h"
#include "assets/service/Assets.h"
#include "sound/SoundManager.h"
#include "stage/assets/AssetType.h"
#include "stage/assets/AudioClip.h"

namespace Framework::Sound {
namespace {

std::shared_ptr<Stage::AudioClip> ClipOf(const hoard::AssetRequest& request) {
  if (request.hasError()) return nullptr;
  return std::dynamic_pointer_cast<Stage::AudioClip>(request.asset);
}

// One step of a fade towards `end`. A step that would end within a hair of it lands on it:
// sums of steps drift, and a fade of 1 by 0.01 takes 100 frames, not 101.
float Step(float volume, float step, float end) {
  const float next = volume + step;
  const float slack = std::abs(step) * 1e-3f;
  return step < 0 ? (next <= end + slack ? end : next) : (next >= end - slack ? end : next);
}

}  // namespace

void SoundPlayer::Reflect(Stage::TypeBuilder<SoundPlayer>& t) {
  t.Base<Stage::Behaviour>()
      .Field("source", &SoundPlayer::source)
      .Field("volumeFadeVal", &SoundPlayer::volumeFadeVal)
      .Field("maxVolume", &SoundPlayer::maxVolume)
      .Field("minVolume", &SoundPlayer::minVolume)
      .Field("clipLength", &SoundPlayer::clipLength)
      .ScriptProperty("Volume", &SoundPlayer::Volume, &SoundPlayer::setVolume)
      .ScriptProperty("index", &SoundPlayer::index)
      .ScriptProperty("isPlaying", [](const SoundPlayer& p) { return p.isPlaying; })
      .ScriptProperty(
          "manage", [](const SoundPlayer& p) { return p.manage; }, [](SoundPlayer& p, bool m) { p.manage = m; })
      .ScriptProperty("Trans", [](const SoundPlayer& p) { return &p.transform(); })
      .Method("Mute", &SoundPlayer::Mute)
      .Method("Pause", &SoundPlayer::Pause)
      .Method("Recycle", &SoundPlayer::Recycle)
      .Method("Release", &SoundPlayer::Release)
      .Method("Stop", &SoundPlayer::Stop)
      .Method("Play", [](SoundPlayer& p, std::string path, bool loop) { p.Play(path, loop); })
      .Method("PlayBg", [](SoundPlayer& p, std::string path, bool loop) { p.PlayBg(path, loop); })
      .Method("FadeIn", &SoundPlayer::FadeIn)
      .Method("StopLoudRoutine", &SoundPlayer::StopLoudRoutine)
      .Method("IsLoadClip", &SoundPlayer::IsLoadClip);
}

float SoundPlayer::Volume() const { return source ? source->volume : 0.0f; }

void SoundPlayer::setVolume(float volume) {
  if (source) source->volume = volume;
  maxVolume = volume;
}

void SoundPlayer::Mute(bool mute) {
  if (source) source->mute = mute;
}

void SoundPlayer::Pause(bool pause) {
  if (source) source->pitch = pause ? 0.0f : 1.0f;
}

bool SoundPlayer::Recycle() const { return !(source && source->isPlaying()) && !manage && !isLoadClip; }

void SoundPlayer::Release() {
  isPlaying = false;
  manage = false;
  if (source && source->isPlaying()) source->Stop();
}

void SoundPlayer::Stop() {
  Release();
  if (needUnload) {
    needUnload = false;
    ReleaseRequest(asset);
  }
}

void SoundPlayer::ReleaseRequest(hoard::AssetRequestPtr& request) {
  // Cleared with the release, so no later path gives the same count back a second time.
  if (request) hoard::Assets::UnloadAsset(std::exchange(request, nullptr));
}

void SoundPlayer::OnDestroy() {
  if (needUnload || musicRequest_) ReleaseRequest(asset);
  needUnload = false;
  musicRequest_ = false;
  ReleaseRequest(oldClip);
}

void SoundPlayer::Play(const std::string& path, bool loop) {
  if (needUnload || musicRequest_) {
    needUnload = false;
    ReleaseRequest(asset);
  }
  musicRequest_ = false;
  isPlaying = true;
  SoundManager* manager = SoundManager::Instance();
  if (auto clip = manager ? manager->GetClip(path) : nullptr) {
    ++load_;  // a load still running for this player no longer plays
    isLoadClip = false;
    if (!source) return;
    source->clip = std::move(clip);
    source->loop = loop;
    source->Play();
    return;
  }
  LoadClip(path, loop);
}

void SoundPlayer::LoadClip(const std::string& path, bool loop) {
  isLoadClip = true;
  const std::uint64_t load = ++load_;
  auto request = hoard::Assets::LoadAsset(hoard::R::GetSound(path), Stage::AssetType::Of<Stage::AudioClip>());
  asset = request;
  request->AddCompleted([self = Stage::Ref<SoundPlayer>(this), path, load, loop](hoard::AssetRequest& done) {
    if (self) {
      self->ClipLoaded(path, done, load, loop);
    } else if (!done.hasError()) {
      // The player is gone: its count goes back.
      hoard::Assets::UnloadAsset(done.shared_from_this());
    }
  });
}

void SoundPlayer::ClipLoaded(const std::string& path, hoard::AssetRequest& request, std::uint64_t load, bool loop) {
  hoard::AssetRequestPtr held = request.shared_from_this();
  const bool latest = load == load_;
  auto clip = ClipOf(request);
  bool cached = false;
  if (clip && clip->length() < clipLength) {
    // A clip that failed to load is neither measured nor cached.
    if (SoundManager* manager = SoundManager::Instance()) cached = manager->AddClip(path, held);
  }
  if (!latest) {
    // A later play of this player took over; this load is given back unless it is cached
    // (a failed one the service gives back itself).
    // A newer load of the same path waits on this very request: it keeps it.
    if (asset == held && !isLoadClip) asset = nullptr;
    if (clip && !cached) hoard::Assets::UnloadAsset(held);
    return;
  }
  if (!clip) {
    // Nothing to play or keep: the service gives a failed load's count back itself, so the
    // player lets go of the request without a release of its own.
    if (asset == held) asset = nullptr;
    needUnload = false;
  } else {
    // Long clips, and a short one cached meanwhile by another player, are given back on Stop.
    needUnload = !cached;
    if (isPlaying && source) {
      source->clip = clip;
      source->loop = loop;
      source->Play();
    }
  }
  isLoadClip = false;
}

void SoundPlayer::PlayBg(const std::string& path, bool loop) {
  isPlaying = true;
  ++load_;  // an effect load still running for this player no longer plays
  isLoadClip = false;
  const std::uint64_t change = ++change_;
  fadeDone_ = false;
  clipLoaded_ = false;
  ReleaseRequest(oldClip);
  // The old track's request goes after the change; a cached effect clip is not ours to give back.
  if (needUnload || musicRequest_)
    oldClip = std::exchange(asset, nullptr);
  else
    asset = nullptr;
  needUnload = false;
  StopLoudRoutine();
  FadeOut([self = Stage::Ref<SoundPlayer>(this), change, loop] {
    if (self) self->MusicEvent(change, false, loop);
  });
  auto request = hoard::Assets::LoadAssetAsync(hoard::R::GetSound(path), Stage::AssetType::Of<Stage::AudioClip>());
  asset = request;
  musicRequest_ = true;
  request->AddCompleted([self = Stage::Ref<SoundPlayer>(this), change, loop](hoard::AssetRequest& done) {
    if (!self) return;
    if (done.hasError()) self->ForgetFailed(done);
    self->MusicEvent(change, true, loop);
  });
}

void SoundPlayer::ForgetFailed(const hoard::AssetRequest& failed) {
  // The service gives a failed load's count back itself: the player only lets go of it.
  if (asset.get() == &failed) {
    asset = nullptr;
    musicRequest_ = false;
  }
  if (oldClip.get() == &failed) oldClip = nullptr;
}

void SoundPlayer::MusicEvent(std::uint64_t change, bool loaded, bool loop) {
  // An event of a change that a later one replaced: the later one decides what plays.
  if (change != change_) return;
  (loaded ? clipLoaded_ : fadeDone_) = true;
  if (!fadeDone_ || !clipLoaded_) return;
  fadeDone_ = false;
  clipLoaded_ = false;
  // The music was stopped during the change: it stays stopped.
  if (!isPlaying) return;
  StartTrack(loop);
}

void SoundPlayer::StartTrack(bool loop) {
  auto clip = asset ? ClipOf(*asset) : nullptr;
  if (clip && source) {
    source->clip = std::move(clip);
    source->loop = loop;
    source->Play();
    FadeIn();
  }
  ReleaseRequest(oldClip);
}

void SoundPlayer::FadeOut(std::function<void()> action) {
  if (volumeLowRoutine) StopRoutine(volumeLowRoutine);
  volumeLowRoutine = StartRoutine(VolumeLowRoutine(std::move(action)));
}

void SoundPlayer::FadeIn() {
  StopLoudRoutine();
  volumeLoudRoutine = StartRoutine(VolumeLoudRoutine());
}

void SoundPlayer::StopLoudRoutine() {
  if (volumeLoudRoutine) StopRoutine(volumeLoudRoutine);
  volumeLoudRoutine = {};
}

Stage::Routine SoundPlayer::VolumeLowRoutine(std::function<void()> action) {
  if (source) source->volume = maxVolume;
  while (true) {
    co_await Stage::EndOfFrame{};
    if (!source || source->volume <= minVolume) break;
    source->volume = Step(source->volume, -volumeFadeVal, minVolume);
  }
  volumeLowRoutine = {};
  if (action) action();
}

Stage::Routine SoundPlayer::VolumeLoudRoutine() {
  if (source) source->volume = minVolume;
  while (true) {
    co_await Stage::EndOfFrame{};
    if (!source || source->volume >= maxVolume) break;
    source->volume = Step(source->volume, volumeFadeVal, maxVolume);
  }
  volumeLoudRoutine = {};
}

}  // namespace Framework::Sound
