#include "search/generator_walk.h"

#include "search/walk_state.h"

#include "combinatorics/combo_set.h"

#include <algorithm>

namespace lexitile {

void WalkWithGenerator(WalkState& walk, TComboSet& generator, int smallest, int largest) {
    if (!walk.startSelectionSizes(smallest, largest))
        return;
    // The selections of the largest size, whose first k positions are, in the same order,
    // the selections of k positions.
    const int r = walk.largestSize();
    const int n = walk.rack().size();
    generator.Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n), gtPermLex);
    int spelt = 0; // the depths whose layers hold the current selection's spellings
    // The next selection to walk is the first one whose first `differIn` positions differ
    // from those of this one (all r of them: the plain next one).
    int differIn = r;
    while (const int changed = generator.SkipPrefixAndNext(differIn)) {
        // The depths before the first changed position are spelt as they stand.
        int k = std::min(changed, spelt + 1);
        spelt = k - 1;
        for (; k <= r; ++k) {
            const int p = static_cast<int>(generator.Chosen[k]);
            if (walk.repeatsEarlierTwin(p, k) || !walk.mayFollow(k, p))
                break;
            walk.choose(k, p);
            spelt = k;
            if (walk.layer(k).dead())
                break;
            walk.listWords(k);
        }
        // Every selection that begins as this one does up to the depth where it stopped
        // spells nothing new; past the last rack position, the one a depth shorter is
        // spent too, and at the first depth the whole walk is.
        const int stopped = std::min(k, r);
        differIn = stopped;
        if (generator.Chosen[stopped] == n) {
            if (stopped == 1)
                break;
            differIn = stopped - 1;
        }
    }
    walk.flushWords();
}

} // namespace lexitile
