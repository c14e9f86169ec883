#pragma once
// The walk of long pasted racks: the same selections in the same order as the generator
// gives them, but only the positions that can go on are visited. On a long rack the
// generator would step through every dead position of every prefix.

#include "search/unfound_words.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace lexitile {

class WalkState;

class DirectWalk {
public:
    // Words already in found count as listed. With countUnlisted, spellings below which
    // every word of the lengths searched is listed are dropped (see UnfoundWords), which
    // pays on long racks only.
    DirectWalk(WalkState& walk, const FoundWordSet& found, bool countUnlisted = true);

    // Walks the selections of `smallest` up to `largest` positions.
    void walk(int smallest, int largest);

private:
    // The characters that the spellings of depth k - 1 can go on with.
    struct Following {
        std::uint32_t letters = 0; // folded "a".."z"
        bool anyUnit = false;      // some child is not a letter, or a surrogate waits
    };
    Following followingAt(int k) const;
    bool mayFollow(const Following& following, int k, int position) const;
    void collectPositions(int k, std::vector<int>& positions) const;
    void walkFrom(int k);

    WalkState& m_walk;
    std::optional<UnfoundWords> m_unfound;
    std::vector<std::vector<int>> m_positions; // by depth: the positions tried there
};

} // namespace lexitile
