// Start-up: the player started headless on the demo content, from process start to the first
// frame of the start-up scene (then it exits), beside a program linked against the same
// libraries that only starts and exits (goal: at most 3x); and to the splash scene's first
// frame, reported beside them. The player runs on the fixed clock without sound, so the
// figures hold the engine's own work, not waits for frame times or a sound device.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchResults.h"
#include "stage/files/ReadFile.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Content {
  Testing::TempDir dir;
  fs::path content = dir / "content";
  fs::path data = dir / "data";
  std::string error;
  int splashFrames = -1;  // --frames that reach the splash scene's first frame

  Content() {
    const fs::path log = dir / "build.log";
    if (Testing::RunProcess({CONTENT_TOOL, "build", SOURCE_CONTENT, content.string()}, log) != 0 ||
        Testing::RunProcess({CONTENT_TOOL, "scripts", std::string(SOURCE_CONTENT) + "/scripts", content.string()},
                            log) != 0) {
      error = "the demo content did not build (" + log.string() + ")";
      return;
    }
    // The fewest frames after the first that end on the splash scene: the first probe past
    // it is doubled from, then halved back.
    int reached = -1, below = -1;
    for (int frames = 1; frames <= 4096; frames *= 2)
      if (EndsOnSplash(frames)) {
        reached = frames;
        break;
      } else {
        below = frames;
      }
    if (reached < 0) {
      error = "the player never reached the splash scene";
      return;
    }
    while (reached - below > 1) {
      const int middle = (reached + below) / 2;
      (EndsOnSplash(middle) ? reached : below) = middle;
    }
    splashFrames = reached;
  }

  [[nodiscard]] std::vector<std::string> Player(int frames) const {
    return {PLAYER,          "--headless",     "--no-sound", "--fixed-clock", "--frames", std::to_string(frames),
            "--content-dir", content.string(), "--data-dir", data.string()};
  }

  bool EndsOnSplash(int frames) const {
    const fs::path log = dir / "probe.log";
    std::error_code ignored;
    fs::remove(log, ignored);
    if (Testing::RunProcess(Player(frames), log) != 0) return false;
    std::string readError;
    const auto text = Stage::Files::ReadWholeText(log, readError);
    return text && text->find("active scene \"Splash\"") != std::string::npos;
  }
};

Content& Shared() {
  static Content* shared = new Content();
  return *shared;
}

void Run(benchmark::State& state, const std::vector<std::string>& command) {
  const Content& content = Shared();
  if (!BenchSupport::WorkDone(state, content.error.empty(), content.error)) return;
  for (auto _ : state)
    if (!BenchSupport::WorkDone(state, Testing::RunProcess(command, "/dev/null") == 0, command[0] + " failed")) break;
}

void BM_Startup_FirstFrame(benchmark::State& state) { Run(state, Shared().Player(0)); }
void BM_Startup_SplashFrame(benchmark::State& state) {
  if (!BenchSupport::WorkDone(state, Shared().splashFrames > 0, Shared().error)) return;
  Run(state, Shared().Player(Shared().splashFrames));
}
void BM_Reference_EmptyProgram(benchmark::State& state) { Run(state, {EMPTY_PLAYER}); }

BENCHMARK(BM_Startup_FirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Startup_SplashFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_EmptyProgram)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  const auto milliseconds = [&](const char* name) { return reporter.Nanoseconds(name) / 1e6; };
  std::printf("\nPlayer start-up, headless, medians of interleaved repetitions\n");
  BenchSupport::Results::PrintRatio("start-up scene's first frame vs empty program",
                                    milliseconds("BM_Startup_FirstFrame"), milliseconds("BM_Reference_EmptyProgram"),
                                    "ms", 3);
  if (Shared().splashFrames > 0)
    std::printf("%-46s %8.2f ms (%d frames after the first)\n", "splash scene's first frame",
                milliseconds("BM_Startup_SplashFrame"), Shared().splashFrames);
  benchmark::Shutdown();
  return reporter.Finish();
}
