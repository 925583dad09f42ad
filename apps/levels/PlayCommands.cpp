/*
 * Runs the two commands that play levels: one simulates many games with automatic players and
 * reports figures, the other searches a single deal for a way to win. Both parse and range-check
 * their options before loading levels, and refuse levels that cannot be dealt. Simulate gathers
 * levels, policies and settings in a Batch, has RunBatch play it, and cuts the flat list of
 * records into blocks to summarise. Solve makes a trial deal, builds a PlayModel from its labels
 * and prints the solver's answer.
 */
#include "apps/levels/PlayCommands.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "apps/levels/CommandLine.h"
#include "apps/levels/PlayScene.h"
#include "apps/levels/SimBatch.h"
#include "apps/levels/SimReport.h"
#include "apps/levels/TrialDeal.h"
#include "apps/support/ProgressLine.h"
#include "game/core/sim/Policies.h"
#include "game/core/sim/Solver.h"
#include "stage/files/AtomicWrite.h"
#include "stage/render/Png.h"

namespace fs = std::filesystem;

namespace Levels {
namespace {

using Game::Korrow::Sim::SolveAnswer;

// Goes into the batch settings, the table and the JSON, which have to agree on it.
constexpr int kMaxContinues = 5;

// Cuts at each comma and keeps empty pieces. For "greedy,solver", the first comma is at 6 and
// start moves to 7; no further comma is found, so the end, 13, is used and start becomes 14, which
// ends the loop. An empty text yields one empty name, which is left for the policy check to judge.
std::vector<std::string> SplitPolicies(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    names.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

// Gives the default only when the option is absent; a given value comes back unchecked, so callers
// test the range.
std::int64_t NumberOr(const Arguments& a, std::string_view name, std::int64_t otherwise) {
  const auto found = a.numbers.find(name);
  return found == a.numbers.end() ? otherwise : found->second;
}

}  // namespace

int Simulate(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  int status = kOk;
  auto parsed = ParseArguments(args, {"--difficulty", "--sec", "--runs", "--seed", "--jobs"},
                               {"--policy", "--json", "--chart", "--content"}, err, status);
  if (!parsed) return status;
  if (parsed->positional.empty()) return Usage(err, "simulate takes LEVEL... --difficulty T");
  const auto dealt = ReadDealOptions(parsed->numbers, "simulate", err, status);
  if (!dealt) return status;
  const std::int64_t runs = NumberOr(*parsed, "--runs", 200);
  // The upper limit also keeps the later conversion to int from losing anything.
  if (runs < 1 || runs > 1'000'000) return Usage(err, "--runs " + std::to_string(runs) + " is outside 1..1000000");
  const std::int64_t jobs = NumberOr(*parsed, "--jobs", 1);
  if (jobs < 1 || jobs > 256) return Usage(err, "--jobs " + std::to_string(jobs) + " is outside 1..256");
  const auto texts = parsed->texts;
  const std::vector<std::string> policies = SplitPolicies(texts.contains("--policy") ? texts.at("--policy") : "greedy");
  // The policy made here is thrown away; making it shows a wrong name as a usage error before any
  // level is loaded.
  for (const std::string& name : policies) {
    std::string error;
    if (!Game::Korrow::Sim::MakePolicy(name, error)) return Usage(err, "--policy: " + error);
  }

  Batch batch;
  batch.policies = policies;
  batch.settings = {dealt->difficulty, dealt->sec, kMaxContinues, Game::Korrow::Sim::Stepping::EventToEvent};
  batch.seed = static_cast<std::uint64_t>(dealt->seed);
  batch.runs = static_cast<int>(runs);
  batch.jobs = static_cast<int>(jobs);
  // One level that cannot be loaded or dealt stops the whole command, so the figures for the set
  // never leave out a level silently.
  for (const std::string& path : parsed->positional) {
    auto level = LoadLevel(path, err);
    if (!level) return kFailed;
    if (!Dealable(path, *level, err)) return kFailed;
    batch.levels.push_back(std::move(*level));
  }

  // Outputs are refused before the work, not after it.
  for (const char* output : {"--json", "--chart"})
    if (texts.contains(output))
      if (auto refused = Stage::Files::CheckReplaceable(texts.at(output)); !refused.empty())
        return Failed(err, refused);
  auto progress = Tools::ProgressLine::OnStandardError();
  progress.Show("simulating: building the game's content");
  // The built content and the batch's working files lie in this folder, so the object has to live
  // until RunBatch has returned.
  ScratchFolder scratch;
  batch.scratch = scratch.path();
  batch.content = scratch.path() / "content";
  const fs::path content = texts.contains("--content") ? fs::path(texts.at("--content")) : DefaultContentFolder();
  if (auto problem = BuildPlayContent(content, batch.content); !problem.empty()) return Failed(err, problem);

  const BatchResult result =
      RunBatch(batch, [&](std::size_t done, std::size_t total) { progress.Show("simulating", done, total, "runs"); });
  progress.Finish();
  if (!result.error.empty()) return Failed(err, result.error);

  std::vector<Figures> levels, set;
  const auto perLevel = static_cast<std::size_t>(runs);
  int failedRuns = 0;
  // Policies form the outer loop so that `all` can collect one policy's records over the levels
  // for its "set" row.
  for (std::size_t p = 0; p < policies.size(); ++p) {
    std::vector<Game::Korrow::Sim::RunRecord> all;
    for (std::size_t l = 0; l < batch.levels.size(); ++l) {
      // Records lie by level, then policy, then run. With 2 policies and 200 runs, level 1 with
      // policy 0 starts at (1 * 2 + 0) * 200 = 400 and ends before 600. This must match the order
      // in which RunBatch fills them.
      const auto begin = result.records.begin() + static_cast<std::ptrdiff_t>((l * policies.size() + p) * perLevel);
      std::vector<Game::Korrow::Sim::RunRecord> records(begin, begin + static_cast<std::ptrdiff_t>(perLevel));
      all.insert(all.end(), records.begin(), records.end());
      levels.push_back(Summarise(parsed->positional[l], policies[p], records));
      failedRuns += levels.back().errors;
    }
    set.push_back(Summarise("set", policies[p], all));
  }
  // Levels in file order, each with its policies together.
  std::stable_sort(levels.begin(), levels.end(), [&](const Figures& a, const Figures& b) {
    // The position of the path on the command line is the sort key. Two levels A and B with two
    // policies arrive as A1 B1 A2 B2 and leave as A1 A2 B1 B2; the stable sort keeps the policies
    // in their given order.
    const auto index = [&](const Figures& f) {
      return std::find(parsed->positional.begin(), parsed->positional.end(), f.level) - parsed->positional.begin();
    };
    return index(a) < index(b);
  });
  std::vector<Figures> rows = levels;
  // For a single level the set rows would just repeat its figures, so the table leaves them out;
  // the JSON receives them either way.
  if (batch.levels.size() > 1) rows.insert(rows.end(), set.begin(), set.end());
  PrintTable(out, rows, kMaxContinues);

  if (texts.contains("--json"))
    if (auto problem = Stage::Files::WriteAtomically(texts.at("--json"), ToJson(levels, set, kMaxContinues));
        !problem.empty())
      return Failed(err, problem);
  if (texts.contains("--chart"))
    if (auto problem = Stage::WritePng(DrawChart(levels, policies), texts.at("--chart")); !problem.empty())
      return Failed(err, problem);
  // Checked last, so the table and files are there to look at even though the exit status is 1.
  if (failedRuns > 0)
    return Failed(err, std::to_string(failedRuns) + " runs could not be played to the end (see the table)");
  return kOk;
}

int Solve(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  int status = kOk;
  auto parsed = ParseArguments(args, {"--difficulty", "--sec", "--seed", "--max-states"}, {}, err, status);
  if (!parsed) return status;
  if (parsed->positional.size() != 1) return Usage(err, "solve takes one LEVEL --difficulty T");
  const auto dealt = ReadDealOptions(parsed->numbers, "solve", err, status);
  if (!dealt) return status;
  // Bounds the search: when it ends without a decision the answer is "unknown", and a larger
  // --max-states may settle it.
  const std::int64_t maxStates = NumberOr(*parsed, "--max-states", 2'000'000);
  if (maxStates < 1) return Usage(err, "--max-states " + std::to_string(maxStates) + " is not a positive number");

  const std::string& path = parsed->positional.front();
  auto level = LoadLevel(path, err);
  if (!level) return kFailed;
  if (!Dealable(path, *level, err)) return kFailed;
  // The same deal as the deal command makes from the same options, so its printed labels belong to
  // this answer.
  const auto deal = TrialDeal(path, *level, *dealt, err);
  if (!deal) return kFailed;
  std::string error;
  auto model =
      Game::Korrow::Sim::PlayModel::Build(*level, LabelsByTile(*level, *deal), Game::Korrow::Sim::kBarSlots, error);
  if (!model) return Failed(err, path + ": " + error);
  const auto result = Game::Korrow::Sim::Solve(*model, static_cast<std::uint64_t>(maxStates));
  switch (result.answer) {
    case SolveAnswer::Winnable: {
      out << "winnable " << result.taps.size() << "\n";
      // The taps are the model's own tile indices; TileId turns them back into the ids used in the
      // level file.
      for (std::size_t i = 0; i < result.taps.size(); ++i) out << (i ? " " : "") << model->TileId(result.taps[i]);
      out << "\n";
      break;
    }
    case SolveAnswer::Unwinnable: out << "unwinnable\n"; break;
    case SolveAnswer::Unknown: out << "unknown\n"; break;
  }
  // Printed for each of the three answers. "unwinnable" and "unknown" also return kOk, since they
  // are results and not failures, so a script has to read the first line.
  out << "states visited " << result.statesVisited << "\n";
  return kOk;
}

}  // namespace Levels
