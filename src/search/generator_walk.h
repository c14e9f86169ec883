#pragma once
// The walk through a generator of ordered selections (TComboSet): every ordered selection of
// rack positions, in the generator's order, of all sizes at once.

class TComboSet;

namespace lexitile {

class WalkState;

// Walks the selections of `smallest` up to `largest` positions, through the search's own
// generator, which it prepares anew.
void WalkWithGenerator(WalkState& walk, TComboSet& generator, int smallest, int largest);

} // namespace lexitile
