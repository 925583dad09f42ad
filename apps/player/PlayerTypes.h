#pragma once
// Every type the game's files and scripts name, registered as the player does before its first
// scene; programs that run the game's content (tests, benchmarks) register the same set.
namespace Player {

void RegisterPlayerTypes();

}  // namespace Player
