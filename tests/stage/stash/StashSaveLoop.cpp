// Test helper: writes a raw save and a key-value save generation after generation into the
// folder given, announcing each finished generation on standard output, until it is killed.
// Usage: stash_save_loop FOLDER FIRST-GENERATION [PREFIX]   (PREFIX goes before both names)
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "stage/stash/Stash.h"
#include "tests/stage/stash/SaveGenerations.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s FOLDER FIRST-GENERATION [PREFIX]\n", argv[0]);
    return 2;
  }
  // A test that dies must not leave a writer behind.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const Stage::Stash stash(Stage::StashSettings{argv[1], {}});
  const std::int64_t first = std::stoll(argv[2]);
  const std::string prefix = argc == 4 ? argv[3] : "";
  const std::string raw = prefix + Testing::kRawSave, backup = prefix + Testing::kRawBackup;
  const std::string keyValue = prefix + Testing::kKeyValueSave;
  for (std::int64_t generation = first; generation < first + 100000; ++generation) {
    try {
      const std::string content = Testing::RawGeneration(generation);
      stash.WriteWithCopy(raw, backup, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
      stash.Put(keyValue, Testing::KeyValueGeneration(generation));
    } catch (const Stage::StashError& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    }
    const std::string line = std::to_string(generation) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
  return 0;
}
