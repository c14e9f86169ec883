/*
 * Keeps one generator behind all draws made here, so seeding it restarts the sequence that
 * RandomBelow and Shuffle consume.
 */
#include "game/random.h"

#include <utility>

namespace lexitile {

ProgramGenerator& ProgramRandom() {
    static ProgramGenerator generator;
    return generator;
}

void SeedProgramRandom(std::uint64_t seed) {
    ProgramRandom().seed(seed);
}

int RandomBelow(int n) {
    if (n <= 0)
        return 0;
    std::uniform_int_distribution<int> draw(0, n - 1);
    return draw(ProgramRandom());
}

// lastIndex is inclusive, and j may equal i, which lets an element stay in place.
void Shuffle(int* values, int lastIndex) {
    for (int i = lastIndex; i >= 1; --i) {
        const int j = RandomBelow(i + 1);
        std::swap(values[i], values[j]);
    }
}

} // namespace lexitile
