// The content builder never destroys what it is given: overlapping folders are refused, a
// failed build leaves the last good one as it was, unreadable files fail the build, and
// nothing is written through a link planted in the output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CommandLine.h"
#include "FileSizeLimit.h"
#include "TempDir.h"
#include "Terminal.h"
#include "TreeSnapshot.h"
#include "apps/content/ConfigFiles.h"
#include "apps/content/ContentBuild.h"
#include "apps/content/ScriptPack.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"

namespace fs = std::filesystem;
using Content::BuildContent;
using Testing::TreeSnapshot;

namespace {

// The arguments are pasted in unquoted, so shell syntax in them takes effect; the app id case of
// ErrorsNameTheRealProblem relies on this to pass a byte made by printf.
Testing::CommandRun ContentTool(const std::string& arguments) {
  return Testing::RunCommandLine(std::string(CONTENT_TOOL) + " " + arguments);
}

// The names in a folder, to see that nothing is left beside the output.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  // Directory iteration has no fixed order, so the names are sorted before a test compares them
  // with a list. Subfolders are named but not entered.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Members are initialised in the order they are declared, so dir must stay above the two paths
// built from it. Neither source nor out exists until SetUp or a build creates it.
struct OutputSafetyTest : ::testing::Test {
  Testing::TempDir dir;
  fs::path source = dir / "content";
  fs::path out = dir / "out";
  void SetUp() override {
    Testing::WriteFile(source / "recipe.json", R"({"version": "1.0.0",
      "bundles": [{"name": "basic", "files": ["Assets/basic/**"]},
                  {"name": "late", "files": ["Assets/late/*"]}],
      "loose": ["Boot.scene.json"]})");
    Testing::WriteFile(source / "Boot.scene.json", R"({"roots": []})");
    Testing::WriteFile(source / "Assets/basic/a.txt", "a");
    Testing::WriteFile(source / "Assets/late/z.txt", "z");
  }
  // An empty string means the build succeeded.
  std::string Build(const fs::path& from, const fs::path& to) { return BuildContent({from, to, {}}).error; }
};

TEST_F(OutputSafetyTest, OverlappingFoldersAreRefusedAndNothingIsTouched) {
  // A finished build is needed first: the recursive copy below creates mycontent itself but not
  // its parents, so out/server must already exist.
  ASSERT_EQ(Build(source, out), "");
  // A copy of the content inside the output's server folder, and links that hide overlaps.
  fs::copy(source, out / "server/mycontent", fs::copy_options::recursive);
  fs::create_directory_symlink(out, dir / "out-link");
  fs::create_directory_symlink(source, dir / "content-link");
  // Taken of the whole temporary folder after the copy and the links are in place, so a change to
  // content, output or anything beside them would show.
  const auto before = TreeSnapshot(dir.path());
  // The last two targets overlap only once links and dots are resolved: content-link/sub/.. is the
  // content folder itself, though sub does not exist, and content-link/../content/Assets is a
  // folder inside it.
  const struct {
    fs::path from, to;
    std::string error;
  } cases[] = {
      {out / "server/mycontent", out, "the content folder lies inside the output folder"},
      {out / "server/mycontent", dir / "out-link", "the content folder lies inside the output folder"},
      {source, source / "Assets/build", "the output folder must lie outside the content folder"},
      {source, source, "the output folder must lie outside the content folder"},
      {dir / "content-link", dir / "content-link/sub/..", "the output folder must lie outside the content folder"},
      {source, dir / "content-link/../content/Assets", "the output folder must lie outside the content folder"},
  };
  for (const auto& c : cases) {
    const std::string error = Build(c.from, c.to);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.from << " -> " << c.to << ": " << error;
  }
  EXPECT_EQ(TreeSnapshot(dir.path()), before);
}

