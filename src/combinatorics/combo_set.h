#pragma once
// General-purpose generator of selections: combinations, ordered selections, tuples and
// multisets of R positions over the values 1..N, in fixed orders, one selection per call.
// Qt-free; all state lives in two fixed arrays, nothing is allocated after construction.

#include <cstdint>

enum TGenerationType : std::uint8_t {
    gtCombLex = 0,         // combinations, lexicographic, ascending
    gtPermLex = 1,         // ordered selections of distinct values, lexicographic, ascending
    gtCombLexDown = 2,     // combinations, lexicographic, descending
    gtPermLexDown = 3,     // ordered selections, lexicographic, descending
    gtCombColex = 4,       // combinations, colexicographic, ascending
    gtCombColexDown = 5,   // combinations, colexicographic, descending
    gtTupleLex = 6,        // all R-tuples, lexicographic, ascending
    gtTupleLex2 = 7,       // same as gtTupleLex
    gtTupleLexDown = 8,    // all R-tuples, lexicographic, descending
    gtMultisetLex = 9,     // non-decreasing R-tuples, lexicographic, ascending
    gtMultisetLex2 = 10,   // same as gtMultisetLex
    gtMultisetLexDown = 11 // non-decreasing R-tuples, lexicographic, descending
};

// Receives the generator's one error message. The application points it at its message
// box; by default nothing is shown.
using TComboErrorReporter = void (*)(const char* message);

class TComboSet {
public:
    static constexpr int MaxItems = 600;  // positions and values 1..600 are usable
    static constexpr int ArraySize = 602; // entries 0 and 601 are sentinels

    std::uint16_t N = 0;
    std::uint16_t R = 0;
    std::int64_t Total = 0;
    TGenerationType GenType = gtCombLex;
    std::int64_t InUse[ArraySize] = {};  // by value: 1 while a position holds it (types 1, 3)
    std::int64_t Chosen[ArraySize] = {}; // by position: the selection in 1..R; [0] stays 0

    // Clamps and stores the arguments (N and R of 0 become 1; N above 600 becomes 600
    // except for types 0, 2, 4 and 5; R above N becomes N except for types 6..11), clears
    // both arrays, sets up the state one step before the type's first selection and
    // computes Total. Never throws and never lets a floating-point fault out.
    //
    // A preparation that the arrays cannot hold (R above 600) and a count that does not
    // fit a signed 64-bit integer take the error path: the reporter gets the message,
    // N and R become 0. A refused preparation leaves Total 0 and yields no selection.
    void Prepare(std::uint16_t r, std::uint16_t n, TGenerationType genType);

    // Moves to the next selection in Chosen[1..R]; false on the call after the last one,
    // for a type above 11, before the first Prepare and after the error path. Once it
    // has returned false, prepare again before calling it: what it yields then is not
    // defined, though it never reads or writes outside the arrays.
    bool NextSelection();

    // For gtPermLex and gtPermLexDown, after a true NextSelection: releases positions
    // k+1..R so that the next NextSelection yields the first selection, in the type's
    // order, whose first k positions differ from those of the current selection (false
    // when there is none). Until that call Chosen[k+1..R] hold placeholders and their
    // values are not marked in InUse; positions 1..k are unchanged.
    // k >= R leaves everything as it is, so the next call is a plain NextSelection;
    // k < 1 has no effect either. Other types: no effect. Costs O(R - k).
    void SkipPrefix(int k);
    // SkipPrefix(k) and then NextSelection(), in one pass: the positions after k are let go
    // and refilled, with no placeholder written and read back; it leaves the same
    // selection. Returns 0 where NextSelection would return false, and otherwise a position
    // p such that Chosen[1..p-1] hold what they held before the call: for gtPermLex and
    // gtPermLexDown the first position whose value changed, for the other types 1.
    int SkipPrefixAndNext(int k);

    static void SetErrorReporter(TComboErrorReporter reporter);

private:
    void SetUpPreFirstState();
    std::int64_t PermLexStepFor(std::int64_t from);
    std::int64_t Count();
    long double Binomial(std::int64_t m, std::int64_t k);
    std::int64_t ToCount(long double value);
    void TakeErrorPath();
};
