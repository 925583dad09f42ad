#include "game/core/sim/Policies.h"

#include <charconv>
#include <vector>

namespace Game::Korrow::Sim {
namespace {

class RandomPolicy final : public Policy {
 public:
  int Choose(PlayModel& model, Random64& random) override {
    const std::vector<int> free = model.FreeTiles();
    return free[static_cast<std::size_t>(random.Below(static_cast<int>(free.size())))];
  }
};

// A tile that completes a group in the bar, then one that matches the bar, then the one
// that uncovers the most.
class GreedyPolicy final : public Policy {
 public:
  int Choose(PlayModel& model, Random64&) override { return PromisingTaps(model).front(); }
};

// The tap whose best continuation K taps deep ends best.
class LookaheadPolicy final : public Policy {
 public:
  explicit LookaheadPolicy(int depth) : depth_(depth) {}
  int Choose(PlayModel& model, Random64&) override { return BestTapAhead(model, depth_); }

 private:
  int depth_;
};

// Plays the solver's winning order when the deal has one, else as the greedy player.
class SolverPolicy final : public Policy {
 public:
  void Begin(PlayModel& model) override {
    const SolveResult result = Solve(model, kSolverPolicyStates);
    answer_ = result.answer;
    plan_ = result.taps;
    next_ = 0;
  }
  int Choose(PlayModel& model, Random64& random) override {
    if (next_ < plan_.size() && model.IsFree(plan_[next_])) return plan_[next_++];
    plan_.clear();
    return greedy_.Choose(model, random);
  }
  [[nodiscard]] std::optional<SolveAnswer> Answer() const override { return answer_; }

 private:
  GreedyPolicy greedy_;
  std::optional<SolveAnswer> answer_;
  std::vector<int> plan_;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<Policy> MakePolicy(std::string_view name, std::string& error) {
  if (name == "random") return std::make_unique<RandomPolicy>();
  if (name == "greedy") return std::make_unique<GreedyPolicy>();
  if (name == "solver") return std::make_unique<SolverPolicy>();
  constexpr std::string_view kLookahead = "lookahead:";
  if (name.starts_with(kLookahead)) {
    const std::string_view digits = name.substr(kLookahead.size());
    int depth = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), depth);
    if (ec == std::errc{} && end == digits.data() + digits.size() && depth >= 1 && depth <= 6)
      return std::make_unique<LookaheadPolicy>(depth);
    error = "lookahead:K takes K from 1 to 6, not \"" + std::string(digits) + "\"";
    return nullptr;
  }
  error = "unknown policy \"" + std::string(name) + "\" (random, greedy, lookahead:K or solver)";
  return nullptr;
}

}  // namespace Game::Korrow::Sim
