// `levels simulate` and `levels solve`, run as a designer's script runs them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "game/core/level/LevelData.h"
#include "game/core/sim/PlayModel.h"
#include "stage/render/Png.h"
#include "tests/support/CommandLine.h"
#include "tests/support/TempDir.h"

using namespace Game::Korrow;
namespace {

using Result = Testing::CommandRun;

// The tests that look for messages and error texts in the result's output use this form.
Result Levels(const std::vector<std::string>& args) { return Testing::RunProgram(LEVELS_EXE, args); }

// Standard output alone, as a script reading the answer sees it.
Result LevelsOutput(const std::vector<std::string>& args) {
  // Each argument is quoted by itself, so a path with a space or a shell character still reaches
  // the program as one word.
  std::string line = Testing::ShellQuote(LEVELS_EXE);
  for (const auto& arg : args) line += " " + Testing::ShellQuote(arg);
  // The redirection stands inside the braces, so one added after the closing brace cannot bring
  // standard error back. The shell needs the semicolon before that brace.
  return Testing::RunCommandLine("{ " + line + " 2>/dev/null; }");
}

std::string ManagerFixture(const std::string& name) { return std::string(MANAGER_FIXTURES) + "/" + name; }
std::string LevelFixture(const std::string& name) { return std::string(LEVEL_FIXTURES) + "/" + name; }
std::string OwnFixture(const std::string& name) { return std::string(OWN_FIXTURES) + "/" + name; }

// A newline at the end of the text adds no empty element, so "a\nb\n" gives two lines, and empty
// text gives none. The exact line counts below depend on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Uses EXPECT because gtest's ASSERT macros only work in functions returning void. On failure the
// caller gets an empty level and runs on, with the test already marked as failed.
LevelData Load(const std::string& path) {
  auto text = ReadTextFile(path);
  EXPECT_TRUE(text) << text.error();
  if (!text) return LevelData{};
  auto level = LevelData::LoadFromJson(*text);
  EXPECT_TRUE(level) << level.error();
  return level ? *level : LevelData{};
}

// Status 0 means the question was answered, even with "unwinnable" or "unknown". A level that
// cannot be used gives 1, and a wrong command line gives 2.
TEST(LevelsSolve, AnswersInItsFixedFormWithItsExitStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* firstLine;
  };
  const std::string level30 = ManagerFixture("level30.txt"), tower = OwnFixture("tower.txt");
  // The two tower cases differ only in --max-states: the search proves the deal unwinnable, but
  // with a limit of 2 states it has to answer "unknown". Seeds are fixed wherever the answer
  // depends on the deal.
  const Case cases[] = {
      {{"solve", level30, "--difficulty", "4", "--seed", "1"}, 0, "winnable 30"},
      {{"solve", tower, "--difficulty", "7", "--sec", "6", "--seed", "0"}, 0, "unwinnable"},
      {{"solve", tower, "--difficulty", "7", "--sec", "6", "--seed", "0", "--max-states", "2"}, 0, "unknown"},
      {{"solve", LevelFixture("broken_one_layer.txt"), "--difficulty", "3"}, 1, ""},
      {{"solve", LevelFixture("not_json.txt"), "--difficulty", "3"}, 1, ""},
      {{"solve", level30}, 2, ""},
      {{"solve", level30, level30, "--difficulty", "4"}, 2, ""},
      {{"solve", level30, "--difficulty", "4", "--max-states", "0"}, 2, ""},
      {{"solve", level30, "--difficulty", "40"}, 2, ""},
  };
  for (const auto& c : cases) {
    const Result r = LevelsOutput(c.args);
    // args[1] is the level path, which names the failing case, so a new case needs at least two
    // arguments.
    EXPECT_EQ(r.status, c.status) << c.args[1] << "\n" << r.output;
    if (c.status != 0) {
      EXPECT_EQ(r.output, "") << "nothing on standard output for a failure";
      continue;
    }
    const auto lines = Lines(r.output);
    // The checks below take the first and last line, which an empty answer would not have.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.firstLine);
    EXPECT_TRUE(lines.back().starts_with("states visited ")) << lines.back();
    if (lines[0].starts_with("winnable")) {
      // A winnable answer has the verdict, the tile ids and the state count. The assertion also
      // protects the read of lines[1].
      ASSERT_EQ(lines.size(), 3u);
      std::istringstream ids(lines[1]);
      int count = 0;
      // Extraction stops at the first word that is not a number, so stray text among the ids shows
      // up as a count below 30.
      for (int id; ids >> id;) ++count;
      EXPECT_EQ(count, 30);
    } else {
      // Without a solution there is no line of ids, which leaves the verdict and the state count.
      EXPECT_EQ(lines.size(), 2u);
    }
  }
}