TEST_F(OutputSafetyTest, AFailedBuildLeavesThePreviousOneExactlyAsItWas) {
  ASSERT_EQ(Build(source, out), "");
  Testing::WriteFile(out / "main", "the script archive, written by another command");
  const auto before = TreeSnapshot(out);
  // Guards the comparisons below: if the snapshot missed the built files, equal snapshots would
  // prove nothing about them.
  ASSERT_TRUE(before.contains("server/versions.bundle"));
  // The damage is a callback, so it is done when its case runs and not while the table is built.
  // /proc/self/mem opens like a regular file, but a read at its start hits an unmapped address and
  // fails with an I/O error, for root too, which a file without read permission would not do.
  const struct {
    const char* what;
    std::function<void()> breakIt;
    std::string error;
  } cases[] = {
      // Read when the first bundle is already packed: a late failure.
      {"an unreadable file", [&] { fs::create_symlink("/proc/self/mem", source / "Assets/late/mem.txt"); },
       "cannot read " + (source / "Assets/late/mem.txt").string() + ": Input/output error"},
      {"a loose output that is a folder",
       [&] {
         // The built file has to move away before the folder takes its name, because a folder
         // cannot be renamed over a file. It is kept outside the output so that it can be put back
         // afterwards.
         fs::create_directory(out / "Boot.scene.json.tmp");
         fs::rename(out / "Boot.scene.json", dir / "kept");
         fs::rename(out / "Boot.scene.json.tmp", out / "Boot.scene.json");
       },
       "cannot write " + (out / "Boot.scene.json").string() + ": it is a folder, not a regular file"},
      {"a file name that is not UTF-8", [&] { Testing::WriteFile(source / "Assets/late/\xff.txt", "?"); },
       (source / "Assets/late/\\xFF.txt").string() + ": the file name is not UTF-8"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir / "kept");
    c.breakIt();
    // Taken after the damage, since the folder case changes the output itself; the failed build is
    // compared with this state and not with the good one.
    const auto broken = TreeSnapshot(out);
    EXPECT_EQ(Build(source, out), c.error) << c.what;
    EXPECT_EQ(TreeSnapshot(out), broken) << c.what;
    // A build folder left next to the output by the failed build would turn up here as an extra
    // name.
    for (const auto& name : Names(dir.path()))
      EXPECT_TRUE(name == "content" || name == "out" || name == "kept") << c.what << ": left beside: " << name;
    // Undo the damage for the next case.
    fs::remove(source / "Assets/late/mem.txt");
    // Both removals run after every case; removing a file that is not there just returns false.
    fs::remove(source / "Assets/late/\xff.txt");
    if (fs::is_directory(out / "Boot.scene.json")) {
      fs::remove(out / "Boot.scene.json");
      fs::rename(dir / "kept", out / "Boot.scene.json");
    }
    // Confirms that the undo worked, so the next case starts from the good build again.
    EXPECT_EQ(TreeSnapshot(out), before) << c.what;
  }
}

TEST_F(OutputSafetyTest, ARebuildReplacesItsOwnOutputsAndKeepsTheRest) {
  ASSERT_EQ(Build(source, out), "");
  Testing::WriteFile(out / "main", "archive");
  // The server folder holds nothing but the latest build's files, so this one must disappear,
  // while main, which lies directly in the output folder, must survive.
  Testing::WriteFile(out / "server/stale.bundle", "from an older recipe");
  Testing::WriteFile(source / "Assets/basic/b.txt", "b");
  ASSERT_EQ(Build(source, out), "");
  EXPECT_EQ(Testing::ReadFile(out / "main"), "archive");
  EXPECT_FALSE(fs::exists(out / "server/stale.bundle"));
  EXPECT_TRUE(fs::exists(out / "Bundles/basic"));
  // Neither the new build's working folder nor the replaced output may remain beside the two
  // folders.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"content", "out"}));
}

