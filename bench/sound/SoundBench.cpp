// One frame of the sound manager with 32 effect players fading in and out, on the null audio
// back end, beside the same frame with 32 plain sources playing at a fixed volume (what the
// engine's audio frame costs without the manager), and against a 60 fps frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchResults.h"
#include "sound/SoundManager.h"
#include "stage/assets/AudioClip.h"
#include "stage/audio/AudioListener.h"
#include "stage/audio/AudioSource.h"
#include "stage/audio/AudioSystem.h"
#include "stage/core/SceneObject.h"
#include "stage/time/App.h"

namespace {

using Framework::Sound::SoundManager;
using Framework::Sound::SoundPlayer;
using Framework::Sound::SoundType;

// Both benchmarks use this count for their sources and expect exactly as many live voices at the
// end.
constexpr int kPlayers = 32;
constexpr double kFrame = 1.0 / 60;
constexpr double kFrameBudgetNs = 1e9 / 60;

// Ten seconds of silence, 16-bit mono at 8 kHz.
std::shared_ptr<Stage::AudioClip> Clip() {
  // Appends the low n bytes of v, lowest first, as WAV headers need: 8000 is 0x1F40, so four bytes
  // come out as 40 1F 00 00.
  const auto le = [](std::vector<std::uint8_t>& s, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
  };
  // Two bytes a sample, 8,000 samples a second, ten seconds: 160,000 bytes.
  const std::uint32_t rate = 8000, size = 2 * rate * 10;
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
  // The RIFF length counts what follows it: 4 bytes of WAVE, 24 of the format chunk, 8 of the data
  // chunk's header, then the samples. That makes 160,036 here.
  le(b, 36 + size, 4);
  for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<std::uint8_t>(c));
  // In order: chunk length 16, PCM format, one channel, sample rate, bytes per second (16,000),
  // bytes per sample frame (2) and bits per sample.
  le(b, 16, 4), le(b, 1, 2), le(b, 1, 2), le(b, rate, 4), le(b, rate * 2, 4), le(b, 2, 2), le(b, 16, 2);
  for (char c : std::string("data")) b.push_back(static_cast<std::uint8_t>(c));
  le(b, size, 4);
  // Zero is silence in signed 16-bit samples.
  b.resize(b.size() + size, 0);
  std::string error;
  return Stage::AudioClip::FromBytes(std::move(b), Stage::AudioFormat::Wav, "bench", error);
}

// The app is the first member, so it exists before the constructor body registers types and
// creates objects, and it is destroyed last. A clip that fails to decode is reported through
// `error`, which the benchmarks check before using the world.
struct World {
  Stage::App app;
  std::shared_ptr<Stage::AudioClip> clip = Clip();
  std::string error;
  World() {
    Stage::RegisterAudioTypes();
    Framework::Sound::RegisterSoundTypes();
    (void)app.Module<Stage::AudioSystem>();
    Stage::SceneObject& ears = Stage::SceneObject::Create("Listener");
    ears.AddComponent<Stage::AudioListener>();
    if (!clip) error = "the clip did not decode";
  }
  // Zero without a null back end, so a run on another back end fails its voice check.
  [[nodiscard]] std::size_t Voices() {
    const Stage::NullAudioBackend* heard = app.Module<Stage::AudioSystem>().nullBackend();
    return heard ? heard->liveVoices() : 0;
  }
  Stage::AudioSource& Source(Stage::SceneObject& object) {
    auto& source = object.AddComponent<Stage::AudioSource>();
    // Sound starts only with an explicit Play(), after the clip and loop flag are set.
    source.playOnAwake = false;
    return source;
  }
};

// The manager made as a scene makes it: templates set before it wakes.
SoundManager* MakeManager(World& world) {
  Stage::SceneObject& holder = Stage::SceneObject::Create("SoundManager");
  // Kept inactive until all four templates are in the list; activating it earlier would let the
  // manager wake without them.
  holder.SetActive(false);
  Stage::SceneObject& players = Stage::SceneObject::Create("Players", holder.transform());
  auto& manager = holder.AddComponent<SoundManager>();
  for (const char* name : {"Bg", "2D", "3D", "UnScale"}) {
    Stage::SceneObject& object = Stage::SceneObject::Create(name, players.transform());
    auto& player = object.AddComponent<SoundPlayer>();
    player.source = Stage::Ref<Stage::AudioSource>(world.Source(object));
    manager.templates.emplace_back(&player);
  }
  holder.SetActive(true);
  return SoundManager::Instance();
}

