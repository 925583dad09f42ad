/*
 * Tests the content build from recipe to output: the zipped bundles, their manifest, the copied
 * loose files and the errors for bad recipes. Each fixture test gets a fresh temporary folder with
 * a small content tree, runs BuildContent or the command-line tool on it, then reads the results
 * back from disk. Smaller tests cover the checksum text and the glob patterns on their own.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>

#include "CommandLine.h"
#include "TempDir.h"
#include "apps/content/ContentBuild.h"
#include "apps/content/Glob.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;
using Content::BuildContent;

namespace {

// Lists entries in archive order, so comparisons check the order as well as the names. An archive
// that does not open fails the test and gives an empty list.
std::vector<std::string> ZipNames(const fs::path& file) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  EXPECT_NE(archive, nullptr);
  std::vector<std::string> names;
  if (!archive) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
    names.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
  zip_close(archive);
  return names;
}

// Runs the real tool as a process, so exit status and printed text are tested too. The arguments
// are joined into one command line without quoting.
Testing::CommandRun Command(const std::string& arguments) {
  return Testing::RunCommandLine(std::string(CONTENT_TOOL) + " " + arguments);
}

// The tree covers the main cases: a dependency, a bundle that is not shipped, a patch, a loose
// file, and notes.md, which no pattern matches. Several tests count on these exact files, so an
// added one can change the expected lists.
struct ContentBuildTest : ::testing::Test {
  Testing::TempDir dir;
  fs::path source = dir / "content";
  void SetUp() override {
    Testing::WriteFile(source / "recipe.json", R"({"version": "1.2.0",
      "bundles": [
        {"name": "basic", "files": ["Assets/Res/0_basic/**"], "dependencies": ["shared"]},
        {"name": "levels/all", "files": ["Assets/Res/3_level/*.txt"], "shipped": false},
        {"name": "shared", "files": ["Assets/Res/shared/*"]}],
      "patches": [{"name": "base", "bundles": ["basic", "shared"]}],
      "loose": ["Boot.scene.json"]})");
    Testing::WriteFile(source / "Boot.scene.json", R"({"roots": []})");
    Testing::WriteFile(source / "Assets/Res/0_basic/0_atlas/object/block02.data.json", R"({"sprites": []})");
    Testing::WriteFile(source / "Assets/Res/0_basic/bg.png", "not really a png");
    Testing::WriteFile(source / "Assets/Res/3_level/1.txt", R"({"layers": 2})");
    Testing::WriteFile(source / "Assets/Res/3_level/notes.md", "not bundled");
    Testing::WriteFile(source / "Assets/Res/shared/font.txt", "glyphs");
  }
};

TEST_F(ContentBuildTest, PacksBundlesAndWritesTheirManifest) {
  std::vector<std::string> progress;
  auto result = BuildContent({source, dir / "out", [&](std::string_view l) { progress.emplace_back(l); }});
  ASSERT_EQ(result.error, "");
  // Three bundles give four progress lines, one more than there are bundles.
  EXPECT_EQ(progress.size(), 4u);

  const auto manifestBytes = Testing::ReadBytes(dir / "out/server/versions.bundle");
  // The server folder and the app's Bundles folder must hold the same manifest, byte for byte.
  EXPECT_EQ(manifestBytes, Testing::ReadBytes(dir / "out/Bundles/versions.bundle"));
  const auto read = hoard::Versions::Read(manifestBytes, false);
  ASSERT_TRUE(read) << read.error();
  const hoard::Versions& manifest = *read;
  EXPECT_EQ(manifest.ver, "1.2.0");
  // Only folders that directly hold a bundled file are listed, in path order; Assets/Res itself
  // holds none and is absent.
  EXPECT_EQ(manifest.dirs, (std::vector<std::string>{"Assets/Res/0_basic", "Assets/Res/0_basic/0_atlas/object",
                                                     "Assets/Res/3_level", "Assets/Res/shared"}));
  ASSERT_EQ(manifest.bundles.size(), 3u);
  const auto* basic = manifest.GetBundle("basic");
  ASSERT_NE(basic, nullptr);
  // Children are positions in the bundle list, which follows the recipe: basic is 0, levels/all 1
  // and shared 2, so the dependency on shared is stored as 2.
  EXPECT_EQ(basic->children, (std::vector<std::int32_t>{2}));
  // Location is 1 for a bundle shipped with the app and 0 for one marked "shipped": false.
  EXPECT_EQ(basic->location, 1);
  EXPECT_EQ(manifest.GetBundle("levels/all")->location, 0);
  const auto bytes = Testing::ReadBytes(dir / "out/server/basic");
  EXPECT_EQ(basic->len, static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(basic->crc, Content::CrcText(bytes));
  EXPECT_EQ(basic->hash.size(), 32u);
  // Entries carry the bare file name without its folder. Their order follows the full path, so the
  // file under 0_atlas comes before bg.png.
  EXPECT_EQ(ZipNames(dir / "out/server/basic"), (std::vector<std::string>{"block02.data.json", "bg.png"}));
  EXPECT_TRUE(fs::exists(dir / "out/Bundles/shared"));
  EXPECT_FALSE(fs::exists(dir / "out/Bundles/levels/all")) << "only shipped bundles go into the app";
  // Two files from basic and one from each other bundle make 4. Assets follow bundle order, so
  // index 2 is the first after basic's two: 1.txt from levels/all.
  ASSERT_EQ(manifest.assets.size(), 4u);
  EXPECT_EQ(manifest.assets[2].name, "1.txt");
  EXPECT_EQ(manifest.dirs[static_cast<std::size_t>(manifest.assets[2].dir)], "Assets/Res/3_level");
  EXPECT_EQ(manifest.GetFiles("base").size(), 2u);
  EXPECT_EQ(Testing::ReadBytes(dir / "out/Boot.scene.json"), Testing::ReadBytes(source / "Boot.scene.json"))
      << "loose files are copied";
}

// Builds the same tree twice into separate folders, changing only one file's time in between. Zip
// entries have a time field, so a build that copied file times into it would give different bytes
// here.
TEST_F(ContentBuildTest, SameInputGivesTheSameBytes) {
  ASSERT_EQ(BuildContent({source, dir / "a", {}}).error, "");
  // Later file times must not matter.
  fs::last_write_time(source / "Assets/Res/0_basic/bg.png", fs::file_time_type::clock::now());
  ASSERT_EQ(BuildContent({source, dir / "b", {}}).error, "");
  for (const char* file : {"server/basic", "server/levels/all", "server/shared", "server/versions.bundle"})
    EXPECT_EQ(Testing::ReadBytes(dir / "a" / file), Testing::ReadBytes(dir / "b" / file)) << file;
}

TEST(CrcTextTest, IsEightLowercaseDigitsMostSignificantFirst) {
  const std::string abc = "abc";
  // 352441c2 is the standard CRC-32 of "abc". The empty input checks that leading zeros are kept,
  // giving eight digits instead of a single 0.
  EXPECT_EQ(Content::CrcText({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}), "352441c2");
  EXPECT_EQ(Content::CrcText({}), "00000000");
}

TEST(GlobTest, Patterns) {
  EXPECT_TRUE(Content::GlobMatch("a/**", "a/b/c.png"));
  EXPECT_TRUE(Content::GlobMatch("a/*.png", "a/c.png"));
  EXPECT_FALSE(Content::GlobMatch("a/*.png", "a/b/c.png"));
  EXPECT_TRUE(Content::GlobMatch("**/c.png", "a/b/c.png"));
  EXPECT_TRUE(Content::GlobMatch("a/?.png", "a/c.png"));
  EXPECT_FALSE(Content::GlobMatch("a/b", "a/bc"));
}

