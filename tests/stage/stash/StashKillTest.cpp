// Saves under kill -9: a writer process is killed at random points of its save loop, again
// and again; after each kill every save (the raw one, its backup, the key-value one) holds one
// whole generation, at least the last one the writer announced, never a mix or a cut-short file.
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

Writer StartWriter(const std::filesystem::path& folder, std::int64_t first, std::string prefix = {}) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  std::string program = STASH_SAVE_LOOP, folderText = folder.string(), firstText = std::to_string(first);
  std::vector<char*> args = {program.data(), folderText.data(), firstText.data(), nullptr, nullptr};
  if (!prefix.empty()) args[3] = prefix.data();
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

  // What each save held before the round; none while it was never written.
  std::optional<std::int64_t> raw, backup, keyValue;
  std::optional<std::int64_t> announced;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each writer goes on after the newest generation on disk, so generations only grow.
    const std::int64_t first = raw ? *raw + 1 : 0;
    Writer writer = StartWriter(temp / "saves", first);
    ASSERT_GT(writer.pid, 0);
    // Kill before the first save ends, or after a few; then a little later still, so the
    // kill falls into every step of a save. Where it falls changes nothing below.
    if (auto last = AwaitGenerations(writer.output, std::uniform_int_distribution<int>(0, 4)(random))) announced = last;
    std::atomic<int> spin = std::uniform_int_distribution<int>(0, 300000)(random);
    while (spin.fetch_sub(1, std::memory_order_relaxed) > 0) {
    }
    ::kill(writer.pid, SIGKILL);
    int status = 0;
    ::waitpid(writer.pid, &status, 0);
    ::close(writer.output);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with status " << status;

    // A save is its generation from before the round or one this writer wrote, whole; once
    // there, it stays; the key-value save follows the raw one of the same generation.
    const bool rawThere = stash.Exists(Testing::kRawSave);
    const bool keyValueThere = stash.Exists(Testing::kKeyValueSave);
    if (raw) {
      ASSERT_TRUE(rawThere) << "the raw save went missing";
    }
    if (keyValue) {
      ASSERT_TRUE(keyValueThere) << "the key-value save went missing";
    }
    if (rawThere) {
      const auto now = Testing::RawGenerationOf(stash.ReadText(Testing::kRawSave));
      ASSERT_TRUE(now.has_value()) << "the raw save is not one whole generation";
      EXPECT_TRUE(now == raw || *now >= first) << *now;
      raw = now;
    }
    // The backup is written from the same bytes right after the raw save.
    if (stash.Exists(Testing::kRawBackup)) {
      const auto now = Testing::RawGenerationOf(stash.ReadText(Testing::kRawBackup));
      ASSERT_TRUE(now.has_value()) << "the backup is not one whole generation";
      EXPECT_TRUE(now == backup || *now >= first) << *now;
      backup = now;
      ASSERT_TRUE(raw.has_value());
      EXPECT_LE(*backup, *raw);
    } else {
      ASSERT_FALSE(backup.has_value()) << "the backup went missing";
    }
    if (keyValueThere) {
      const auto now = Testing::KeyValueGenerationOf(stash.Get(Testing::kKeyValueSave));
      ASSERT_TRUE(now.has_value()) << "the key-value save is not one whole generation";
      EXPECT_TRUE(now == keyValue || *now >= first) << *now;
      keyValue = now;
      ASSERT_TRUE(raw.has_value());
      EXPECT_LE(*keyValue, *raw);
      ASSERT_TRUE(backup.has_value());
      EXPECT_LE(*keyValue, *backup);
    }
    if (announced) {
      ASSERT_TRUE(raw && backup && keyValue);
      EXPECT_GE(*raw, *announced);
      EXPECT_GE(*backup, *announced);
      EXPECT_GE(*keyValue, *announced);
    }
  }

  // The temporaries of the killed writers go with the next save.
  stash.WriteText(Testing::kRawSave, Testing::RawGeneration(raw ? *raw + 1 : 0));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp / "saves"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{Testing::kKeyValueSave, Testing::kRawSave, Testing::kRawBackup}));
}

// Writers in one folder tidy up after dead writers, never after each other: a temporary
// whose writer is at work stays, so neither writer's save fails while the other saves.
TEST(StashUnderKill, WritersSharingAFolderLeaveEachOthersTemporariesAlone) {
  Testing::TempDir temp;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Writer first = StartWriter(temp / "saves", 0, "a-");
    Writer second = StartWriter(temp / "saves", 0, "b-");
    ASSERT_GT(first.pid, 0);
    ASSERT_GT(second.pid, 0);
    // Each announces 30 generations unless it failed; a failed writer ends before that.
    EXPECT_TRUE(AwaitGenerations(first.output, 30) >= 29) << "the first writer failed";
    EXPECT_TRUE(AwaitGenerations(second.output, 30) >= 29) << "the second writer failed";
    for (Writer* writer : {&first, &second}) {
      ::kill(writer->pid, SIGKILL);
      int status = 0;
      ::waitpid(writer->pid, &status, 0);
      ::close(writer->output);
      EXPECT_TRUE(WIFSIGNALED(status)) << "a writer ended by itself with status " << status;
    }
  }
}

}  // namespace