TEST_F(OutputSafetyTest, LinksPlantedInTheOutputLeadNowhere) {
  Testing::WriteFile(dir / "elsewhere/keep.txt", "keep");
  fs::create_directories(out);
  fs::create_directory_symlink(dir / "elsewhere", out / "server");
  ASSERT_EQ(Build(source, out), "");
  // Both checks are needed: exists follows links, so on its own it would also pass if the bundle
  // had been written through the link into elsewhere.
  EXPECT_FALSE(fs::is_symlink(out / "server"));
  EXPECT_TRUE(fs::exists(out / "server/versions.bundle"));
  // The link target must be neither written to nor emptied when the link is replaced by a real
  // folder.
  EXPECT_EQ(TreeSnapshot(dir / "elsewhere"), (std::map<std::string, std::string>{{"keep.txt", "file keep"}}));

  // A loose file whose place in the output is a link is refused, not written through.
  fs::remove(out / "Boot.scene.json");
  // The first build left a regular file under this name; it had to go first, because a link cannot
  // be created over an existing entry.
  fs::create_symlink(dir / "elsewhere/keep.txt", out / "Boot.scene.json");
  EXPECT_EQ(Build(source, out),
            "cannot write " + (out / "Boot.scene.json").string() + ": it is a symbolic link, not a regular file");
  EXPECT_EQ(Testing::ReadFile(dir / "elsewhere/keep.txt"), "keep");
}

TEST_F(OutputSafetyTest, BuildFoldersOfKilledBuildsAreRemoved) {
  const std::string dead = std::to_string(Testing::EndedProcessId());
  // These names carry the id of a process that has already ended, as if its build had been killed
  // midway. The next build into the same output clears both kinds, building and replaced.
  Testing::WriteFile(dir / ("out.building-" + dead + "-0/server/basic"), "half a build");
  Testing::WriteFile(dir / ("out.replaced-" + dead + "-1/0/versions.bundle"), "an old build");
  ASSERT_EQ(Build(source, out), "");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"content", "out"}));
}

TEST(ContentOutputsTest, AFailedWriteLeavesTheOldScriptArchiveAndUpdateJson) {
  Testing::TempDir dir;
  // The loose script comes to more than 4000 bytes. The archive also passes the 64-byte limit
  // however well the dashes compress, since the zip records for one entry named app/main.lua
  // already take 122 bytes.
  Testing::WriteFile(dir / "scripts/app/main.lua", std::string(4000, '-') + "\nreturn {}\n");
  Testing::WriteFile(dir / "out/main", "the old archive");
  Testing::WriteFile(dir / "out/update.json", std::string(300, ' ') + "{}");
  const auto before = TreeSnapshot(dir / "out");
  {
    // The inner block ends the limit before the snapshot and the checks that follow. A write past
    // it fails with File too large.
    const Testing::FileSizeLimit limit(64);  // the disk fills up
    EXPECT_EQ(Content::PackScripts({dir / "scripts", dir / "out", {}}).error,
              "cannot write " + (dir / "out/main").string() + ": File too large");
    EXPECT_EQ(Content::ScrambleLooseScripts({dir / "scripts", dir / "out", {}}).error,
              "cannot write " + (dir / "out/data/app/main").string() + ": File too large");
    EXPECT_EQ(Content::WriteUpdateJson(dir / "out", true),
              "cannot write " + (dir / "out/update.json").string() + ": File too large");
  }
  // Erasing a key that is absent does nothing, so the test passes whether or not the folders were
  // made. A partial data/app/main is not erased and would still fail the comparison.
  auto after = TreeSnapshot(dir / "out");
  after.erase("data");
  after.erase("data/app");  // the folders on the way may stay
  EXPECT_EQ(after, before);
}

