/*
 * Registers cellSize for reflection, on top of the behaviour base.
 */
#include "game/core/analysis/Grid.h"

namespace Game::Korrow {

void Grid::Reflect(Stage::TypeBuilder<Grid>& t) { t.Base<Stage::Behaviour>().Field("cellSize", &Grid::cellSize); }

}  // namespace Game::Korrow
