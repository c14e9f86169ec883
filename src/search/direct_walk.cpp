#include "search/direct_walk.h"

#include "search/walk_state.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace lexitile {

namespace {

// Walks the selections that the walk state has been readied for, depth by depth.
class DirectWalk {
public:
    explicit DirectWalk(WalkState& walk)
        : m_walk(walk), m_positions(static_cast<std::size_t>(walk.largestSize()) + 1) {}

    void walkFrom(int k);

private:
    // The characters that the spellings of depth k - 1 can go on with.
    struct Following {
        std::uint32_t letters = 0; // folded "a".."z"
        bool anyUnit = false;      // some child is not a letter, or a surrogate waits
    };
    Following followingAt(int k) const;
    bool mayFollow(const Following& following, int k, int position) const;
    void collectPositions(int k, std::vector<int>& positions) const;

    WalkState& m_walk;
    std::vector<std::vector<int>> m_positions; // by depth: the positions tried there
};

DirectWalk::Following DirectWalk::followingAt(int k) const {
    const WordIndex& words = m_walk.words();
    Following following;
    const auto addChildren = [&](const Spelling& spelling) {
        if (spelling.pendingHigh != 0) {
            following.anyUnit = true;
            return;
        }
        const WordIndex::StateId state = spelling.way.state;
        if (words.childrenAllLetters(state)) {
            following.letters |= words.childLetters(state);
            return;
        }
        const WordIndex::EdgeId last = words.edgesEnd(state);
        for (WordIndex::EdgeId edge = 0; edge < last; ++edge) {
            const char16_t unit = words.unitOf(state, edge);
            if (IsFoldedLetter(unit))
                following.letters |= FoldedLetterBit(unit);
            else
                following.anyUnit = true;
        }
    };
    const Layer& before = m_walk.layer(k - 1);
    if (m_walk.unplacedMatter(k))
        std::for_each(before.unplaced.begin(), before.unplaced.end(), addChildren);
    std::for_each(before.placed.begin(), before.placed.end(), addChildren);
    return following;
}

// False only when no spelling of depth k - 1 has a child for the character at position.
bool DirectWalk::mayFollow(const Following& following, int k, int position) const {
    return m_walk.mayFollow(following.letters, following.anyUnit, k, position);
}

// The positions worth trying at depth k, rising: of each character that may follow, its
// first free position only (a later one repeats it, see WalkState::firstFreeTwin). Letter
// tiles are looked up from the letters that may follow, which deep in a word are few.
void DirectWalk::collectPositions(int k, std::vector<int>& positions) const {
    const RackTiles& rack = m_walk.rack();
    const Following following = followingAt(k);
    positions.clear();
    const auto addFirstFree = [&](const RackTiles::Group& twins) {
        if (const int position = m_walk.firstFreeTwin(twins, k); position != 0)
            positions.push_back(position);
    };
    std::uint32_t letters = following.anyUnit ? AllFoldedLetters : following.letters;
    for (; letters != 0; letters &= letters - 1) {
        if (const RackTiles::Group* twins = rack.letterGroup(std::countr_zero(letters)))
            addFirstFree(*twins);
    }
    for (const RackTiles::Group* twins : rack.otherGroups()) {
        if (mayFollow(following, k, twins->front()))
            addFirstFree(*twins);
    }
    std::sort(positions.begin(), positions.end());
}

void DirectWalk::walkFrom(int k) {
    std::vector<int>& positions = m_positions[static_cast<std::size_t>(k)];
    collectPositions(k, positions);
    for (const int p : positions) {
        m_walk.choose(k, p);
        if (m_walk.layer(k).dead())
            continue;
        m_walk.listWords(k);
        if (k < m_walk.largestSize())
            walkFrom(k + 1);
    }
}

} // namespace

void WalkDirectly(WalkState& walk, int smallest, int largest, bool skipListed) {
    if (skipListed)
        walk.skipListedWords(smallest, largest);
    if (!walk.startSelectionSizes(smallest, largest))
        return;
    DirectWalk(walk).walkFrom(1);
    walk.flushWords();
}

} // namespace lexitile
