#pragma once
// The successor steps of the two ordered-selection types. They live in a header of their
// own so that the benchmark can run the gtPermLex step with either free-value scan on
// exactly the code the generator uses.

#include "combinatorics/combo_set.h"

#include <bit>
#include <cstdint>

namespace lexitile::combo_detail {

using ValueMarks = std::int64_t[TComboSet::ArraySize];

// The smallest w >= v whose InUse entry is 0. The entry N + 1 is never marked while a
// gtPermLex enumeration runs, so the scan ends at N + 1 at the latest.
inline std::int64_t FreeValueAtOrAbovePlain(const ValueMarks& inUse, std::int64_t v) {
    while (inUse[v] != 0)
        ++v;
    return v;
}

// The same scan testing five entries per pass. It tests them in order and returns at the
// first free one, so it never reads further than the plain loop does.
inline std::int64_t FreeValueAtOrAboveUnrolled(const ValueMarks& inUse, std::int64_t v) {
    for (;; v += 5) {
        if (inUse[v] == 0)
            return v;
        if (inUse[v + 1] == 0)
            return v + 1;
        if (inUse[v + 2] == 0)
            return v + 2;
        if (inUse[v + 3] == 0)
            return v + 3;
        if (inUse[v + 4] == 0)
            return v + 4;
    }
}

using FreeValueScan = std::int64_t (*)(const ValueMarks&, std::int64_t);

// gtPermLex: advance the rightmost position that can take a larger free value, then
// refill the positions after it with the smallest free values in increasing order.
// A position holding N + 1 (the placeholder SkipPrefix leaves) has no larger value and
// is simply released.
//
// The step from position `from`, for a selection whose positions after it are released
// already: the rightmost position that can advance is then `from` or one before it.
// Returns the position that advanced (the first whose value changed), 0 for none.
template <FreeValueScan FreeValueAtOrAbove>
inline std::int64_t PermLexStepFrom(TComboSet& set, std::int64_t from) {
    const std::int64_t n = set.N;
    const std::int64_t r = set.R;
    std::int64_t j = from;
    for (;;) {
        std::int64_t v = set.Chosen[j] + 1;
        if (v <= n)
            v = FreeValueAtOrAbove(set.InUse, v);
        if (v <= n) {
            set.InUse[set.Chosen[j]] = 0;
            set.InUse[v] = 1;
            set.Chosen[j] = v;
            break;
        }
        if (j == 1)
            return 0; // position 1 keeps its value and its mark
        set.InUse[set.Chosen[j]] = 0;
        --j;
    }
    std::int64_t v = 1;
    for (std::int64_t p = j + 1; p <= r; ++p) {
        v = FreeValueAtOrAbove(set.InUse, v);
        set.Chosen[p] = v;
        set.InUse[v] = 1;
        ++v;
    }
    return j;
}

template <FreeValueScan FreeValueAtOrAbove> inline bool PermLexStep(TComboSet& set) {
    return PermLexStepFrom<FreeValueAtOrAbove>(set, set.R) != 0;
}

// The largest N for which PermLexStepFromMask keeps every value, N + 1 included, in the
// bits of one 64-bit word.
inline constexpr std::int64_t MaskStepLimit = 62;

// PermLexStepFrom with the values of the positions before the one being advanced taken as
// the bits of a mask instead of scanning InUse: the free values above a position's, and
// the smallest free ones for the refill, come from bit operations, with no branch on what
// each entry holds. The same steps, the same InUse and Chosen; for N up to MaskStepLimit.
inline std::int64_t PermLexStepFromMask(TComboSet& set, std::int64_t from) {
    const std::int64_t n = set.N;
    const std::int64_t r = set.R;
    const std::uint64_t values = ((std::uint64_t{2} << n) - 1) & ~std::uint64_t{1}; // 1..N
    const auto bit = [](std::int64_t value) { return std::uint64_t{1} << value; };
    // The values held before position j (a placeholder's 0 or N + 1 lies outside values).
    std::uint64_t before = 0;
    for (std::int64_t p = 1; p < from; ++p)
        before |= bit(set.Chosen[p]);
    std::int64_t j = from;
    for (;;) {
        const std::int64_t held = set.Chosen[j];
        // Bit held + 1 and up; none past N + 1 (2 << 63 is 0 in unsigned arithmetic).
        const std::uint64_t larger = values & ~before & ~((std::uint64_t{2} << held) - 1);
        if (larger != 0) {
            const std::int64_t v = std::countr_zero(larger);
            set.InUse[held] = 0;
            set.InUse[v] = 1;
            set.Chosen[j] = v;
            before |= bit(v);
            break;
        }
        if (j == 1)
            return 0; // position 1 keeps its value and its mark
        set.InUse[held] = 0;
        --j;
        before &= ~bit(set.Chosen[j]);
    }
    std::uint64_t free = values & ~before;
    for (std::int64_t p = j + 1; p <= r; ++p) {
        const std::int64_t v = std::countr_zero(free);
        free &= free - 1;
        set.Chosen[p] = v;
        set.InUse[v] = 1;
    }
    return j;
}

// gtPermLexDown, the mirror image: advance the rightmost position that can take a smaller
// free value, then refill with the largest free values in decreasing order. A position
// holding 0 (the placeholder SkipPrefix leaves) has no smaller value and is released;
// InUse[0] is never marked for this type, so clearing it is harmless.
inline std::int64_t PermLexDownStepFrom(TComboSet& set, std::int64_t from) {
    const std::int64_t n = set.N;
    const std::int64_t r = set.R;
    std::int64_t j = from;
    for (;;) {
        std::int64_t v = set.Chosen[j] - 1;
        while (v >= 1 && set.InUse[v] != 0)
            --v;
        if (v >= 1) {
            set.InUse[set.Chosen[j]] = 0;
            set.InUse[v] = 1;
            set.Chosen[j] = v;
            break;
        }
        if (j == 1)
            return 0;
        set.InUse[set.Chosen[j]] = 0;
        --j;
    }
    std::int64_t v = n;
    for (std::int64_t p = j + 1; p <= r; ++p) {
        while (set.InUse[v] != 0)
            --v;
        set.Chosen[p] = v;
        set.InUse[v] = 1;
        --v;
    }
    return j;
}

inline bool PermLexDownStep(TComboSet& set) {
    return PermLexDownStepFrom(set, set.R) != 0;
}

} // namespace lexitile::combo_detail
