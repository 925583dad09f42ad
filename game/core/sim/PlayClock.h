#pragma once
// Moves the manual clock of a running app until nothing more is due: no tween running that
// ends, no routine waiting, no delayed call. Either frame by frame, or from one event to the
// next (a landing, the end of a wait, a slide) in single steps, where nothing happens between.
#include <cstdint>

#include "stage/time/App.h"

namespace Game::Korrow::Sim {

enum class Stepping { EventToEvent, FrameByFrame };

// Frames of 1/64 s, exact in binary.
inline constexpr double kSimFrame = 1.0 / 64;

// Steps until nothing is due or `maxSeconds` of game time have passed; false in that case.
bool RunToRest(Stage::App& app, Stepping stepping, double maxSeconds = 600);

}  // namespace Game::Korrow::Sim