void BM_Korrow_SoundFrame_32PlayersFading(benchmark::State& state) {
  World world;
  // The manager is made only when the clip decoded, and the message below tells the two failures
  // apart.
  SoundManager* manager = world.error.empty() ? MakeManager(world) : nullptr;
  if (!BenchSupport::WorkDone(state, manager != nullptr, world.error.empty() ? "no manager" : world.error)) return;
  std::vector<SoundPlayer*> players;
  for (int i = 0; i < kPlayers; ++i) {
    SoundPlayer* p = manager->pools.at(static_cast<std::size_t>(SoundType::SOUND_2D)).GetPlayer();
    p->manage = true;
    p->volumeFadeVal = 0.001f;  // 1,000 frames a fade: restarts are rare
    p->source->clip = world.clip;
    // The clip lasts 600 frames at 60 fps. Without looping, voices would end during a long run and
    // the final count would fall short.
    p->source->loop = true;
    p->source->Play();
    players.push_back(p);
  }
  // Even players fade in and odd ones out, so 16 go each way.
  const auto fade = [](SoundPlayer* p, int i) {
    if (i % 2 == 0)
      p->FadeIn();
    else
      p->FadeOut(nullptr);
  };
  for (int i = 0; i < kPlayers; ++i) fade(players[static_cast<std::size_t>(i)], i);
  // An untimed step lets the fades start before the first volume is taken. Player 0 is an even
  // one, so it is fading in.
  world.app.Step(kFrame);
  float before = players[0]->Volume();
  for (auto _ : state) {
    world.app.Step(kFrame);
    for (int i = 0; i < kPlayers; ++i) {
      SoundPlayer* p = players[static_cast<std::size_t>(i)];
      // With neither routine running, the player's fade has ended and starts again in the same
      // direction. This keeps all 32 busy however many iterations run.
      if (!p->volumeLoudRoutine && !p->volumeLowRoutine) fade(p, i);
    }
  }
  const float after = players[0]->Volume();
  // A manager that left the volumes alone would look fast, so player 0's volume must have changed.
  BenchSupport::WorkDone(state, after != before, "the fades did not move");
  const auto voices = world.Voices();
  BenchSupport::WorkDone(state, voices == kPlayers, std::to_string(voices) + " voices sounding");
}

// Same clip, looping and player count as above, but no manager is created and the volume stays at
// 0.5.
void BM_Reference_Frame_32PlainSources(benchmark::State& state) {
  World world;
  if (!BenchSupport::WorkDone(state, world.error.empty(), world.error)) return;
  for (int i = 0; i < kPlayers; ++i) {
    Stage::SceneObject& object = Stage::SceneObject::Create(std::to_string(i));
    auto& source = world.Source(object);
    source.clip = world.clip;
    source.loop = true;
    source.volume = 0.5f;
    source.Play();
  }
  for (auto _ : state) world.app.Step(kFrame);
  const auto voices = world.Voices();
  BenchSupport::WorkDone(state, voices == kPlayers, std::to_string(voices) + " voices sounding");
}

// Single repetitions are reported here as well as aggregates. Their names carry a repeats suffix,
// so they do not overwrite the median kept under the plain function name.
BENCHMARK(BM_Korrow_SoundFrame_32PlayersFading)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Reference_Frame_32PlainSources)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  const double frame = reporter.Nanoseconds("BM_Korrow_SoundFrame_32PlayersFading");
  const double plain = reporter.Nanoseconds("BM_Reference_Frame_32PlainSources");
  std::printf("\nOne frame with the sound manager and 32 players fading (null audio back end)\n");
  // Figures arrive in nanoseconds. A frame of 5,000 ns prints as 5.00 us, and its share of the
  // 16,666,667 ns budget as 0.03 %.
  BenchSupport::Results::PrintGoal("frame with 32 players fading", frame / 1e3, "us", 10);
  // The ratio to a 60 fps frame, as a share of it.
  BenchSupport::Results::PrintFigure("  share of a 60 fps frame (16.7 ms)", 100 * frame / kFrameBudgetNs, "%");
  BenchSupport::Results::PrintComparison("  beside 32 plain sources, no manager", frame / 1e3, plain / 1e3, "us");
  const int status = reporter.Finish();
  benchmark::Shutdown();
  return status;
}
