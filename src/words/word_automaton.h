#pragma once
// The word list as a minimal automaton: the prefix tree with every two states of the same
// right language (the same endings below them) made one, so that the endings words share
// ("-ing", "-ation") are kept once. What a walk needs of a state depends only on its right
// language, and so survives the merging: its children by unit, whether a word ends there,
// the lengths of the endings below it and the letters on them.
//
// Words are numbered along it: the words of the list, sorted by their units, are 0, 1, 2
// and so on, and each edge tells how many words below its state come before the ones it
// leads to (skip). A way from the start spells a prefix; the sum of the skips along it is
// the number of the first word with that prefix, and the words with the prefix are the
// range [that number, that number + wordsBelow(state)). A word's number thus stands for
// the word wherever a prefix tree's node did, found words can be marked by number, and the
// words below a spelling not yet listed are counted over a range of numbers.
//
// Stored, the automaton is only its edges (a unit, a target state and whether the edge is
// its state's last) and one bit a state for the words that end there: everything else is
// worked out again when it is read, in one pass that also makes sure no walk can leave the
// arrays or loop, whatever the bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lexitile {

class WordAutomaton {
public:
    using StateId = std::uint32_t;
    using EdgeId = std::uint32_t;
    // Remaining lengths from this one on share the last bit of the length mask.
    static constexpr int LongLength = 26;

    WordAutomaton(); // no words
    // The automaton of words, which are sorted by their units and unique.
    static WordAutomaton fromSortedWords(std::span<const std::u16string_view> words);

    StateId start() const { return m_start; }
    std::size_t stateCount() const { return m_states.size(); }
    std::size_t edgeCount() const { return m_edges.size(); }
    std::uint32_t wordCount() const { return m_states[m_start].wordsBelow; }

    // A state's edges are [firstEdge, edgesEnd), sorted by unit.
    EdgeId firstEdge(StateId state) const { return m_states[state].firstEdge; }
    EdgeId edgesEnd(StateId state) const {
        return state + 1 < m_states.size() ? m_states[state + 1].firstEdge
                                           : static_cast<EdgeId>(m_edges.size());
    }
    char16_t unitOf(EdgeId edge) const { return m_edges[edge].unit; }
    StateId target(EdgeId edge) const { return m_edges[edge].target; }
    // The words below the edge's state that come before those below its target.
    std::uint32_t skip(EdgeId edge) const { return m_edges[edge].skip; }

    bool isFinal(StateId state) const { return (m_states[state].lengthMask & 1u) != 0; }
    // Bit d: some word ends d units below state (d of LongLength or more: the last bit).
    std::uint32_t lengthMask(StateId state) const { return m_states[state].lengthMask; }
    // Bit l: the letter "a" + l stands on some way below state.
    std::uint32_t lettersBelow(StateId state) const { return m_states[state].lettersBelow; }
    std::uint32_t wordsBelow(StateId state) const { return m_states[state].wordsBelow; }

    // The edge of state for unit, or nothing.
    std::optional<EdgeId> edgeFor(StateId state, char16_t unit) const;
    // The number of word, or nothing when it is not one of the words.
    std::optional<std::uint32_t> numberOf(std::u16string_view word) const;

    // The stored form, and the automaton read back from one: nothing unless the bytes
    // make an automaton whose every edge leads to an earlier-stored state (so that no walk
    // loops), whose states' edges are sorted, and whose numbers fit in 32 bits.
    std::vector<std::byte> storedBytes() const;
    static std::optional<WordAutomaton> fromStoredBytes(std::span<const std::byte> bytes);

    // Bytes held in memory.
    std::size_t memoryBytes() const {
        return m_states.capacity() * sizeof(State) + m_edges.capacity() * sizeof(Edge);
    }

private:
    struct State {
        EdgeId firstEdge = 0;
        std::uint32_t lengthMask = 0;
        std::uint32_t lettersBelow = 0;
        std::uint32_t wordsBelow = 0;
    };
    struct Edge {
        StateId target = 0;
        std::uint32_t skip = 0;
        char16_t unit = 0;
    };

    class Builder;
    // Works out every state's masks and counts and every edge's skip from the edges and
    // final bits, states after their targets; false when the numbers do not fit.
    bool deriveFromEdges();

    std::vector<State> m_states; // targets stand before the states that lead to them
    std::vector<Edge> m_edges;
    StateId m_start = 0;
};

} // namespace lexitile