// The ids solve prints, tapped on the deal that `levels deal` prints for the same options,
// clear the board tap by tap.
TEST(LevelsSolve, SolvesTheDealThatDealPrints) {
  const std::string path = ManagerFixture("level30.txt");
  const LevelData level = Load(path);
  for (const char* seed : {"1", "2", "9"})
    for (const char* sec : {"0", "-1"}) {
      // Both commands get this same list. If one option differed, solve could answer for another
      // deal and its ids would mean nothing on this one.
      const std::vector<std::string> options{"--difficulty", "5", "--sec", sec, "--seed", seed};
      std::vector<std::string> deal{"deal", path}, solve{"solve", path};
      deal.insert(deal.end(), options.begin(), options.end());
      solve.insert(solve.end(), options.begin(), options.end());
      const Result dealt = LevelsOutput(deal), solved = LevelsOutput(solve);
      ASSERT_EQ(dealt.status, 0);
      ASSERT_EQ(solved.status, 0);
      // "layer L: labels…" in layer order; a layer's labels go to its tiles in file order.
      std::vector<std::vector<std::int32_t>> layers;
      for (const auto& line : Lines(dealt.output))
        if (line.starts_with("layer ")) {
          // Reading starts after the colon, so the layer number in front of it is not taken for a
          // label.
          std::istringstream labels(line.substr(line.find(':') + 1));
          // A layer is added even when it has no labels, because the position in this list serves
          // as the layer number for tile.l below.
          layers.emplace_back();
          for (std::int32_t label; labels >> label;) layers.back().push_back(label);
        }
      std::vector<std::int32_t> types;
      // next[l] counts the labels of layer l already handed out. Tiles on layers 0, 1, 0 take
      // layers[0][0], layers[1][0] and layers[0][1]; at() throws if a layer has fewer labels than
      // tiles.
      std::vector<std::size_t> next(layers.size(), 0);
      for (const auto& tile : level.b)
        types.push_back(layers.at(static_cast<std::size_t>(tile.l)).at(next[static_cast<std::size_t>(tile.l)]++));
      std::string error;
      auto model = Sim::PlayModel::Build(level, types, Sim::kBarSlots, error);
      ASSERT_TRUE(model) << error;
      const auto lines = Lines(solved.output);
      ASSERT_EQ(lines.at(0), "winnable 30") << "seed " << seed << " sec " << sec;
      std::istringstream ids(lines.at(1));
      for (std::int32_t id; ids >> id;) {
        // solve prints ids from the level file while the model works on tile indexes, so each id
        // is translated first. The range check comes before IsFree, which then never gets a
        // negative index.
        const int tile = model->TileOfId(id);
        ASSERT_TRUE(tile >= 0 && model->IsFree(tile)) << "id " << id << " is not free";
        // A tap only has to avoid losing here. A list that stops too early passes every tap and is
        // caught by Won() after the loop.
        ASSERT_NE(model->Tap(tile), Sim::TapOutcome::Lost) << "id " << id;
      }
      EXPECT_TRUE(model->Won()) << "seed " << seed << " sec " << sec;
    }
}

TEST(LevelsSimulate, TheSameFiguresWithOneJobOrFour) {
  Testing::TempDir dir;
  auto run = [&](const std::string& jobs) {
    // The job count in the name keeps the second run from overwriting the first run's figures. As
    // the outputs must be equal, the program may print neither this path nor the job count.
    const std::string json = (dir / ("jobs" + jobs + ".json")).string();
    const Result r =
        Levels({"simulate", ManagerFixture("level30.txt"), ManagerFixture("level15.txt"), "--difficulty", "5", "--runs",
                "12", "--seed", "4", "--policy", "random,greedy", "--jobs", jobs, "--json", json});
    EXPECT_EQ(r.status, 0) << r.output;
    auto text = ReadTextFile(json);
    // Console text and JSON are joined, so one comparison covers both.
    return r.output + (text ? *text : text.error());
  };
  const std::string one = run("1");
  EXPECT_EQ(run("4"), one);
  // Two equally empty outputs would also compare equal; this makes sure there were figures to
  // compare.
  EXPECT_NE(one.find("random"), std::string::npos);
}

