/*
 * Plays a level in the running game and mirrors each accepted tap on a PlayModel, ending the run
 * when the two differ. Play and Replay each open a Session, which sets the board up, taps tiles
 * and, in Play, continues after a loss. SetUp has to succeed first, because it fills the tile list
 * and builds the model that the taps use. A problem travels as text in the RunRecord plus a false
 * or empty result, on which the caller stops.
 */
#include "game/core/sim/PlayRunner.h"

#include <algorithm>
#include <unordered_map>

#include "game/core/sim/Random64.h"
#include "stage/random/Random.h"
#include "stage/ui/PointerEvents.h"

namespace Game::Korrow::Sim {

// For one batch seed, different run numbers give different results: they start the generator from
// different states, and its step maps each state to its own output.
std::uint64_t RunSeed(std::uint64_t seed, std::uint64_t run) {
  Random64 mix(seed * 0x2545f4914f6cdd1dULL + run);
  return mix.Next();
}

// One run on the manager: its set-up, the taps, the continues, and the watch on the events.
class PlayRunner::Session {
 public:
  Session(Stage::App& app, LevelManager& manager, const LevelData& level, const RunSettings& settings)
      : app_(app), manager_(manager), level_(level), settings_(settings) {
    // Both callbacks capture this, so the session can be neither copied nor moved and has to
    // unbind them before it goes.
    victoryToken_ = manager_.BindVictoryEvent([this] { ++victories_; });
    failedToken_ = manager_.BindFailedEvent([this] { ++failures_; });
  }
  ~Session() {
    manager_.UnBindVictoryEvent(victoryToken_);
    manager_.UnBindFailedEvent(failedToken_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Valid only after SetUp has returned true, as the model is built in its last step.
  PlayModel& model() { return *model_; }
  [[nodiscard]] double seconds() const { return app_.time().time - start_; }

  // Deals from `runSeed` (or gives the tiles `types`), flies the layers in and builds the model.
  bool SetUp(std::uint64_t runSeed, std::span<const std::int32_t> types, RunRecord& record) {
    manager_.ResetValues();
    // The seed goes in before LoadData, so that anything loading draws from Stage::Random starts
    // from runSeed.
    Stage::Random::Seed(runSeed);
    if (!manager_.LoadData(level_, settings_.difficulty, settings_.secDifficulty))
      return Fail(record, "the level manager could not set the level up");
    tiles_.clear();
    byId_.clear();
    for (std::size_t i = 0; i < level_.b.size(); ++i) {
      const auto found = manager_.BlockDic().find(level_.b[i].id);
      if (found == manager_.BlockDic().end() || !found->second)
        return Fail(record, "tile id " + std::to_string(level_.b[i].id) + " has no tile on the board");
      tiles_.push_back(found->second);
      byId_[level_.b[i].id] = static_cast<int>(i);
      // A given deal overwrites the loaded types before LevelStart and before the model reads
      // them; it needs one entry per tile.
      if (!types.empty()) found->second->SetType(types[i]);
    }
    start_ = app_.time().time;
    manager_.LevelStart();
    if (!RunToRest(app_, settings_.stepping)) return Fail(record, "the fly-in never came to rest");
    return BuildModel(record);
  }

  // Taps the tile as a finger would and plays on until the bar is at rest.
  std::optional<TapOutcome> Tap(int tile, RunRecord& record) {
    Block* block = tiles_[static_cast<std::size_t>(tile)].get();
    const std::string name = "tile id " + std::to_string(level_.b[static_cast<std::size_t>(tile)].id);
    if (!block || !block->IsOnDeck() || !block->IsTopObj() || !block->IsInteractable()) {
      Fail(record, name + " is free in the model but takes no tap in the game");
      return std::nullopt;
    }
    // Noted before the click, so a tap that the bar refuses or that ends in a disagreement still
    // stands last in the record.
    record.tapped.push_back(block->ID());
    // The counters run on through the whole session, so only their rise during this tap tells its
    // outcome; a second loss moves failures_ from 1 to 2.
    const int victoriesBefore = victories_, failuresBefore = failures_;
    Stage::PointerEventData finger;
    block->OnPointerEnter(finger);
    block->OnPointerClick(finger);
    block->OnPointerExit(finger);
    // A taken tile leaves the deck during the click itself. The model is tapped only after this
    // check, so a refused click does not change it.
    if (block->IsOnDeck()) {
      Fail(record, "the bar did not take " + name);
      return std::nullopt;
    }
    const TapOutcome outcome = model_->Tap(tile);
    if (!RunToRest(app_, settings_.stepping)) {
      Fail(record, "the game never came to rest after " + name);
      return std::nullopt;
    }
    const bool won = victories_ > victoriesBefore, failed = failures_ > failuresBefore;
    // Both events have to match the model: Won needs a victory and no failure, Lost a failure and
    // no victory, Playing neither.
    if (won != (outcome == TapOutcome::Won) || failed != (outcome == TapOutcome::Lost)) {
      Fail(record, "after " + name + " the game " +
                       (won      ? "won"
                        : failed ? "failed"
                                 : "went on") +
                       " but the model " +
                       (outcome == TapOutcome::Won    ? "won"
                        : outcome == TapOutcome::Lost ? "failed"
                                                      : "went on"));
      return std::nullopt;
    }
    if (!Agrees(record, name)) return std::nullopt;
    return outcome;
  }

  // The continue after a failure: the game takes tiles back and rearranges the board.
  bool Continue(RunRecord& record) {
    // The model does not follow what a continue does to the board, so it is built anew from the
    // game once that is at rest.
    manager_.Retry();
    if (!RunToRest(app_, settings_.stepping)) return Fail(record, "the continue never came to rest");
    return BuildModel(record);
  }

 private:
  bool Fail(RunRecord& record, std::string problem) {
    record.error = std::move(problem);
    return false;
  }

  [[nodiscard]] bool OnBoard(std::size_t tile) const {
    const Block* block = tiles_[tile].get();
    return block && block->IsOnDeck() && manager_.BlockDic().contains(level_.b[tile].id);
  }

  // The model of the board as the game has it now.
  bool BuildModel(RunRecord& record) {
    const std::size_t n = level_.b.size();
    std::vector<std::int32_t> types(n);
    std::vector<bool> onBoard(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Block* block = tiles_[i].get();
      // A tile whose reference is empty can no longer tell its type, so the previous model
      // supplies it; on the first build there is none and the type is 0.
      types[i] = block ? block->type : model_ ? model_->TypeOf(static_cast<int>(i)) : 0;
      onBoard[i] = OnBoard(i);
    }
    std::vector<int> bar;
    const ClearBar* clearBar = manager_.clearBar.get();
    if (!clearBar) return Fail(record, "the level manager has no clear bar");
    for (const auto& ref : clearBar->CurrentList())
      if (const Block* block = ref.get()) {
        const auto found = byId_.find(block->ID());
        if (found == byId_.end()) return Fail(record, "the bar holds a tile of no record");
        bar.push_back(found->second);
      }
    std::string error;
    // The old model may be replaced only now, after the loop above has taken the types of missing
    // tiles from it.
    model_ = PlayModel::Build(level_, types, clearBar->ClearCount(), error);
    if (!model_) return Fail(record, error);
    model_->SetState(onBoard, bar);
    return Agrees(record, "set-up");
  }

  // The same tiles free and the same bar in the game and in the model.
  bool Agrees(RunRecord& record, const std::string& after) {
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
      const Block* block = tiles_[i].get();
      const bool free = OnBoard(i) && block->IsTopObj();
      if (free != model_->IsFree(static_cast<int>(i)))
        return Fail(record, "after " + after + ": tile id " + std::to_string(level_.b[i].id) + " is " +
                                (free ? "free" : "not free") + " in the game but not in the model");
    }
    std::vector<std::int32_t> bar;
    if (const ClearBar* clearBar = manager_.clearBar.get())
      for (const auto& ref : clearBar->CurrentList())
        if (const Block* block = ref.get()) bar.push_back(block->type);
    // The order in the bar does not count: types 3, 1, 3 are compared as 1, 3, 3.
    std::sort(bar.begin(), bar.end());
    if (bar != model_->BarContents()) return Fail(record, "after " + after + ": the bar differs from the model's");
    return true;
  }

  Stage::App& app_;
  LevelManager& manager_;
  const LevelData& level_;
  const RunSettings& settings_;
  std::vector<Stage::Ref<Block>> tiles_;  // by tile number (file order)
  std::unordered_map<std::int32_t, int> byId_;
  std::optional<PlayModel> model_;
  double start_ = 0;
  int victories_ = 0;
  int failures_ = 0;
  LevelManager::Token victoryToken_ = 0;
  LevelManager::Token failedToken_ = 0;
};

// Taps until a win, an error or a loss with no continue left. A loss on tap 40, one continue and a
// win 12 taps later give taps 40, continues 1, won false and 52 entries in tapped.
RunRecord PlayRunner::Play(const LevelData& level, const RunSettings& settings, std::uint64_t runSeed, Policy& policy) {
  RunRecord record;
  Session session(app_, manager_, level, settings);
  if (!session.SetUp(runSeed, {}, record)) return record;
  // The player draws from a generator of its own, so the number of draws a policy makes does not
  // shift Stage::Random.
  Random64 random(runSeed ^ 0x706c61796572ULL);
  policy.Begin(session.model());
  record.solvable = policy.Answer();
  int continues = 0;
  bool failedOnce = false;
  while (true) {
    // Choose needs at least one free tile; the random policy would otherwise take a remainder by
    // zero.
    if (session.model().FreeTiles().empty()) {
      record.error = "no free tile on a board that is not clear";
      break;
    }
    const std::optional<TapOutcome> outcome = session.Tap(policy.Choose(session.model(), random), record);
    if (!outcome) break;
    if (!failedOnce) ++record.taps;
    if (*outcome == TapOutcome::Won) {
      record.won = continues == 0;
      record.continues = continues;
      break;
    }
    if (*outcome == TapOutcome::Lost) {
      if (!failedOnce) record.lostBarTypes = session.model().BarTypes();
      failedOnce = true;
      // With the limit at 5 the sixth loss ends the run, and record.continues keeps its -1.
      if (continues == settings.maxContinues || !session.Continue(record)) break;
      ++continues;
      policy.Begin(session.model());
    }
  }
  playedSeconds_ += session.seconds();
  return record;
}

// Turns ids into file positions and taps them without a policy. A list that runs out before a win
// or a loss leaves won false, continues -1 and error empty.
RunRecord PlayRunner::Replay(const LevelData& level, const RunSettings& settings, std::span<const std::int32_t> types,
                             std::span<const std::int32_t> tileIds) {
  RunRecord record;
  Session session(app_, manager_, level, settings);
  // The seed is fixed at 0, since types replaces the dealt tiles; with an empty types the deal of
  // seed 0 is played.
  if (!session.SetUp(0, types, record)) return record;
  for (const std::int32_t id : tileIds) {
    auto it = std::find_if(level.b.begin(), level.b.end(), [&](const BlockData& b) { return b.id == id; });
    if (it == level.b.end()) {
      record.error = "tile id " + std::to_string(id) + " is not in the level";
      break;
    }
    const std::optional<TapOutcome> outcome = session.Tap(static_cast<int>(it - level.b.begin()), record);
    if (!outcome) break;
    ++record.taps;
    if (*outcome == TapOutcome::Won) {
      record.won = true;
      record.continues = 0;
      break;
    }
    if (*outcome == TapOutcome::Lost) {
      record.lostBarTypes = session.model().BarTypes();
      break;
    }
  }
  playedSeconds_ += session.seconds();
  return record;
}

}  // namespace Game::Korrow::Sim
