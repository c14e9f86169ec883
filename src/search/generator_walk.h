#pragma once
// The walk through the shared generator Combos: every ordered selection of rack positions,
// in the generator's order, of all sizes at once.

#include <cstddef>
#include <limits>

namespace lexitile {

class WalkState;

// Walks the selections of `smallest` up to `largest` positions; true once done. With a
// budget, gives up as soon as more than that many positions have been chosen (see
// WalkState::chooseCount), and returns false having listed nothing: the words it noted
// are marked in the walk's found set, and the walk is spent.
bool WalkWithGenerator(WalkState& walk, int smallest, int largest,
                       std::size_t budget = std::numeric_limits<std::size_t>::max());

} // namespace lexitile
