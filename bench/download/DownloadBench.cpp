// A download batch of 200 files (500 MB) from nginx on loopback, verified by length and CRC-32,
// beside Debian's curl command-line tool fetching the same files 3 at a time; and the CRC-32
// throughput beside zlib and libdeflate.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/download/CRC32.h"
#include "assets/download/Downloader.h"
#include "assets/download/Utility.h"
#include "bench/support/BenchResults.h"
#include "stage/log/Log.h"
#include "stage/net/Network.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"
#include "stage/time/App.h"
#include "tests/support/Nginx.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 200;
constexpr std::size_t kFileBytes = 2621440;  // 200 × 2.5 MiB = 500 MiB
constexpr std::size_t kTotalBytes = kFiles * kFileBytes;

// Filled by main before the benchmarks run, as these take nothing but their state. The folder is
// declared before the server, so on an early return from main the server is destroyed first, while
// the files it serves still exist.
std::unique_ptr<Testing::TempDir> folder;
std::unique_ptr<Testing::NginxServer> server;
std::vector<std::string> crcs;
double placingSeconds = 0;  // of the last verified batch

// Names the file in the served folder, in the URL and at the destination, so the three stay in
// step.
std::string FileName(int i) { return "f" + std::to_string(i) + ".bin"; }

// Files that differ from each other, made fast: one random block, each file stamped with its number.
void MakeFiles(const fs::path& www) {
  fs::create_directories(www);
  std::vector<std::uint8_t> block(kFileBytes);
  std::uint64_t x = 88172645463325252ull;
  // A xorshift generator fills the block eight bytes at a time. Its state must not start at zero,
  // or it would stay zero; the block length is a multiple of 8, so no tail is left over.
  for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(&block[i], &x, 8);
  }
  for (int i = 0; i < kFiles; ++i) {
    // The number overwrites the first four bytes, and the checksum is taken after that, so crcs[i]
    // belongs to file i as it is written.
    std::memcpy(block.data(), &i, sizeof i);
    crcs.push_back(hoard::Utility::GetCRC32Hash(std::span<const std::uint8_t>(block)));
    std::ofstream(www / FileName(i), std::ios::binary)
        .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  }
}

void BM_Korrow_VerifiedBatch_200Files(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Every iteration gets a new, empty root, so no file from an earlier batch is there to be
    // found.
    Testing::TempDir root;
    const auto paths = Stage::Paths::UnderRoot(root.path());
    Stage::Paths::SetCurrent(paths);
    paths.CreateWritableFolders();
    // The shared prefs are closed before the app is made and again after it is gone, so they do
    // not carry over from one root to the next.
    Stage::Prefs::CloseShared();
    {
      Stage::App app;
      auto& network = app.Module<Stage::Network>();
      hoard::Downloader batch;
      for (int i = 0; i < kFiles; ++i)
        batch.AddDownload(server->Url("/" + FileName(i)), (paths.dataDir / FileName(i)).string(),
                          crcs[static_cast<std::size_t>(i)], static_cast<std::int64_t>(kFileBytes));
      state.ResumeTiming();
      // The clock covers only the transfer and its checks: from Start until the batch reports that
      // it is done.
      batch.Start();
      while (!batch.isDone) {
        // Each turn waits for the network for up to 5 ms instead of spinning, then runs a frame
        // with no time passing, and then lets the batch take up what has arrived.
        network.WaitForActivity(std::chrono::milliseconds(5));
        app.Step(0);
        batch.Update();
      }
      state.PauseTiming();
      if (batch.index() != kFiles || batch.HasDownloadError) state.SkipWithError("batch failed");
      // Placing the files is timed apart from the benchmark's own clock. Each iteration overwrites
      // the figure, so main prints the last one.
      const auto placing = std::chrono::steady_clock::now();
      batch.MarkFinish();
      placingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - placing).count();
      if (!fs::exists(paths.dataDir / FileName(kFiles - 1))) state.SkipWithError("files not placed");
    }
    Stage::Prefs::CloseShared();
    // The loop body begins by pausing the clock, so it has to be running again by the end.
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kTotalBytes));
}

void BM_Reference_CurlTool_3Parallel(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Testing::TempDir out;
    const fs::path config = out / "curl.cfg";
    {
      // The inner block closes the stream, so the whole list is on disk before curl reads it.
      std::ofstream cfg(config);
      for (int i = 0; i < kFiles; ++i)
        cfg << "url = \"" << server->Url("/" + FileName(i)) << "\"\noutput = \"" << (out / FileName(i)).string()
            << "\"\n";
    }
    const std::string command =
        "curl --silent --no-progress-meter --fail --parallel --parallel-max 3 --config " + config.string();
    state.ResumeTiming();
    // The time includes starting the shell and curl itself. With --fail an HTTP error counts as a
    // failed transfer instead of leaving the error page as the file.
    const int status = std::system(command.c_str());
    state.PauseTiming();
    if (status != 0) state.SkipWithError("curl failed");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kTotalBytes));
}

