// Download throughput of a web request from nginx on loopback, the frames advancing the
// transfer, beside libcurl's blocking easy interface fetching the same file.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/BenchResults.h"
#include "stage/log/Log.h"
#include "stage/net/DownloadHandlerScript.h"
#include "stage/net/Network.h"
#include "stage/net/WebRequest.h"
#include "tests/support/Nginx.h"

namespace {

// Fetches one 64 MB file from a local nginx in two ways and compares the speeds. main writes the
// file, starts the server on its folder and only then runs the benchmarks, which reach the server
// through a global. Both benchmarks count the bytes they receive without keeping them and treat a
// wrong total as a failure. The size here, 67,108,864 bytes, is used for writing the file, for
// checking the downloads and for working out the rates.
constexpr std::size_t kFileBytes = 64u << 20;
std::unique_ptr<Testing::TempDir> folder;
std::unique_ptr<Testing::NginxServer> server;

// libcurl expects the number of bytes handled as the return value; a different number makes it
// abort the transfer with a write error.
std::size_t Discard(char*, std::size_t size, std::size_t count, void* total) {
  *static_cast<std::size_t*>(total) += size * count;
  return size * count;
}

void BM_Korrow_WebRequest_64MB(benchmark::State& state) {
  Stage::App app;
  auto& network = app.Module<Stage::Network>();
  for (auto _ : state) {
    std::size_t received = 0;
    Stage::WebRequest request(server->Url("/big.bin"), "GET",
                              std::make_unique<Stage::DownloadHandlerScript>([&](std::span<const std::uint8_t> d) {
                                received += d.size();
                                return true;
                              }));
    request.Send();
    while (!request.isDone()) {
      // Waits up to 5 ms for network activity instead of spinning through empty frames; the Step
      // that follows moves the transfer on without advancing game time.
      network.WaitForActivity(std::chrono::milliseconds(5));
      app.Step(0);
    }
    if (received != kFileBytes || !request.error().empty()) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileBytes));
}

void BM_Reference_CurlEasy_64MB(benchmark::State& state) {
  // One handle serves all iterations, which lets libcurl reuse its connection to the server.
  CURL* easy = curl_easy_init();
  const std::string url = server->Url("/big.bin");
  for (auto _ : state) {
    std::size_t received = 0;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    if (curl_easy_perform(easy) != CURLE_OK || received != kFileBytes) state.SkipWithError("download failed");
  }
  curl_easy_cleanup(easy);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileBytes));
}

// Real time is used because much of a download is waiting, which CPU time leaves out. It also adds
// "/real_time" to the name, and main looks the results up with that suffix.
BENCHMARK(BM_Korrow_WebRequest_64MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reference_CurlEasy_64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Stage::Log::SetEchoToStandardError(false);
  folder = std::make_unique<Testing::TempDir>();
  std::filesystem::create_directories(*folder / "www");
  {
    std::ofstream out(*folder / "www" / "big.bin", std::ios::binary);
    const std::string block(1 << 20, 'k');
    // Writes 64 blocks of 1 MB. The file size must stay a multiple of the block size, or the file
    // would come out short and both benchmarks would fail their check. The stream closes with this
    // scope, so the data is written out before the server starts.
    for (std::size_t i = 0; i < kFileBytes / block.size(); ++i) out << block;
  }
  server = std::make_unique<Testing::NginxServer>(*folder / "www");
  if (!server->ok()) {
    std::fprintf(stderr, "%s\n", server->error().c_str());
    return 1;
  }
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Real time per download turned into megabytes per second.
  const auto megabytesPerSecond = [&](const std::string& name) {
    const double ns = reporter.Nanoseconds(name);
    // Bytes per nanosecond times 1,000 are megabytes per second: 67,108,864 bytes in 33,554,432 ns
    // are 2 bytes per ns, or 2,000 MB/s. A time of 0 gives 0 instead of a division by zero.
    return ns > 0 ? static_cast<double>(kFileBytes) / ns * 1e3 : 0.0;
  };
  std::printf("\nDownload from nginx on loopback, frames advancing the transfer\n");
  BenchSupport::Results::PrintComparison("web request vs blocking libcurl",
                                         megabytesPerSecond("BM_Korrow_WebRequest_64MB/real_time"),
                                         megabytesPerSecond("BM_Reference_CurlEasy_64MB/real_time"), "MB/s");
  // The server stops before the folder it serves from is released.
  server.reset();
  folder.reset();
  benchmark::Shutdown();
  return reporter.Finish();
}
