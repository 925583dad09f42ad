// Scrambling a buffer in place beside memcpy of the same buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "storage/files/FileUtility.h"

namespace {

std::map<std::string, double> bytesPerSecond;

void BM_Korrow_EncryptBytes(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)), 0x5a);
  for (auto _ : state) {
    Framework::Utility::FileUtility::EncryptBytes(buffer);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Reference_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from(static_cast<std::size_t>(state.range(0)), 0x5a);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Korrow_EncryptBytes)->Arg(2048)->Arg(64 << 10)->Arg(4 << 20);
BENCHMARK(BM_Reference_Memcpy)->Arg(2048)->Arg(64 << 10)->Arg(4 << 20);

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      const auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) bytesPerSecond[run.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nScrambling throughput beside memcpy; goal: at least 0.5\n");
  for (const char* size : {"2048", "65536", "4194304"}) {
    const double ours = bytesPerSecond[std::string("BM_Korrow_EncryptBytes/") + size];
    const double reference = bytesPerSecond[std::string("BM_Reference_Memcpy/") + size];
    std::printf("  %8s bytes: scramble %.2f GB/s, memcpy %.2f GB/s, ratio %.2f\n", size, ours / 1e9, reference / 1e9,
                reference > 0 ? ours / reference : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
