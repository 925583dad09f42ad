/*
 * Plays voices on SDL_mixer channels. Start decodes the clip through ChunkFor or finds it in
 * chunks_, takes a channel from FreeChannel, and records the voice under its id, by which Set and
 * Stop find it. busy_ has one flag per allocated channel and must stay the same size as the
 * mixer's channel count. Chunks belong to chunks_, while a voice owns at most a small tail view
 * into one.
 */
#include "stage/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "stage/log/Log.h"

namespace Stage {

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(std::string& error) {
  // Owned from the first line, so an early return runs the destructor, which uses audioUp_ and
  // mixerUp_ to undo only the steps that succeeded.
  std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound device: ") + SDL_GetError();
    return nullptr;
  }
  backend->audioUp_ = true;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
    error = std::string("the sound device did not open: ") + Mix_GetError();
    return nullptr;
  }
  backend->mixerUp_ = true;
  Mix_QuerySpec(&backend->frequency_, &backend->format_, &backend->channels_);
  if (const char* driver = SDL_GetCurrentAudioDriver()) backend->driver_ = driver;
  Mix_AllocateChannels(16);
  backend->busy_.assign(16, false);
  return backend;
}

SdlMixerBackend::~SdlMixerBackend() {
  if (mixerUp_) {
    // Channels are halted first, since a playing tail lives in voices_ and points into samples
    // that the loop below frees.
    Mix_HaltChannel(-1);
    voices_.clear();
    for (auto& [key, decoded] : chunks_) Mix_FreeChunk(decoded.chunk);
    Mix_CloseAudio();
  }
  Mix_Quit();
  if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerBackend::BeginFrame(std::int64_t, double) {
  // Clips whose assets are gone, and that no channel plays, are freed.
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    bool used = false;
    for (const auto& [id, voice] : voices_) used = used || Mix_GetChunk(voice.channel) == it->second.chunk;
    if (it->second.clip.expired() && !used) {
      Mix_FreeChunk(it->second.chunk);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

Mix_Chunk* SdlMixerBackend::ChunkFor(const std::shared_ptr<AudioClip>& clip) {
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) {
    // The key is a bare address, which a new clip can reuse once the old one is gone. Comparing
    // the locked weak pointer tells them apart, and a stale entry is replaced.
    if (it->second.clip.lock() == clip) return it->second.chunk;
    Mix_FreeChunk(it->second.chunk);
    chunks_.erase(it);
  }
  const auto bytes = clip->bytes();
  SDL_RWops* io = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 has the loader close io itself. Decoding makes its own samples, so bytes is needed only
  // during this call.
  Mix_Chunk* chunk = io ? Mix_LoadWAV_RW(io, 1) : nullptr;
  if (!chunk) {
    Log::Error("[Audio] cannot decode the clip " + clip->name() + ": " + Mix_GetError());
    return nullptr;
  }
  chunks_.emplace(clip.get(), Decoded{clip, chunk});
  return chunk;
}

// Returns the lowest channel not marked busy; a channel stays marked until Stop, even if its sound
// has run out. When all 16 are taken, the count doubles to 32 and channel 16 is returned.
int SdlMixerBackend::FreeChannel() {
  for (std::size_t i = 0; i < busy_.size(); ++i)
    if (!busy_[i]) return static_cast<int>(i);
  const int more = static_cast<int>(busy_.size()) * 2;
  Mix_AllocateChannels(more);
  const int first = static_cast<int>(busy_.size());
  busy_.resize(static_cast<std::size_t>(more), false);
  return first;
}

bool SdlMixerBackend::Start(VoiceId id, const std::shared_ptr<AudioClip>& clip, bool loop, double position,
                            const VoiceParams& params) {
  if (!clip) return false;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return false;
  Voice voice;
  Mix_Chunk* play = chunk;
  if (position > 0) {
    // The later samples of the decoded clip, whole frames only.
    const int frameBytes = channels_ * static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8);
    // At 48000 Hz in 16-bit stereo a frame is 4 bytes, so 0.5 s skips 24000 * 4 = 96000 bytes.
    // Rounding to frames before multiplying keeps left and right samples from swapping.
    const auto skip = static_cast<Uint32>(std::llround(position * frequency_)) * static_cast<Uint32>(frameBytes);
    // At or past the end nothing is left to play, and the false return makes an AudioSource stop
    // playing.
    if (skip >= chunk->alen) return false;
    // The samples still belong to chunk; only this small struct is the voice's own. Being on the
    // heap, it keeps its address when voice is moved into the map, and the mixer goes on using
    // that address.
    voice.tail = std::make_unique<Mix_Chunk>(Mix_Chunk{0, chunk->abuf + skip, chunk->alen - skip, chunk->volume});
    play = voice.tail.get();
  }
  const int channel = FreeChannel();
  if (Mix_PlayChannel(channel, play, loop ? -1 : 0) < 0) {
    Log::Error("[Audio] cannot play " + clip->name() + ": " + Mix_GetError());
    return false;
  }
  busy_[static_cast<std::size_t>(channel)] = true;
  voice.channel = channel;
  voices_[id] = std::move(voice);
  // Set looks the id up in voices_, so the voice must be stored first.
  Set(id, params);
  return true;
}

void SdlMixerBackend::Set(VoiceId id, const VoiceParams& params) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  const int channel = it->second.channel;
  Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(params.gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  // Equal at the centre, one side fading out as the sound moves to the other.
  const float pan = std::clamp(params.pan, -1.0f, 1.0f);
  // Pan 0.5 gives left 128 and right 255; pan 0 gives 255 on both sides.
  const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - pan)));
  const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + pan)));
  Mix_SetPanning(channel, left, right);
  const bool hold = params.paused || params.pitch == 0;
  if (hold && !Mix_Paused(channel)) Mix_Pause(channel);
  if (!hold && Mix_Paused(channel)) Mix_Resume(channel);
}

void SdlMixerBackend::Stop(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  // Halted before the erase, which may free the tail chunk the channel is playing.
  Mix_HaltChannel(it->second.channel);
  busy_[static_cast<std::size_t>(it->second.channel)] = false;
  voices_.erase(it);
}

int SdlMixerBackend::playingChannels() const { return mixerUp_ ? Mix_Playing(-1) : 0; }

}  // namespace Stage
