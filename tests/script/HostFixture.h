/*
 * Points the process-wide paths and file utility at one temporary root for a test and gathers what
 * both logs report into a single locked list. SetUp installs the paths first, because the folders
 * and the file utility's root are read back from them. The log subscription and the debugger
 * logger then feed the same Lines object, which tests query through copies. The pack helpers write
 * plain sources under the root and run the content packers on them, so a test fills its folders
 * before it starts a host.
 */
#pragma once
// A data folder, a shipped content folder and a scripts folder under one temporary root,
// with the content builder's packers to fill them, and the log lines of both logs.
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "apps/content/ScriptPack.h"
#include "framework/logging/Debugger.h"
#include "stage/log/Log.h"
#include "stage/paths/Paths.h"
#include "storage/files/FileUtility.h"

namespace ScriptTest {

namespace fs = std::filesystem;

// Binary mode keeps newlines as given, so packed bytes match the text on any platform. An existing
// file is replaced.
inline void WriteText(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

struct LogLine {
  std::string text;
  std::string stack;
  Stage::LogLevel level;
};

// Lines of the engine log and of the debugger facade, from any thread.
class Lines {
 public:
  void Add(std::string text, std::string stack, Stage::LogLevel level) {
    std::lock_guard lock(mutex_);
    lines_.push_back({std::move(text), std::move(stack), level});
  }
  // Returns a copy made under the lock, so a caller can walk it while another thread adds lines.
  [[nodiscard]] std::vector<LogLine> All() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  [[nodiscard]] std::vector<LogLine> Errors() const {
    std::vector<LogLine> out;
    for (auto& l : All())
      if (l.level == Stage::LogLevel::Error) out.push_back(l);
    return out;
  }
  // Searches the message text as a plain substring; stacks are not looked at.
  [[nodiscard]] bool Has(std::string_view part) const {
    for (auto& l : All())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

class DebuggerCapture : public Framework::Debugger::ILogger {
 public:
  // Keeps a reference, so the Lines object must outlive the time this logger is installed.
  explicit DebuggerCapture(Lines& lines) : lines_(lines) {}
  void Log(std::string msg, std::string stack, Stage::LogLevel type) override {
    lines_.Add(std::move(msg), std::move(stack), type);
  }

 private:
  Lines& lines_;
};

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Stage::Paths::SetCurrent(Stage::Paths::UnderRoot(dir.path()));
    Stage::Paths::Current().CreateWritableFolders();
    fs::create_directories(Stage::Paths::Current().contentDir);
    Framework::Utility::FileUtility::SetRealDirRoot(Stage::Paths::Current().dataDir.string());
    Stage::Log::SetEchoToStandardError(false);
    // The views are turned into owned strings because Lines keeps them after the callback has
    // returned.
    token_ = Stage::Log::Subscribe([this](std::string_view text, std::string_view stack, Stage::LogLevel level) {
      lines.Add(std::string(text), std::string(stack), level);
    });
    Framework::Debugger::Debugger::logger.store(std::make_shared<DebuggerCapture>(lines));
  }
  void TearDown() override {
    // Both feeds are cut here, while lines still exists: fixture members are destroyed after
    // TearDown.
    Framework::Debugger::Debugger::logger.store(nullptr);
    Stage::Log::Unsubscribe(token_);
    Stage::Log::SetEchoToStandardError(true);
    Framework::Utility::FileUtility::SetRealDirRoot({});
  }

  [[nodiscard]] fs::path dataDir() const { return Stage::Paths::Current().dataDir; }
  [[nodiscard]] fs::path contentDir() const { return Stage::Paths::Current().contentDir; }

  // Writes the scripts, then packs them as the archive "main" into `target`.
  void PackArchive(const std::vector<std::pair<std::string, std::string>>& files, const fs::path& target) {
    // The counter is shared by both helpers, so two calls give archive-src-0 and loose-src-1, and
    // no pack picks up sources left by an earlier one.
    const fs::path source = dir / ("archive-src-" + std::to_string(packs_++));
    for (const auto& [name, text] : files) WriteText(source / name, text);
    const auto result = Content::PackScripts({.source = source, .out = target, .progress = {}});
    ASSERT_EQ(result.error, "");
  }
  // Writes the scripts, then scrambles them as loose files into `target`/data.
  void PackLoose(const std::vector<std::pair<std::string, std::string>>& files, const fs::path& target) {
    const fs::path source = dir / ("loose-src-" + std::to_string(packs_++));
    for (const auto& [name, text] : files) WriteText(source / name, text);
    const auto result = Content::ScrambleLooseScripts({.source = source, .out = target, .progress = {}});
    ASSERT_EQ(result.error, "");
  }

  Testing::TempDir dir;
  Lines lines;

 private:
  Stage::Log::Token token_ = 0;
  int packs_ = 0;
};

}  // namespace ScriptTest
