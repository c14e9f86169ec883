#pragma once
// The walk through the shared generator Combos: every ordered selection of rack positions,
// in the generator's order, of all sizes at once.

namespace lexitile {

class WalkState;

// Walks the selections of `smallest` up to `largest` positions.
void WalkWithGenerator(WalkState& walk, int smallest, int largest);

} // namespace lexitile
