#pragma once

namespace Game::Effects {

// Registers the reward effect components (coins, items, frame sequences, stars, particle
// effects) and the particle system with the type registry.
void RegisterEffectTypes();

}  // namespace Game::Effects
