#pragma once
// The program's one pseudo-random generator: the pool shuffle and the random tile draws
// both take their numbers from it.

#include <cstdint>
#include <random>

namespace lexitile {

using ProgramGenerator = std::mt19937_64;

ProgramGenerator& ProgramRandom();
void SeedProgramRandom(std::uint64_t seed);

// A uniformly distributed integer in 0..n-1; 0 when n is 0 or less.
int RandomBelow(int n);

// Puts entries 0..lastIndex of values into a uniformly random order (Fisher-Yates from the
// last index down); nothing happens when lastIndex is 0 or less.
void Shuffle(int* values, int lastIndex);

} // namespace lexitile
