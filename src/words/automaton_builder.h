#pragma once
// Building a list's minimal automaton from its sorted, folded entries: the prefix tree of
// the entries with every two nodes of the same endings below them made one state.
//
// Most states of a large list have one word below them: the ending of one word that no
// other shares (a shuffled list has millions, a list of text lines one a line). Such an
// ending is no state of the build's own: it is a tail, kept once as its units (equal tails
// made one), and a state's edge leads to it as to a state. A tail may hold any units; they
// are kept as the bytes of a chain (chain_bytes.h), a byte a letter, which is how the
// layout writes them.

#include "words/folded_entries.h"
#include "words/progress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexitile {

// The automaton as it is built: its states, each after those its edges lead to, the last
// one the start, and its tails.
struct BuiltAutomaton {
    // An edge's target: a state's number, or TailBit and a tail's number.
    static constexpr std::uint32_t TailBit = 1u << 31;

    std::vector<std::uint32_t> ends;    // by state: where its edges end, after the state before's
    std::vector<std::uint8_t> finals;   // by state: 1 when a word ends there
    std::vector<char16_t> units;        // by edge, sorted within each state
    std::vector<std::uint32_t> targets; // by edge
    // By tail: where its bytes end in tailBytes. Tail 0 is the empty one: the state where a
    // word ends and nothing goes on.
    std::vector<std::uint32_t> tailEnds;
    std::string tailBytes;   // each tail's units as chain bytes, without LastBit
    std::uint64_t words = 0; // distinct entries

    std::uint32_t stateCount() const { return static_cast<std::uint32_t>(ends.size()); }
    std::uint32_t edgesFrom(std::uint32_t state) const { return state == 0 ? 0 : ends[state - 1]; }
    std::string_view tail(std::uint32_t tail) const {
        const std::uint32_t from = tail == 0 ? 0 : tailEnds[tail - 1];
        return std::string_view(tailBytes).substr(from, tailEnds[tail] - from);
    }
};

// The automaton of the sorted entries; progress hears how far it is. Throws std::bad_alloc
// when memory runs out, and when the states or edges would be more than 2^31.
BuiltAutomaton BuildAutomaton(const FoldedEntries& entries, const ProgressStretch& progress = {});

} // namespace lexitile
