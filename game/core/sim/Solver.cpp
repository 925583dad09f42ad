/*
 * Searches tap orders on a PlayModel for one that clears the board, and ranks taps for the
 * policies. Solve runs a Search: it first follows the single line that BestTapAhead picks, then
 * tries taps in PromisingTaps order with backtracking, skipping states already in a StateSet. The
 * model is changed in place, so each Tap made here is matched by an Undo before control returns to
 * the caller.
 */
#include "game/core/sim/Solver.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Game::Korrow::Sim {
namespace {

// States known to lose, by their two keys; open addressing, the second key never 0.
class StateSet {
 public:
  StateSet() : slots_(1 << 12) {}

  // False when the state was there already.
  bool Insert(std::uint64_t key, std::uint64_t check) {
    // A second key of 0 marks an empty slot, so the low bit is forced on; checks 6 and 7 therefore
    // count as the same.
    check |= 1;
    // Staying at most half full leaves an empty slot for Place to stop at; with 4096 slots, the
    // insert after 2048 entries doubles the table.
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    if (!Place(slots_, key, check)) return false;
    ++size_;
    return true;
  }
  [[nodiscard]] std::uint64_t size() const { return size_; }

 private:
  using Slot = std::pair<std::uint64_t, std::uint64_t>;

  static bool Place(std::vector<Slot>& slots, std::uint64_t key, std::uint64_t check) {
    // The mask needs a power-of-two slot count, which 1 << 12 and doubling keep.
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(key) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (slot.second == 0) {
        slot = {key, check};
        return true;
      }
      if (slot.first == key && slot.second == check) return false;
    }
  }
  void Grow() {
    std::vector<Slot> bigger(slots_.size() * 2);
    for (const Slot& slot : slots_)
      if (slot.second != 0) Place(bigger, slot.first, slot.second);
    slots_ = std::move(bigger);
  }

  std::vector<Slot> slots_;
  std::uint64_t size_ = 0;
};

constexpr long kWin = 1'000'000'000;

long Leaf(const PlayModel& model) {
  int free = 0;
  model.ForEachFree([&](int) {
    ++free;
    return true;
  });
  // One tile fewer in the bar outweighs up to 99 more free tiles: bar 2 with 1 free gives -199,
  // bar 3 with 12 free gives -288.
  return -100L * model.BarCount() + free;
}

long ValueAhead(PlayModel& model, int tile, int depth) {
  const TapOutcome outcome = model.Tap(tile);
  long score = 0;
  if (outcome == TapOutcome::Won) {
    // The depth left ranks early wins and late losses higher: at depth 2 a win on the first tap
    // gives 1000000002, on the second 1000000001, and losses give the same numbers negated.
    score = kWin + depth;
  } else if (outcome == TapOutcome::Lost) {
    score = -kWin - depth;
  } else if (depth <= 1) {
    score = Leaf(model);
  } else {
    score = std::numeric_limits<long>::min();
    model.ForEachFree([&](int next) {
      score = std::max(score, ValueAhead(model, next, depth - 1));
      return score < kWin;  // a sure win needs no more looking
    });
  }
  model.Undo();
  return score;
}

class Search {
 public:
  Search(PlayModel& model, std::uint64_t maxStates) : model_(model), maxStates_(maxStates) {}

  SolveResult Run() {
    SolveResult result;
    seen_.Insert(model_.Key(), model_.Check());
    if (!model_.Won() && !model_.Lost() && Probe(result.taps)) {
      result.answer = SolveAnswer::Winnable;
    } else if (model_.Won()) {
      result.answer = SolveAnswer::Winnable;
    } else if (!model_.Lost() && Explore()) {
      result.answer = SolveAnswer::Winnable;
      result.taps.assign(path_.rbegin(), path_.rend());
    } else {
      result.answer = stopped_ ? SolveAnswer::Unknown : SolveAnswer::Unwinnable;
    }
    // A first line that wins in 60 taps gives 61: the starting state plus the probed taps.
    result.statesVisited = seen_.size() + probed_;
    return result;
  }

 private:
  // One line of the two-tap lookahead; true, with its taps, when it clears the board.
  bool Probe(std::vector<int>& taps) {
    TapOutcome outcome = TapOutcome::Playing;
    while (outcome == TapOutcome::Playing) {
      taps.push_back(BestTapAhead(model_, 2));
      outcome = model_.Tap(taps.back());
    }
    probed_ = taps.size();
    for (std::size_t i = 0; i < taps.size(); ++i) model_.Undo();
    if (outcome == TapOutcome::Won) return true;
    taps.clear();
    return false;
  }

  // True when a win was found; `path_` then holds its taps, last first.
  bool Explore() {
    for (const int tile : PromisingTaps(model_)) {
      const TapOutcome outcome = model_.Tap(tile);
      if (outcome == TapOutcome::Won) {
        model_.Undo();
        path_.push_back(tile);
        return true;
      }
      bool won = false;
      // A state met before was already searched through another tap order, so it is not entered
      // again; a new one counts towards maxStates_.
      if (outcome == TapOutcome::Playing && seen_.Insert(model_.Key(), model_.Check())) {
        if (seen_.size() >= maxStates_) stopped_ = true;
        won = !stopped_ && Explore();
      }
      model_.Undo();
      if (won) {
        path_.push_back(tile);
        return true;
      }
      // Here false means the limit was hit, not that the board is lost; Run reads stopped_ to tell
      // the two apart.
      if (stopped_) return false;
    }
    return false;
  }

  PlayModel& model_;
  std::uint64_t maxStates_;
  StateSet seen_;
  std::vector<int> path_;
  std::uint64_t probed_ = 0;
  bool stopped_ = false;
};

}  // namespace

std::vector<int> PromisingTaps(const PlayModel& model) {
  struct Candidate {
    int tile;
    int rank;  // lower first
  };
  std::vector<Candidate> candidates;
  model.ForEachFree([&](int tile) {
    const int after = model.BarCountAfter(tile);
    const int group = after == 0 ? 0 : after == 2 ? 1 : 2;
    // The group outweighs the uncovered tiles: completing a group and freeing 0 gives 0, matching
    // and freeing 3 gives 1021, any other tap freeing 5 gives 2043.
    candidates.push_back({tile, group * 1024 - model.WouldFree(tile)});
    return true;
  });
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
  std::vector<int> tiles;
  tiles.reserve(candidates.size());
  for (const Candidate& c : candidates) tiles.push_back(c.tile);
  return tiles;
}

int BestTapAhead(PlayModel& model, int depth) {
  int best = -1;
  long bestScore = std::numeric_limits<long>::min();
  for (const int tile : PromisingTaps(model)) {
    const long score = ValueAhead(model, tile, depth);
    if (score > bestScore) {
      bestScore = score;
      best = tile;
    }
  }
  return best;
}

SolveResult Solve(PlayModel& model, std::uint64_t maxStates) { return Search(model, maxStates).Run(); }

}  // namespace Game::Korrow::Sim
