// A 64 KiB save with its backup through the save store beside the same two files written by
// hand (write, fsync, rename each), and a read of a save beside one read() of the file. The
// store also flushes the folder, once for both files: without that a crash can undo the
// renames, so the hand-written reference is the lower bound, not the same work.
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

// The process id keeps two running programs from sharing files. The store and the hand-written
// files use separate subfolders, so neither replaces the other's saves.
const std::filesystem::path kFolder =
    std::filesystem::temp_directory_path() / ("korrow-stash-bench-" + std::to_string(::getpid()));
constexpr std::size_t kSaveSize = 64 * 1024;

std::vector<std::uint8_t> SaveBytes() {
  std::vector<std::uint8_t> bytes(kSaveSize);
  // The bytes run 3, 10, 17 and so on, wrapping at 256: index 36 gives 255 and index 37 gives 6.
  // The same contents go into each save.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

// Built on first use and then shared by the benchmarks, so constructing the store is not repeated
// in each iteration.
const Stage::Stash& TheStash() {
  static const Stage::Stash stash(Stage::StashSettings{kFolder / "stash", {}});
  return stash;
}

void BM_Korrow_Stash_SaveWithBackup64K(benchmark::State& state) {
  const auto bytes = SaveBytes();
  for (auto _ : state) TheStash().WriteWithCopy("slot.sav", "slot.sav.bac", bytes);
  // Each iteration writes the data twice, but only one copy is counted. The hand-written reference
  // counts the same way, so their byte rates compare.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSaveSize));
}

// One file by hand: a temporary written and flushed, then renamed over the target.
bool WriteByHand(const std::string& target, const std::vector<std::uint8_t>& bytes) {
  // Placed beside the target because rename replaces a file atomically only within one file
  // system.
  const std::string temporary = target + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // A short write counts as failure, and fsync runs only after a full one.
  const bool written =
      ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  ::close(fd);
  // The rename waits for a successful flush, so a failed write leaves the previous target as it
  // was.
  return written && std::rename(temporary.c_str(), target.c_str()) == 0;
}

void BM_Reference_WriteFsyncRename64K(benchmark::State& state) {
  const auto bytes = SaveBytes();
  // Done before the loop, so making the folder is not timed.
  std::filesystem::create_directories(kFolder / "hand");
  const std::string target = (kFolder / "hand" / "slot.sav").string();
  for (auto _ : state) {
    if (!WriteByHand(target, bytes) || !WriteByHand(target + ".bac", bytes)) {
      state.SkipWithError("the hand-written save failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSaveSize));
}

void BM_Korrow_Stash_Read64K(benchmark::State& state) {
  // Written before timing starts. A file just written is normally still in the page cache, so the
  // loop mostly measures the path through the store and not the disk.
  TheStash().WriteBytes("read.sav", SaveBytes());
  for (auto _ : state) benchmark::DoNotOptimize(TheStash().ReadBytes("read.sav"));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSaveSize));
}

void BM_Reference_OneRead64K(benchmark::State& state) {
  TheStash().WriteBytes("read.sav", SaveBytes());
  // Reads the store's own file directly, so it depends on the save lying under its plain name in
  // the stash folder. A missing or shorter file fails the check below.
  const std::string path = (kFolder / "stash" / "read.sav").string();
  for (auto _ : state) {
    // Allocated inside the loop, so the reference pays for a fresh, zeroed buffer on each read.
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

BENCHMARK(BM_Korrow_Stash_SaveWithBackup64K)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Reference_WriteFsyncRename64K)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Korrow_Stash_Read64K)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Reference_OneRead64K)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  // Must outlive Initialize and the check after it: the library removes the flags it knows from
  // this array in place, and what remains is reported as unrecognized.
  BenchSupport::InterleavedCommandLine commandLine(argc, argv);
  benchmark::Initialize(&commandLine.argc, commandLine.argv());
  if (benchmark::ReportUnrecognizedArguments(commandLine.argc, commandLine.argv())) return 1;
  // Comes after the argument check, so a rejected command line leaves no folder behind.
  std::filesystem::create_directories(kFolder);
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nA 64 KiB save and its read beside the same by hand\n");
  // Both sides write two files per iteration, so the times are compared whole, with a divisor of
  // 1.
  reporter.PrintRatio("64 KiB save+backup vs write+fsync+rename", "BM_Korrow_Stash_SaveWithBackup64K",
                      "BM_Reference_WriteFsyncRename64K", 1, 1.3);
  reporter.PrintRatio("64 KiB read vs one read()", "BM_Korrow_Stash_Read64K", "BM_Reference_OneRead64K", 1, 1.2);
  // Removed only after the runs, since the benchmarks share this folder and the repetitions are
  // interleaved.
  std::filesystem::remove_all(kFolder);
  benchmark::Shutdown();
  return 0;
}