TEST(ContentOutputsTest, OutputsThatAreNotRegularFilesAreRefused) {
  Testing::TempDir dir;
  Testing::WriteFile(dir / "scripts/app/main.lua", "return {}\n");
  Testing::WriteFile(dir / "elsewhere/x", "keep");
  fs::create_directories(dir / "out");
  fs::create_directory_symlink(dir / "elsewhere", dir / "out/data");
  fs::create_symlink(dir / "elsewhere/x", dir / "out/main");
  // Opening a FIFO for writing normally waits for a reader, so the kind of file has to be found
  // out before it is opened, or the call would hang.
  ASSERT_EQ(::mkfifo((dir / "out/update.json").c_str(), 0600), 0);
  EXPECT_EQ(Content::PackScripts({dir / "scripts", dir / "out", {}}).error,
            "cannot write " + (dir / "out/main").string() + ": it is a symbolic link, not a regular file");
  // Here the link is a folder on the way to the output file and not the file itself, hence the
  // different message.
  EXPECT_EQ(Content::ScrambleLooseScripts({dir / "scripts", dir / "out", {}}).error,
            "cannot write into " + (dir / "out/data").string() +
                ": it is a symbolic link, not a folder; nothing is written through it");
  EXPECT_EQ(Content::WriteUpdateJson(dir / "out", false),
            "cannot write " + (dir / "out/update.json").string() + ": it is a FIFO, not a regular file");
  EXPECT_EQ(TreeSnapshot(dir / "elsewhere"), (std::map<std::string, std::string>{{"x", "file keep"}}));
}

TEST(ContentCommandTest, ErrorsNameTheRealProblem) {
  Testing::TempDir dir;
  fs::create_directories(dir / "folder");
  fs::create_directories(dir / "src/recipe.json");
  // The build into /dev/null has a source without a recipe, yet the expected error is about the
  // output: that folder is checked before the recipe is read. In the last case the recipe itself
  // is a folder.
  const struct {
    std::string arguments;
    std::string error;
  } cases[] = {
      {"manifest show " + (dir / "folder").string(),
       "content: cannot read " + (dir / "folder").string() + ": it is a folder, not a regular file\n"},
      {"manifest show /dev/null", "content: cannot read /dev/null: it is a device, not a regular file\n"},
      {"config " + (dir / "config").string() +
           " --update-url https://example.com/ --app-id $(printf 'a\\377') --version 1.0",
       "content: the app id is not UTF-8: a\\xFF\n"},
      {"build " + (dir / "folder").string() + " /dev/null", "content: /dev/null: is a device, not a folder\n"},
      {"build " + (dir / "src").string() + " " + (dir / "out").string(),
       "content: cannot read " + (dir / "src/recipe.json").string() +
           ": it is a folder, not a regular file (the recipe)\n"},
  };
  for (const auto& c : cases) {
    const auto run = ContentTool(c.arguments);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_EQ(run.output, c.error) << c.arguments;
  }
  // The bad app id must be refused before anything is written, so the config path must not appear.
  EXPECT_FALSE(fs::exists(dir / "config"));
}

TEST_F(OutputSafetyTest, BuildShowsProgressOnATerminalOnly) {
  // With a.txt this makes 151 files in basic; z.txt brings the assets to 152, and the loose scene
  // brings the files to 153.
  for (int i = 0; i < 150; ++i) Testing::WriteFile(source / "Assets/basic" / (std::to_string(i) + ".txt"), "x");
  const auto terminal = Testing::RunOnTerminal({CONTENT_TOOL, "build", source.string(), out.string()});
  ASSERT_EQ(terminal.status, 0) << terminal.output;
  // 77 of 153 is 50.3 percent, shown as 50. The carriage return takes the cursor back so that the
  // progress line overwrites itself.
  EXPECT_NE(terminal.output.find("\rpacking: 50% (77/153 files)"), std::string::npos) << terminal.output;
  EXPECT_NE(terminal.output.find("versions.bundle: version 1.0.0, 2 bundles, 152 assets"), std::string::npos);

  const auto piped = ContentTool("build " + source.string() + " " + out.string());
  ASSERT_EQ(piped.status, 0) << piped.output;
  EXPECT_EQ(piped.output.find('\r'), std::string::npos) << piped.output;
}

}  // namespace