constexpr std::size_t kCrcBytes = 64u << 20;
std::vector<std::uint8_t>& CrcInput() {
  static std::vector<std::uint8_t> data = [] {
    std::vector<std::uint8_t> d(kCrcBytes);
    // A cheap fixed pattern in place of random data: byte 0 is 0, and byte 1 is 2654435761 >> 13 =
    // 324027, of which the low eight bits are 187.
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    return d;
  }();
  return data;
}

void BM_Korrow_CRC32(benchmark::State& state) {
  // Fetched before the loop, so building the 64 MiB on the first call is not measured, and all
  // three checksums read the same bytes.
  const auto& data = CrcInput();
  for (auto _ : state) benchmark::DoNotOptimize(hoard::CRC32::Compute(data));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kCrcBytes));
}
void BM_Reference_ZlibCrc32(benchmark::State& state) {
  const auto& data = CrcInput();
  // crc32_z takes the length as a size_t; the leading 0 is the starting value of a new checksum.
  for (auto _ : state) benchmark::DoNotOptimize(crc32_z(0, data.data(), data.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kCrcBytes));
}
void BM_Reference_LibdeflateCrc32(benchmark::State& state) {
  const auto& data = CrcInput();
  for (auto _ : state) benchmark::DoNotOptimize(libdeflate_crc32(0, data.data(), data.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kCrcBytes));
}

// Real time is what counts for both batches: this one spends part of its time waiting for the
// network, and curl works in a child process whose CPU time is not charged to this one.
BENCHMARK(BM_Korrow_VerifiedBatch_200Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Reference_CurlTool_3Parallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Korrow_CRC32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_ZlibCrc32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_LibdeflateCrc32)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Stage::Log::SetEchoToStandardError(false);
  folder = std::make_unique<Testing::TempDir>();
  MakeFiles(*folder / "www");
  server = std::make_unique<Testing::NginxServer>(*folder / "www");
  if (!server->ok()) {
    std::fprintf(stderr, "%s\n", server->error().c_str());
    return 1;
  }
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Real time per iteration turned into bytes per second, in megabytes or gigabytes.
  const auto rate = [&](const std::string& name, std::size_t bytes, double unit) {
    // For example 524,288,000 bytes in one second (1e9 ns), with a unit of 1e6, give about 524.3
    // MB/s. Without a positive time the rate is 0, which avoids dividing by zero.
    const double ns = reporter.Nanoseconds(name);
    return ns > 0 ? static_cast<double>(bytes) / ns * 1e9 / unit : 0.0;
  };
  std::printf("\n200 files, 500 MB from nginx on loopback, 3 transfers at a time\n");
  // The library adds the fixed iteration count and the real-time mark to the benchmark's name, so
  // these strings must change along with the registrations above.
  BenchSupport::Results::PrintAtLeast(
      "verified batch vs curl tool", rate("BM_Korrow_VerifiedBatch_200Files/iterations:3/real_time", kTotalBytes, 1e6),
      rate("BM_Reference_CurlTool_3Parallel/iterations:3/real_time", kTotalBytes, 1e6), "MB/s", 0.8);
  BenchSupport::Results::PrintFigure("placing the verified files afterwards", placingSeconds * 1e3, "ms");
  const double crc = rate("BM_Korrow_CRC32", kCrcBytes, 1e9);
  const double zlib = rate("BM_Reference_ZlibCrc32", kCrcBytes, 1e9);
  const double deflate = rate("BM_Reference_LibdeflateCrc32", kCrcBytes, 1e9);
  std::printf("CRC-32 beside zlib and libdeflate\n");
  BenchSupport::Results::PrintFigure("CRC-32 of zlib", zlib, "GB/s");
  BenchSupport::Results::PrintFigure("CRC-32 of libdeflate", deflate, "GB/s");
  // Measured against whichever library was quicker in this run.
  BenchSupport::Results::PrintAtLeast("CRC-32 vs the faster of the two", crc, std::max(zlib, deflate), "GB/s", 0.9);
  // The server goes first, because it serves files out of the folder that is removed next.
  server.reset();
  folder.reset();
  benchmark::Shutdown();
  return reporter.Finish();
}
