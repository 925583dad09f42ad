#pragma once
// The play-testing commands of the level tool.
#include <iosfwd>
#include <span>
#include <string>

namespace Levels {

// levels simulate LEVEL... --difficulty T [--sec S] [--runs N] [--seed N] [--policy P]
//   [--jobs J] [--json OUT] [--chart OUT.png] [--content DIR]
int Simulate(std::span<const std::string> args, std::ostream& out, std::ostream& err);
// levels solve LEVEL --difficulty T [--sec S] [--seed N] [--max-states M]
int Solve(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace Levels
