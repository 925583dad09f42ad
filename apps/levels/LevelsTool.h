#pragma once
// The level designer's tool: convert compact layouts, export coverage, check level files,
// trial deals and the lowest secondary difficulty.
#include <iosfwd>
#include <span>
#include <string>

#include "apps/levels/CommandLine.h"

namespace Levels {

// Runs one command line (without the program name).
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace Levels
