// Saves under kill -9: a writer process is killed at random points of its save loop, again
// and again; after each kill both saves hold one whole generation, at least the last one the
// writer announced, never a mix or a cut-short file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "stage/stash/Stash.h"
#include "tests/stage/stash/SaveGenerations.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

struct Writer {
  pid_t pid = -1;
  int output = -1;
};

Writer StartWriter(const std::filesystem::path& folder, std::int64_t first) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  std::string program = STASH_SAVE_LOOP, folderText = folder.string(), firstText = std::to_string(first);
  std::vector<char*> args = {program.data(), folderText.data(), firstText.data(), nullptr};
  Writer writer;
  if (::posix_spawn(&writer.pid, program.c_str(), &actions, nullptr, args.data(), environ) != 0) writer.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  writer.output = pipeFds[0];
  return writer;
}

// Reads the writer's announcements until `count` generations are finished; the last one, or
// none when the writer announced nothing (or ended).
std::optional<std::int64_t> AwaitGenerations(int output, int count) {
  std::optional<std::int64_t> last;
  std::string line;
  for (int seen = 0; seen < count;) {
    char c = 0;
    const ssize_t n = ::read(output, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (c != '\n') {
      line += c;
      continue;
    }
    last = std::stoll(line);
    line.clear();
    ++seen;
  }
  return last;
}

TEST(StashUnderKill, EverySaveHoldsOneWholeGenerationAfterAKill) {
  Testing::TempDir temp;
  const Stage::Stash stash(Stage::StashSettings{temp / "saves", {}});
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);

  std::int64_t next = 0;
  std::optional<std::int64_t> announced;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Writer writer = StartWriter(temp / "saves", next);
    ASSERT_GT(writer.pid, 0);
    // Kill before the first save ends, or after a few; then a little later still, so the
    // kill falls into every step of a save.
    if (auto last = AwaitGenerations(writer.output, std::uniform_int_distribution<int>(0, 4)(random))) announced = last;
    std::atomic<int> spin = std::uniform_int_distribution<int>(0, 300000)(random);
    while (spin.fetch_sub(1, std::memory_order_relaxed) > 0) {
    }
    ::kill(writer.pid, SIGKILL);
    int status = 0;
    ::waitpid(writer.pid, &status, 0);
    ::close(writer.output);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with status " << status;

    // Before the first announced generation either save may not be there yet.
    if (!announced && (!stash.Exists(Testing::kRawSave) || !stash.Exists(Testing::kKeyValueSave))) {
      if (stash.Exists(Testing::kRawSave)) {
        ASSERT_TRUE(Testing::RawGenerationOf(stash.ReadText(Testing::kRawSave)).has_value());
      }
      continue;
    }
    const auto raw = Testing::RawGenerationOf(stash.ReadText(Testing::kRawSave));
    ASSERT_TRUE(raw.has_value()) << "the raw save is not one whole generation";
    const auto keyValue = Testing::KeyValueGenerationOf(stash.Get(Testing::kKeyValueSave));
    ASSERT_TRUE(keyValue.has_value()) << "the key-value save is not one whole generation";
    if (announced) {
      EXPECT_GE(*raw, *announced);
      EXPECT_GE(*keyValue, *announced);
    }
    EXPECT_LE(*keyValue, *raw);  // written after the raw save of the same generation
    EXPECT_LE(*raw, *keyValue + 1);
    next = *raw + 1;
  }

  // The temporaries of the killed writers go with the next save.
  stash.WriteText(Testing::kRawSave, Testing::RawGeneration(next));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp / "saves"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{Testing::kKeyValueSave, Testing::kRawSave}));
}

}  // namespace
