// Scrambling a buffer in place beside memcpy of the same buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/BenchResults.h"
#include "storage/files/FileUtility.h"

namespace {

// Scrambling works in place, so each pass takes the output of the one before as its input.
void BM_Korrow_EncryptBytes(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)), 0x5a);
  for (auto _ : state) {
    Framework::Utility::FileUtility::EncryptBytes(buffer);
    // Makes the compiler treat the buffer as read, so the writes cannot be dropped as unused.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Reference_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from(static_cast<std::size_t>(state.range(0)), 0x5a);
  // A separate target is needed because memcpy does not allow overlapping ranges.
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The sizes are 2,048, 65,536 and 4,194,304 bytes. Each becomes the end of a benchmark name, so
// the list in main has to match these in both registrations.
BENCHMARK(BM_Korrow_EncryptBytes)->Arg(2048)->Arg(64 << 10)->Arg(4 << 20);
BENCHMARK(BM_Reference_Memcpy)->Arg(2048)->Arg(64 << 10)->Arg(4 << 20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nScrambling a buffer in place beside memcpy of the same buffer\n");
  for (const char* size : {"2048", "65536", "4194304"}) {
    // This counter comes from SetBytesProcessed; dividing by 1e9 below turns it into GB/s.
    const double ours = reporter.Counter(std::string("BM_Korrow_EncryptBytes/") + size, "bytes_per_second");
    const double reference = reporter.Counter(std::string("BM_Reference_Memcpy/") + size, "bytes_per_second");
    BenchSupport::Results::PrintAtLeast((std::string("scramble vs memcpy, ") + size + " bytes").c_str(), ours / 1e9,
                                        reference / 1e9, "GB/s", 0.5);
  }
  benchmark::Shutdown();
  return reporter.Finish();
}
