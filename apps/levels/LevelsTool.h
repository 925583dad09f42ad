#pragma once
// The level designer's tool: convert compact layouts, export coverage, check level files,
// trial deals and the lowest secondary difficulty.
#include <iosfwd>
#include <span>
#include <string>

namespace Levels {

// Exit codes: 0 done, 1 the level is broken or the work failed, 2 the command line is wrong.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// Runs one command line (without the program name).
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace Levels
