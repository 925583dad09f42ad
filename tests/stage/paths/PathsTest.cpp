/*
 * Checks how the program's folders are chosen from command line options, environment variables and
 * built-in defaults. Parse feeds Paths::FromCommandLine an argument list, a map in place of the
 * real environment and a fixed executable folder, so the results do not depend on the machine. The
 * last test is different: it changes the current instance shared by the whole process and puts the
 * old one back.
 */
#include "stage/paths/Paths.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Stage {
namespace {

using Env = std::map<std::string, std::string, std::less<>>;

// Holds env by reference, so the returned function must not outlive the map; Parse uses it within
// a single call.
Paths::Environment Lookup(const Env& env) {
  return [&env](std::string_view name) -> std::optional<std::string> {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

Paths Parse(std::vector<std::string_view> args, const Env& env) {
  return Paths::FromCommandLine(args, Lookup(env), "/opt/game/bin");
}

TEST(Paths, DefaultsFollowTheHomeFolderAndTheExecutable) {
  const auto paths = Parse({}, {{"HOME", "/home/ann"}});
  EXPECT_EQ(paths.dataDir, "/home/ann/.local/share/korrow");
  EXPECT_EQ(paths.cacheDir, "/home/ann/.cache/korrow");
  EXPECT_EQ(paths.contentDir, "/opt/game/bin/content");
  EXPECT_EQ(paths.appDataDir, "/opt/game/bin");
}

TEST(Paths, XdgFoldersWinOverHomeAndEmptyValuesCountAsUnset) {
  const auto paths = Parse({}, {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/xdg/data"}, {"XDG_CACHE_HOME", ""}});
  EXPECT_EQ(paths.dataDir, "/xdg/data/korrow");
  EXPECT_EQ(paths.cacheDir, "/home/ann/.cache/korrow");
}

TEST(Paths, OptionsWinOverEnvironmentWhichWinsOverDefaults) {
  const Env env{{"HOME", "/home/ann"},
                {"KORROW_DATA_DIR", "/env/data"},
                {"KORROW_CONTENT_DIR", "/env/content"},
                {"KORROW_CACHE_DIR", "/env/cache"}};
  // Covers both spellings, a separate value and one after =. The unrelated --level 3 is passed
  // over without disturbing its neighbours.
  const auto paths = Parse({"--data-dir", "/opt/data", "--level", "3", "--cache-dir=/opt/cache"}, env);
  EXPECT_EQ(paths.dataDir, "/opt/data");
  EXPECT_EQ(paths.cacheDir, "/opt/cache");
  EXPECT_EQ(paths.contentDir, "/env/content");
  EXPECT_EQ(paths.appDataDir, "/opt/game/bin");
  EXPECT_EQ(Parse({"--app-data-dir", "/a"}, env).appDataDir, "/a");
}

TEST(Paths, AnOptionWithoutAFolderIsAClearError) {
  // Three ways to give no folder: the arguments end, nothing follows the =, or the next argument
  // is empty.
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"--data-dir"}, {"--cache-dir="}, {"--content-dir", ""}}) {
    try {
      (void)Parse(args, {{"HOME", "/h"}});
      ADD_FAILURE() << args[0];
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("needs a folder"), std::string::npos);
    }
  }
}

TEST(Paths, NoHomeAndNoFolderGivenIsAClearError) {
  EXPECT_THROW((void)Parse({}, {}), std::invalid_argument);
  // Only the data and cache folders need HOME; the other two default to places under the
  // executable folder.
  EXPECT_NO_THROW((void)Parse({"--data-dir", "/d", "--cache-dir", "/c"}, {}));
}

TEST(Paths, TheCurrentInstanceIsWhatWasSet) {
  const auto before = Paths::Current();
  const auto mine = Paths::UnderRoot("/tmp/x");
  Paths::SetCurrent(mine);
  EXPECT_EQ(Paths::Current(), mine);
  EXPECT_EQ(mine.dataDir, "/tmp/x/data");
  Paths::SetCurrent(before);
}

}  // namespace
}  // namespace Stage