TEST(LevelsSimulate, WritesTheFiguresAsJsonAndAChart) {
  Testing::TempDir dir;
  const std::string json = (dir / "figures.json").string(), chart = (dir / "curve.png").string();
  const Result r = Levels({"simulate", ManagerFixture("level15.txt"), ManagerFixture("level30.txt"), "--difficulty",
                           "5", "--runs", "20", "--policy", "greedy,random,solver", "--json", json, "--chart", chart});
  ASSERT_EQ(r.status, 0) << r.output;
  const auto lines = Lines(r.output);
  ASSERT_EQ(lines.size(), 1u + 6 + 3);  // the head, a row per level and policy, a row per policy for the set
  EXPECT_NE(lines[0].find("95% interval"), std::string::npos);

  const auto text = ReadTextFile(json);
  const auto figures = nlohmann::json::parse(text ? *text : std::string("{}"));
  ASSERT_EQ(figures["levels"].size(), 6u);
  ASSERT_EQ(figures["set"].size(), 3u);
  for (const auto& row : figures["levels"]) {
    EXPECT_EQ(row["runs"], 20);
    EXPECT_EQ(row["errors"], 0);
    // winRate95 holds the lower bound, then the upper one, and the measured rate has to lie
    // between them.
    const double rate = row["winRate"], low = row["winRate95"][0], high = row["winRate95"][1];
    EXPECT_LE(low, rate);
    EXPECT_GE(high, rate);
    EXPECT_DOUBLE_EQ(rate, row["wins"].get<double>() / 20);
    int lost = 0;
    // With no errors, every run that was not won must be counted here once: 13 wins of 20 need
    // counts that add up to 7.
    for (const auto& [types, count] : row["lostByBarTypes"].items()) lost += count.get<int>();
    EXPECT_EQ(lost, 20 - row["wins"].get<int>());
    if (row["policy"] == "solver") {
      EXPECT_EQ(row["deals"]["winnable"].get<int>() + row["deals"]["unwinnable"].get<int>() +
                    row["deals"]["unknown"].get<int>(),
                20);
      // A deal proven winnable must be won by the solver policy. Wins may exceed that number,
      // since a deal left "unknown" can still be won.
      EXPECT_GE(row["wins"].get<int>(), row["deals"]["winnable"].get<int>());
    }
  }
  // A set row pools both levels: 2 times 20 runs.
  EXPECT_EQ(figures["set"][0]["runs"], 40);

  Stage::RgbaImage image;
  // ReadPng returns an empty string on success, so a failure shows its message in the comparison.
  ASSERT_EQ(Stage::ReadPng(chart, image), "");
  EXPECT_EQ(image.width, 960);
  EXPECT_EQ(image.height, 540);
}

TEST(LevelsSimulate, WrongCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  const std::string level = ManagerFixture("level15.txt");
  // Each case has one mistake in an otherwise complete command line. The trailing comma in
  // "greedy," makes a second policy with an empty name, which is refused and not skipped.
  const Case cases[] = {
      {{"simulate", "--difficulty", "3"}, "simulate takes LEVEL"},
      {{"simulate", level}, "needs --difficulty"},
      {{"simulate", level, "--difficulty", "3", "--policy", "clever"}, "unknown policy \"clever\""},
      {{"simulate", level, "--difficulty", "3", "--policy", "lookahead:9"}, "K from 1 to 6"},
      {{"simulate", level, "--difficulty", "3", "--policy", "greedy,"}, "unknown policy \"\""},
      {{"simulate", level, "--difficulty", "3", "--runs", "0"}, "--runs 0 is outside"},
      {{"simulate", level, "--difficulty", "3", "--jobs", "0"}, "--jobs 0 is outside"},
      {{"simulate", level, "--difficulty", "3", "--chart"}, "--chart needs a value"},
  };
  for (const auto& c : cases) {
    const Result r = Levels(c.args);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.mentions), std::string::npos) << r.output;
  }
  // A broken level or content folder fails the work, writing nothing.
  Testing::TempDir dir;
  // Both failing runs below are given this path, so the single check at the end covers them both.
  const std::string json = (dir / "out.json").string();
  Result r = Levels({"simulate", LevelFixture("broken_one_layer.txt"), "--difficulty", "3", "--json", json});
  EXPECT_EQ(r.status, 1) << r.output;
  // The level is good and the content folder exists but is empty, so the failure can only come
  // from the missing recipe.json.
  r = Levels({"simulate", level, "--difficulty", "3", "--content", dir.path().string(), "--json", json});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("no recipe.json"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(json));
}

}  // namespace
