// `content config` and `content update-json`, run as the designers run them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "apps/content/ContentBuild.h"
#include "storage/files/FileUtility.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;
using Framework::Utility::FileUtility;

namespace {

struct Run {
  int exitCode;
  std::string output;
};

// Joins stderr to stdout, so the error messages can be searched in `output`. The pipe is read to
// its end before pclose; otherwise a tool with much output could block on a full pipe while the
// test waits for it.
Run Command(const std::string& arguments) {
  FILE* pipe = popen((std::string(CONTENT_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  return {WEXITSTATUS(status), output};
}

// Opens at the end so that tellg gives the size, then rewinds to read. The file must exist, as
// tellg gives -1 on a failed open.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::string Crc(std::string_view text) {
  return Content::CrcText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(ContentConfigTest, WritesTheScrambledLocalConfiguration) {
  Testing::TempDir dir;
  // The folder "out" does not exist yet, so the command has to make it.
  const auto run = Command("config " + (dir / "out/config").string() +
                           " --update-url https://cdn.example/game/ --app-id tiles --version 1.0.3");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string bytes = Bytes(dir / "out/config");
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 4), "\x81\x82\x83\x84");
  const auto text = FileUtility::GetStrFromPath((dir / "out/config").string(), true);
  ASSERT_TRUE(text.has_value());
  // Compares parsed values, so key order and spacing in the file are free.
  EXPECT_EQ(nlohmann::json::parse(*text),
            (nlohmann::json{{"update_url", "https://cdn.example/game/"}, {"appId", "tiles"}, {"version", "1.0.3"}}));
}

TEST(ContentConfigTest, RefusesBadSettingsAndWritesNothing) {
  Testing::TempDir dir;
  const std::string file = (dir / "config").string();
  // Arguments, and a part of the message each must cause. The fourth case leaves out the app id
  // and the last gives an option without its value.
  const std::pair<const char*, const char*> cases[] = {
      {"--update-url http://cdn.example/ --app-id a --version 1.0", "https://"},
      {"--update-url https://cdn.example --app-id a --version 1.0", "ending with"},
      {"--update-url https://cdn.example/ --app-id a --version one", "dotted"},
      {"--update-url https://cdn.example/ --version 1.0", "app id"},
      {"--update-url https://cdn.example/ --app-id a --colour red", "unknown option"},
      {"--update-url", "needs a value"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments);
    const auto run = Command("config " + file + " " + arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    // The cases share one path, so a file written by one would fail the later ones as well.
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST(ContentUpdateJsonTest, ListsTheContentFilesTheFolderHolds) {
  Testing::TempDir dir;
  Testing::WriteFile(dir / "main", "script archive");
  Testing::WriteFile(dir / "data/cfg", "data");
  auto run = Command("update-json " + dir.path().string() + " --check-res");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto json = nlohmann::json::parse(Bytes(dir / "update.json"));
  // "main" is listed as mainInfo and "data/cfg" as cfgInfo, each with the checksum and byte count
  // of its content: "script archive" has 14 bytes, "data" 4.
  EXPECT_EQ(json, (nlohmann::json{{"mainInfo", {{"crc", Crc("script archive")}, {"len", 14}}},
                                  {"cfgInfo", {{"crc", Crc("data")}, {"len", 4}}},
                                  {"checkRes", true}}))
      << "no configInfo: the folder has no config";

  Testing::WriteFile(dir / "config", "cfg bytes");
  // The second run replaces update.json in the same folder; without --check-res the flag is
  // written as false, not left out.
  run = Command("update-json " + dir.path().string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  json = nlohmann::json::parse(Bytes(dir / "update.json"));
  EXPECT_EQ(json["configInfo"], (nlohmann::json{{"crc", Crc("cfg bytes")}, {"len", 9}}));
  EXPECT_EQ(json["checkRes"], false);

  EXPECT_EQ(Command("update-json " + (dir / "missing").string()).exitCode, 1);
  // A shortened option name is refused rather than taken for --check-res.
  EXPECT_EQ(Command("update-json " + dir.path().string() + " --check").exitCode, 1);
}

}  // namespace
