/*
 * Hands the arguments after the program name to `Levels::Run` and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "apps/levels/LevelsTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return Levels::Run(args, std::cout, std::cerr);
}
