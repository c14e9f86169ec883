#pragma once
// General-purpose generator of selections: combinations, ordered selections, tuples and
// multisets of R positions over the values 1..N, in fixed orders, one selection per call.
// Qt-free; all state lives in two fixed arrays, nothing is allocated after construction.

#include <cstdint>

enum TGenerationType : std::uint8_t {
    gtCombLex = 0,
    gtPermLex = 1,
    gtCombLexDown = 2,
    gtPermLexDown = 3,
    gtCombColex = 4,
    gtCombColexDown = 5,
    gtTupleLex = 6,
    gtTupleLex2 = 7,
    gtTupleLexDown = 8,
    gtMultisetLex = 9,
    gtMultisetLex2 = 10,
    gtMultisetLexDown = 11,
};

// Receives the generator's one error message. The application points it at its message
// box; by default nothing is shown.
using TComboErrorReporter = void (*)(const char* message);

class TComboSet {
public:
    static constexpr int MaxItems = 600;   // positions and values 1..600 are usable
    static constexpr int ArraySize = 602;  // entries 0 and 601 are sentinels

    std::uint16_t N = 0;
    std::uint16_t R = 0;
    std::int64_t Total = 0;
    TGenerationType GenType = gtCombLex;
    std::int64_t InUse[ArraySize] = {};
    std::int64_t Chosen[ArraySize] = {};

    // Clamps and stores the arguments, clears both arrays, sets up the state one step
    // before the type's first selection and computes Total. Never throws.
    void Prepare(std::uint16_t r, std::uint16_t n, TGenerationType genType);

    // Moves to the next selection; false after the last one (or for a type above 11).
    bool NextSelection();

    // For gtPermLex and gtPermLexDown, after a true NextSelection: arranges that the next
    // NextSelection yields the first selection, in the type's order, whose first k
    // positions differ from those of the current selection (false when there is none).
    // k is 1..R; k >= R behaves as a plain NextSelection would. Other types: no effect.
    void SkipPrefix(int k);

    static void SetErrorReporter(TComboErrorReporter reporter);
};

// The single generator, alive from module initialisation until the process ends.
extern TComboSet Combos;
