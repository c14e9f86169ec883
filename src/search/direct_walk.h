#pragma once
// The walk of long pasted racks: the same selections in the same order as the generator
// gives them, but only the positions that can go on are visited. On a long rack the
// generator would step through every dead position of every prefix.

namespace lexitile {

class WalkState;

// Walks the selections of `smallest` up to `largest` positions. The words already listed
// in the walk's found set count as listed. With skipListed, spellings below which every
// word of the lengths searched is listed are dropped (WalkState::skipListedWords), which
// repays its set-up on long racks only.
void WalkDirectly(WalkState& walk, int smallest, int largest, bool skipListed = true);

} // namespace lexitile
