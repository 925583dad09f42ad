/*
 * Starts the levels tool as a separate process for each check and judges it by exit status,
 * printed text and the files it leaves. Status 0 means success, 2 a command line the tool refuses,
 * and 1 a file it cannot work with or a level that breaks a rule. Fixture builds the input paths,
 * Levels runs the command and Read fetches a written file for comparison. Tests that write files
 * do so in a temporary folder of their own, so no test depends on what another left behind.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "apps/levels/Preview.h"
#include "game/core/level/LevelCheck.h"
#include "game/core/level/LevelData.h"
#include "stage/render/Png.h"
#include "tests/support/CommandLine.h"
#include "tests/support/TempDir.h"

using namespace Game::Korrow;

namespace {

using Result = Testing::CommandRun;

// Runs the built tool as a designer's script would.
Result Levels(const std::vector<std::string>& args) { return Testing::RunProgram(LEVELS_EXE, args); }

// Only joins the path and does not look for the file: missing.json goes through here too, and the
// tool itself has to report it.
std::string Fixture(const std::string& name) { return std::string(LEVEL_FIXTURES) + "/" + name; }

// A failed read comes back as its error text in angle brackets, so an equality check shows the
// reason in its failure message.
std::string Read(const std::string& path) {
  auto text = ReadTextFile(path);
  return text ? *text : "<" + text.error() + ">";
}

TEST(LevelsTool, HelpListsEveryCommand) {
  const Result r = Levels({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* line : {"levels convert IN OUT", "levels export IN OUT", "levels check FILE",
                           "levels deal FILE --difficulty T [--sec S] [--seed N]", "levels secdifficulty FILE",
                           "levels preview IN OUT.png"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line;
}

TEST(LevelsTool, WrongCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  // Each row is refused with status 2 and must print the given piece of text. The difficulties 0
  // and 28 sit just outside the two ends of 1..27, so they pin both bounds.
  const Case cases[] = {
      {{}, "no command"},
      {{"explode"}, "unknown command \"explode\""},
      {{"convert", "in.json"}, "convert takes IN and OUT"},
      {{"check"}, "check takes FILE"},
      {{"preview", Fixture("well_formed.txt")}, "preview takes IN and OUT.png"},
      {{"deal", Fixture("well_formed.txt")}, "needs --difficulty"},
      {{"deal", Fixture("well_formed.txt"), "--difficulty", "28"}, "outside 1..27"},
      {{"deal", Fixture("well_formed.txt"), "--difficulty", "0"}, "outside 1..27"},
      {{"deal", Fixture("well_formed.txt"), "--difficulty", "3", "--seed", "x"}, "not a whole number"},
      {{"deal", Fixture("well_formed.txt"), "--difficulty"}, "needs a value"},
      {{"deal", Fixture("well_formed.txt"), "--colour", "3"}, "unknown option"},
  };
  for (const auto& c : cases) {
    const Result r = Levels(c.args);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.mentions), std::string::npos) << r.output;
  }
}

TEST(LevelsTool, ConvertThenExportWorksOutTheCoverage) {
  Testing::TempDir dir;
  const std::string converted = (dir / "7.txt").string();
  const std::string exported = (dir / "7_out.txt").string();
  Result r = Levels({"convert", Fixture("layout.json"), converted});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("9 tiles in 3 layers"), std::string::npos) << r.output;

  r = Levels({"export", converted, exported});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("9 tiles in 3 layers, 4 free at the start"), std::string::npos) << r.output;
  // The whole text is compared, so a change in the exported formatting needs a new fixture as
  // well. The preview test draws from that same fixture.
  EXPECT_EQ(Read(exported), Read(Fixture("layout_exported.txt")));

  r = Levels({"check", exported});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("well formed"), std::string::npos);
}

TEST(LevelsTool, BadInputFilesFailWithoutWritingAnything) {
  Testing::TempDir dir;
  const std::string out = (dir / "out.txt").string();
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  // These command lines are well formed, so the failure comes from the files and the status is 1,
  // not 2. The row with no/such/dir.txt has a good input, but its output folder was never created.
  const Case cases[] = {
      {{"convert", Fixture("missing.json"), out}, "cannot read"},
      {{"convert", Fixture("bad_layout.json"), out}, "/l/1/t/0/1"},
      {{"export", Fixture("not_json.txt"), out}, "not valid JSON"},
      {{"export", Fixture("broken_count.txt"), out}, "7 tiles, not a multiple of 3"},
      {{"convert", Fixture("layout.json"), (dir / "no" / "such" / "dir.txt").string()}, "cannot write"},
      {{"deal", Fixture("broken_one_layer.txt"), "--difficulty", "3"}, "rule 5"},
      {{"secdifficulty", Fixture("layout.json")}, "difficulty 0 is outside 1..27"},
      {{"preview", Fixture("not_json.txt"), out}, "not valid JSON"},
  };
  for (const auto& c : cases) {
    const Result r = Levels(c.args);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.mentions), std::string::npos) << r.output;
  }
  // The rows that name this path share it and nothing deletes it in between, so one look after the
  // loop catches a file left by any of them.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(LevelsTool, CheckNamesEachBrokenRuleAndItsTile) {
  struct Case {
    const char* file;
    const char* mentions;
  };
  // The number after # and the id are separate things: in the duplicate case tile #4 carries id 1.
  // The text expected for rule 5 names no tile.
  const Case cases[] = {
      {"broken_duplicate_id.txt", "rule 1 (unique ids): tile #4 (id 1)"},
      {"broken_unknown_child.txt", "rule 2 (children below): tile #5 (id 5): child id 42 names no tile"},
      {"broken_weight.txt", "rule 3 (weights match): tile #0 (id 0)"},
      {"broken_layer_order.txt", "rule 4 (layers in order): tile #3 (id 2)"},
      {"broken_one_layer.txt", "rule 5 (two layers)"},
      {"broken_count.txt", "rule 6 (multiple of three): tile #6 (id 6)"},
  };
  for (const auto& c : cases) {
    const Result r = Levels({"check", Fixture(c.file)});
    EXPECT_EQ(r.status, 1) << c.file << "\n" << r.output;
    EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.file << "\n" << r.output;
  }
  const Result good = Levels({"check", Fixture("well_formed.txt")});
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_EQ(good.output.find("rule"), std::string::npos);
}

TEST(LevelsTool, DealPrintsLabelsPerLayerInWholeGroupsAndReplaysItsSeed) {
  const std::vector<std::string> args{"deal", Fixture("two_by_nine.txt"), "--difficulty", "3", "--sec", "-1", "--seed",
                                      "21"};
  const Result r = Levels(args);
  ASSERT_EQ(r.status, 0) << r.output;
  std::istringstream lines(r.output);
  std::string line;
  int layers = 0, total = 0;
  while (std::getline(lines, line)) {
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    if (line.rfind("layer ", 0) == 0) {
      ++layers;
      // Skips past the colon so that the layer's own number is not counted as a label. Without a
      // colon, npos + 1 wraps to 0, the word "layer" stops the extraction at once and the count of
      // 9 fails.
      std::istringstream labels(line.substr(line.find(':') + 1));
      int label = 0, count = 0;
      while (labels >> label) {
        // Difficulty 3 has to deal labels 0, 1 and 2 only.
        EXPECT_GE(label, 0);
        EXPECT_LT(label, 3);
        ++count;
      }
      EXPECT_EQ(count, 9) << line;
    } else if (line.rfind("label ", 0) == 0) {
      const int count = std::stoi(line.substr(line.find(':') + 1));
      EXPECT_EQ(count % 3, 0) << line;
      total += count;
    }
  }
  EXPECT_EQ(layers, 2);
  // Two layers of 9 tiles make 18. This total is summed from the label lines, so it checks them
  // against the layer lines counted separately above.
  EXPECT_EQ(total, 18);
  EXPECT_EQ(Levels(args).output, r.output);
  auto other = args;
  // Replaces the seed 21, which works only while the seed's value stays the last argument.
  other.back() = "22";
  EXPECT_NE(Levels(other).output, r.output);
}

TEST(LevelsTool, PreviewShowsLayersByColourAndCoveredTilesGrey) {
  Testing::TempDir dir;
  const std::string png = (dir / "7.png").string();
  const Result r = Levels({"preview", Fixture("layout_exported.txt"), png});
  ASSERT_EQ(r.status, 0) << r.output;
  Stage::RgbaImage image;
  ASSERT_EQ(Stage::ReadPng(png, image), "");
  // Boxes span x -149..449 and y -49..349 at one pixel a unit with a 20-pixel margin, so
  // level point (x, y) is pixel (x + 169, y + 69).
  EXPECT_EQ(image.width, 638);
  // The spans are 449 + 149 = 598 and 349 + 49 = 398; a margin of 20 on both sides makes 638 by
  // 438.
  EXPECT_EQ(image.height, 438);
  // The offsets are the lowest coordinate plus the margin, 149 + 20 and 49 + 20, so level point
  // (-140, 0) is read at pixel (29, 69). They must change together with the fixture's bounds or
  // the margin.
  auto at = [&](int x, int y) { return image.ColorAt(x + 169, y + 69); };
  // One step of an 8-bit channel is about 0.004, so 0.01 leaves room for rounding when a colour is
  // halved and stored. Alpha is not compared.
  auto near = [](Stage::Color a, Stage::Color b) {
    return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f;
  };
  // Taken from the preview code, so a new palette does not break the test. Lookup of a name before
  // :: ignores functions, so Levels here is not the helper defined above.
  const Stage::Color bottom = Levels::LayerColor(0), middle = Levels::LayerColor(1), top = Levels::LayerColor(2);
  // Covered tiles are expected at half the brightness of their layer's colour, not in one neutral
  // grey, so the layer can still be told apart.
  auto grey = [](Stage::Color c) { return Stage::Color{c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, 1}; };
  EXPECT_TRUE(near(at(-140, 0), grey(bottom)));   // tile 0, covered, where nothing lies over it
  EXPECT_TRUE(near(at(-70, 0), grey(middle)));    // tile 3, covered by tile 7
  EXPECT_TRUE(near(at(170, 0), middle));          // tile 5, free
  EXPECT_TRUE(near(at(0, 0), top));               // tile 7 over everything below it
  EXPECT_TRUE(near(at(400, 300), at(250, 200)));  // background
}

TEST(LevelsTool, SecondaryDifficultyOfALevel) {
  const Result r = Levels({"secdifficulty", Fixture("two_by_nine.txt")});
  EXPECT_EQ(r.status, 0) << r.output;
  // Compares the complete output, so even one extra line would fail.
  EXPECT_EQ(r.output, "secDifficulty -1\n");
}

}  // namespace
