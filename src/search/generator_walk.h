#pragma once
// The walk of one selection size through the shared generator Combos: every ordered
// selection of rack positions, in the generator's order.

namespace lexitile {

class WalkState;

// Walks the selections of r positions.
void WalkWithGenerator(WalkState& walk, int r);

} // namespace lexitile
