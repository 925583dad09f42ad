// A 64 KiB save through the save store beside the same bytes written by hand (write, fsync,
// rename), and a read of it beside one read() of the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchResults.h"
#include "stage/stash/Stash.h"

namespace {

const std::filesystem::path kFolder =
    std::filesystem::temp_directory_path() / ("korrow-stash-bench-" + std::to_string(::getpid()));
constexpr std::size_t kSaveSize = 64 * 1024;

std::vector<std::uint8_t> SaveBytes() {
  std::vector<std::uint8_t> bytes(kSaveSize);
  // The cast keeps the low eight bits: 3, 10, 17 and so on, with index 37 giving 262, stored as 6.
  // As 7 is odd, each 256 bytes hold every byte value once.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

// Built on first use, inside a benchmark and so after main has made kFolder, then shared by the
// benchmarks that need the store.
const Stage::Stash& TheStash() {
  static const Stage::Stash stash(Stage::StashSettings{kFolder / "stash", {}});
  return stash;
}

void BM_Korrow_Stash_Save64K(benchmark::State& state) {
  const auto bytes = SaveBytes();
  for (auto _ : state) TheStash().WriteBytes("slot.sav", bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSaveSize));
}

void BM_Reference_WriteFsyncRename64K(benchmark::State& state) {
  const auto bytes = SaveBytes();
  std::filesystem::create_directories(kFolder / "hand");
  // The temporary file sits beside its target, so the rename stays within one file system and
  // replaces the old save in one step.
  const std::string target = (kFolder / "hand" / "slot.sav").string(), temporary = target + ".tmp";
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The checks run left to right and stop at the first failure; a short write counts as one. The
    // fsync comes before the rename, so the final name never points at data not yet synced.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
      state.SkipWithError("the hand-written save failed");
      break;
    }
    ::close(fd);
    // The rename takes the temporary name away, so the next pass creates a new file instead of
    // truncating this one.
    std::rename(temporary.c_str(), target.c_str());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSaveSize));
}

void BM_Korrow_Stash_Read64K(benchmark::State& state) {
  // Saved once before timing, so the loop measures reads alone.
  TheStash().WriteBytes("read.sav", SaveBytes());
  for (auto _ : state) benchmark::DoNotOptimize(TheStash().ReadBytes("read.sav"));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSaveSize));
}

void BM_Reference_OneRead64K(benchmark::State& state) {
  TheStash().WriteBytes("read.sav", SaveBytes());
  // Opens the store's own file by path, which relies on the store keeping "read.sav" under that
  // name directly in its root folder.
  const std::string path = (kFolder / "stash" / "read.sav").string();
  for (auto _ : state) {
    // Allocated inside the loop, so the figure covers a fresh zeroed buffer as well as open, read
    // and close.
    std::vector<std::uint8_t> bytes(kSaveSize);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("the read failed");
      break;
    }
    ::close(fd);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSaveSize));
}

// Single repetitions are reported too, but under a name ending in "/repeats:5"; the plain name
// that PrintRatio looks up holds the median.
BENCHMARK(BM_Korrow_Stash_Save64K)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Reference_WriteFsyncRename64K)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Korrow_Stash_Read64K)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Reference_OneRead64K)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  // Must outlive Initialize and the argument check, which work on the pointer array it owns.
  BenchSupport::InterleavedCommandLine commandLine(argc, argv);
  benchmark::Initialize(&commandLine.argc, commandLine.argv());
  if (benchmark::ReportUnrecognizedArguments(commandLine.argc, commandLine.argv())) return 1;
  std::filesystem::create_directories(kFolder);
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nA 64 KiB save and its read beside the same by hand\n");
  // The goal is an upper bound on project over reference: 480 us against 400 us is 1.20x, within
  // 1.3.
  reporter.PrintRatio("64 KiB save vs write+fsync+rename", "BM_Korrow_Stash_Save64K",
                      "BM_Reference_WriteFsyncRename64K", 1, 1.3);
  reporter.PrintRatio("64 KiB read vs one read()", "BM_Korrow_Stash_Read64K", "BM_Reference_OneRead64K", 1, 1.2);
  std::filesystem::remove_all(kFolder);
  benchmark::Shutdown();
  return 0;
}