// A recipe that must be refused, and a piece of the error text it must give. Only a part is
// compared, so the rest of the message may change freely.
struct BadRecipe {
  const char* recipe;
  const char* expected;
};

// Joins the fixture's content tree with one BadRecipe per run.
class BadRecipeTest : public ContentBuildTest, public ::testing::WithParamInterface<BadRecipe> {};

TEST_P(BadRecipeTest, FailsWithAClearErrorAndWritesNoManifest) {
  // Replaces only the recipe written by SetUp. The other files stay, so patterns such as ** still
  // find something and each case fails for its own reason.
  Testing::WriteFile(source / "recipe.json", GetParam().recipe);
  auto result = BuildContent({source, dir / "out", {}});
  EXPECT_NE(result.error.find(GetParam().expected), std::string::npos) << result.error;
  // The manifest must be absent after a refusal, so a failed build cannot pass for a finished one.
  EXPECT_FALSE(fs::exists(dir / "out/server/versions.bundle"));
}

// Cases cover broken JSON, bundle names that are no plain relative path, unknown dependencies,
// repeated names, files claimed twice, patterns without a match, a bad version and wrong fields.
// The misspelt "bundels" is intended. In the overlap case, ** already takes shared/font.txt, which
// the second bundle also names.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecipeTest,
    ::testing::Values(
        BadRecipe{R"({"bundles": [)", "not valid JSON"},
        BadRecipe{R"({"bundles": [{"name": "../evil", "files": ["**"]}]})", "leaves its folder"},
        BadRecipe{R"({"bundles": [{"name": "/abs", "files": ["**"]}]})", "absolute path"},
        BadRecipe{R"({"bundles": [{"name": "http://x", "files": ["**"]}]})", "scheme"},
        BadRecipe{R"({"bundles": [{"name": "a", "files": ["**"], "dependencies": ["b"]}]})",
                  "which is no other bundle"},
        BadRecipe{R"({"bundles": [{"name": "a", "files": ["**"]}, {"name": "a", "files": ["x"]}]})", "listed twice"},
        BadRecipe{R"({"bundles": [{"name": "a", "files": ["**"]}, {"name": "b", "files": ["Assets/Res/shared/*"]}]})",
                  "is matched by bundles"},
        BadRecipe{R"({"bundles": [{"name": "a", "files": ["nothing/*"]}]})", "matches no files"},
        BadRecipe{R"({"version": "one", "bundles": []})", "not two to four dotted numbers"},
        BadRecipe{R"({"bundels": []})", "unknown field \"bundels\""},
        BadRecipe{R"({"bundles": [{"name": "a", "files": ["Boot.scene.json"]}], "loose": ["*.json"]})",
                  "Boot.scene.json is loose and also matched by bundle \"a\""},
        BadRecipe{R"({"bundles": [{"name": "a", "files": "**"}]})", "/bundles/0/files: expected an array"}));

TEST_F(ContentBuildTest, TwoFilesOfOneNameInABundleAreRefused) {
  Testing::WriteFile(source / "Assets/Res/0_basic/sub/bg.png", "another");
  auto result = BuildContent({source, dir / "out", {}});
  EXPECT_NE(result.error.find("two entries named \"bg.png\""), std::string::npos) << result.error;
}

TEST_F(ContentBuildTest, CommandLineBuildsAndShowsManifests) {
  auto build = Command("build " + source.string() + " " + (dir / "out").string());
  ASSERT_EQ(build.status, 0) << build.output;
  EXPECT_NE(build.output.find("[1/3] basic"), std::string::npos);
  auto show = Command("manifest show " + (dir / "out/server/versions.bundle").string());
  EXPECT_EQ(show.status, 0);
  // rfind with position 0 looks only at the start, so this is a prefix test. The blank line after
  // activeVariants is its empty value.
  EXPECT_EQ(show.output.rfind("ver:\n1.2.0\nactiveVariants:\n\ndirs:\n", 0), 0u) << show.output;

  auto bytes = Testing::ReadBytes(dir / "out/server/versions.bundle");
  // Half a manifest stands for a damaged download. The tool must fail and name the file in its
  // message, not print a partial listing.
  bytes.resize(bytes.size() / 2);
  std::ofstream(dir / "cut.bundle", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  auto cut = Command("manifest show " + (dir / "cut.bundle").string());
  EXPECT_NE(cut.status, 0);
  EXPECT_NE(cut.output.find("cut.bundle: not a version manifest ("), std::string::npos) << cut.output;
  // A missing file and an unknown command must also end with a non-zero status, while asking for
  // help counts as success.
  EXPECT_NE(Command("manifest show /no/such/file").status, 0);
  EXPECT_NE(Command("frobnicate").status, 0);
  EXPECT_EQ(Command("--help").status, 0);
  EXPECT_NE(Command("build " + source.string() + " " + (source / "out").string()).status, 0)
      << "the output may not lie inside the content";
}

}  // namespace
