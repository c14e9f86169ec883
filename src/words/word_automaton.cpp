/*
 * Turns a sorted word list into an automaton with equal states merged, looks up word numbers in
 * it, and writes it to bytes and reads it back. Building and reading both set only the edges and
 * the final bits, then hand over to deriveFromEdges() for the counts, masks and skips that lookups
 * use. That pass goes through the states once in ascending order, so both ways in must place each
 * target before the states that lead to it. The start is the last state in both, which is why its
 * position is not stored.
 */
#include "words/word_automaton.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

namespace lexitile {

namespace {

// Guards the 26-bit letter mask: a unit outside a to z would give a shift beyond the mask's
// letters.
bool isLetter(char16_t unit) {
    return unit >= u'a' && unit <= u'z';
}

// The stored form, in this order: the state count and edge count (4 bytes each), the
// width of a stored target (3 or 4 bytes), each state's edge count (LEB128), the final
// bits (one a state, 8 a byte), then the edges: a unit (2 bytes) and a target.
class Writer {
public:
    // Lowest byte first, whatever the machine's own order: 0x0102 in 2 bytes goes out as 02 01.
    // Reader::get() relies on this.
    void put(std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            m_bytes.push_back(static_cast<std::byte>(value >> (8 * i) & 0xFFu));
    }
    // Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes AC 02.
    // Counts below 128 take a single byte.
    void putVarint(std::uint32_t value) {
        while (value >= 0x80u) {
            m_bytes.push_back(static_cast<std::byte>((value & 0x7Fu) | 0x80u));
            value >>= 7;
        }
        m_bytes.push_back(static_cast<std::byte>(value));
    }
    std::vector<std::byte> take() { return std::move(m_bytes); }

private:
    std::vector<std::byte> m_bytes;
};

// Reads what Writer wrote, checking the length before each byte is touched; a false return means
// the bytes ran out or a number is malformed.
class Reader {
public:
    explicit Reader(std::span<const std::byte> bytes) : m_bytes(bytes) {}
    bool get(std::uint64_t& value, int bytes) {
        // Compared by subtraction, which cannot wrap because m_at never passes the size.
        if (m_bytes.size() - m_at < static_cast<std::size_t>(bytes))
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= std::uint64_t{std::to_integer<std::uint8_t>(m_bytes[m_at++])} << (8 * i);
        return true;
    }
    bool getVarint(std::uint32_t& value) {
        value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (m_at == m_bytes.size())
                return false;
            const auto byte = std::to_integer<std::uint32_t>(m_bytes[m_at++]);
            // The fifth byte has room for only the top 4 of 32 bits. The test also turns away a
            // continuation bit there, so no number runs to a sixth byte.
            if (shift == 28 && byte > 0x0Fu)
                return false;
            value |= (byte & 0x7Fu) << shift;
            if ((byte & 0x80u) == 0)
                return true;
        }
        return false;
    }
    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    std::span<const std::byte> m_bytes;
    std::size_t m_at = 0;
};

} // namespace

// Builds the automaton from sorted words in one pass: the states on the way of the last
// word stay open; when the next word leaves that way, the states past the shared prefix
// are closed, each made one with an equal state closed before, or kept as a new one.
// A state is closed only after its children, so targets always stand before.
class WordAutomaton::Builder {
public:
    void add(std::u16string_view word) {
        std::size_t shared = 0;
        while (shared < m_previous.size() && shared < word.size() &&
               m_previous[shared] == word[shared])
            ++shared;
        // Must come before the new edges are added: closing writes into the parent's last edge,
        // which has to be the previous word's still. After "car", "cat" shares 2 units, so the
        // state behind "r" is closed before "t" is added beside it.
        closeDownTo(shared);
        for (std::size_t i = shared; i < word.size(); ++i) {
            // The target 0 only holds the place until closeDownTo() fills in the id of the closed
            // child.
            m_open[i].edges.push_back({word[i], 0});
            m_open.emplace_back();
        }
        m_open.back().final = true;
        m_previous.assign(word);
    }

    WordAutomaton finish() {
        closeDownTo(0);
        WordAutomaton automaton;
        // The default constructor puts in one state, which would shift every id by one.
        automaton.m_states.clear();
        automaton.m_states.reserve(m_closed.size() + 1);
        std::size_t edges = m_closedEdges.size() + m_open[0].edges.size();
        automaton.m_edges.reserve(edges);
        // The start is appended without a registry lookup. Its longest ending is longer than that
        // of any closed state, so it equals none of them, and it has to stand last.
        m_finals.push_back(m_open[0].final);
        m_closed.push_back(static_cast<EdgeId>(m_closedEdges.size()));
        m_closedEdges.insert(m_closedEdges.end(), m_open[0].edges.begin(), m_open[0].edges.end());
        for (std::size_t s = 0; s < m_closed.size(); ++s) {
            State state;
            state.firstEdge = m_closed[s];
            // Only bit 0, the final flag, is set here; deriveFromEdges() reads it and fills in the
            // rest.
            state.lengthMask = m_finals[s] ? 1u : 0u;
            automaton.m_states.push_back(state);
        }
        for (const OpenEdge& edge : m_closedEdges)
            automaton.m_edges.push_back({edge.target, 0, edge.unit});
        automaton.m_start = static_cast<StateId>(automaton.m_states.size() - 1);
        automaton.deriveFromEdges();
        return automaton;
    }

private:
    struct OpenEdge {
        char16_t unit;
        StateId target;
    };
    struct OpenState {
        bool final = false;
        std::vector<OpenEdge> edges;
    };
    struct Key {
        std::u16string text; // the final bit, then each edge's unit and target
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::u16string>()(key.text);
        }
    };

    // Targets are compared by id, which is enough because children are merged before their
    // parents: equal endings already mean equal ids. Each edge takes three units, the target split
    // in two, so 0x00012345 is kept as 0x2345, 0x0001.
    static Key keyOf(const OpenState& state) {
        Key key;
        key.text.reserve(1 + 3 * state.edges.size());
        key.text.push_back(state.final ? u'1' : u'0');
        for (const OpenEdge& edge : state.edges) {
            key.text.push_back(edge.unit);
            key.text.push_back(static_cast<char16_t>(edge.target & 0xFFFFu));
            key.text.push_back(static_cast<char16_t>(edge.target >> 16));
        }
        return key;
    }

    // Closes the open states deeper than depth, each into its parent's last edge.
    void closeDownTo(std::size_t depth) {
        // Depth 0 is the start, so depth + 1 states stay open; with depth 2 and four open states,
        // only m_open[3] is closed.
        while (m_open.size() > depth + 1) {
            const StateId id = closeState(m_open.back());
            m_open.pop_back();
            m_open.back().edges.back().target = id;
        }
    }

    StateId closeState(const OpenState& state) {
        Key key = keyOf(state);
        const auto found = m_registry.find(key);
        if (found != m_registry.end())
            return found->second;
        // The id is the index in m_finals and m_closed, so the two must grow together, and the
        // first edge must be noted before the edges are appended.
        const auto id = static_cast<StateId>(m_finals.size());
        m_finals.push_back(state.final);
        m_closed.push_back(static_cast<EdgeId>(m_closedEdges.size()));
        m_closedEdges.insert(m_closedEdges.end(), state.edges.begin(), state.edges.end());
        m_registry.emplace(std::move(key), id);
        return id;
    }

    // A copy of the last word; empty at first, so the first word shares nothing.
    std::u16string m_previous;
    std::vector<OpenState> m_open = std::vector<OpenState>(1); // [0]: the start
    std::unordered_map<Key, StateId, KeyHash> m_registry;
    std::vector<bool> m_finals;          // by closed state
    std::vector<EdgeId> m_closed;        // by closed state: its first edge
    std::vector<OpenEdge> m_closedEdges; // the closed states' edges, state by state
};

// One state without edges, not final, so that wordCount() and walks have a start to read even with
// no words.
WordAutomaton::WordAutomaton() : m_states(1) {}

WordAutomaton WordAutomaton::fromSortedWords(std::span<const std::u16string_view> words) {
    Builder builder;
    for (const std::u16string_view word : words)
        builder.add(word);
    return builder.finish();
}

// Relies on targets standing before their states: each state reads its children's finished values.
// Bit 0 of each length mask must already hold the final flag.
bool WordAutomaton::deriveFromEdges() {
    constexpr std::uint32_t longBit = 1u << LongLength;
    constexpr std::uint64_t most = std::numeric_limits<std::uint32_t>::max();
    for (StateId s = 0; s < m_states.size(); ++s) {
        State& state = m_states[s];
        // The word ending at this state sorts before its extensions and is counted first. A final
        // state with edges to 3 and 2 words gives them skips 1 and 4, and has 6 words below.
        std::uint64_t words = state.lengthMask & 1u;
        std::uint32_t lengths = state.lengthMask & 1u;
        std::uint32_t letters = 0;
        for (EdgeId e = firstEdge(s); e < edgesEnd(s); ++e) {
            Edge& edge = m_edges[e];
            const State& below = m_states[edge.target];
            edge.skip = static_cast<std::uint32_t>(words);
            words += below.wordsBelow;
            // The sum is kept in 64 bits so that passing the 32-bit limit shows here, before a
            // later skip is cut short.
            if (words > most)
                return false;
            // One more unit moves each length up a bit. The last bit is also carried over as it
            // is, since the shift pushes it out of the mask and a long ending only gets longer.
            lengths |= (below.lengthMask << 1) | (below.lengthMask & longBit);
            letters |= below.lettersBelow | (isLetter(edge.unit) ? 1u << (edge.unit - u'a') : 0u);
        }
        state.wordsBelow = static_cast<std::uint32_t>(words);
        state.lengthMask = lengths & ((longBit << 1) - 1);
        state.lettersBelow = letters;
    }
    return true;
}

// Halves the state's range, so its edges must be sorted by unit. The result is an index into all
// edges, as skip() and target() expect.
std::optional<WordAutomaton::EdgeId> WordAutomaton::edgeFor(StateId state, char16_t unit) const {
    const auto first = m_edges.begin() + firstEdge(state);
    const auto last = m_edges.begin() + edgesEnd(state);
    const auto found =
        std::lower_bound(first, last, unit, [](const Edge& e, char16_t u) { return e.unit < u; });
    if (found == last || found->unit != unit)
        return std::nullopt;
    return static_cast<EdgeId>(found - m_edges.begin());
}

// Adds up the skips on the way. With the words "a", "ab" and "b", "ab" takes skip 0, then skip 1
// past "a" itself, giving 1; "b" takes skip 2.
std::optional<std::uint32_t> WordAutomaton::numberOf(std::u16string_view word) const {
    StateId state = m_start;
    std::uint32_t number = 0;
    for (const char16_t unit : word) {
        const std::optional<EdgeId> edge = edgeFor(state, unit);
        if (!edge)
            return std::nullopt;
        number += skip(*edge);
        state = target(*edge);
    }
    // A mere prefix also reaches a state, but its sum is the number of the first word that begins
    // with it.
    if (!isFinal(state))
        return std::nullopt;
    return number;
}

std::vector<std::byte> WordAutomaton::storedBytes() const {
    Writer out;
    out.put(m_states.size(), 4);
    out.put(m_edges.size(), 4);
    // The highest id is one less than the count, so exactly 2^24 states still fit in 3 bytes.
    const int width = m_states.size() <= (std::size_t{1} << 24) ? 3 : 4;
    out.put(static_cast<std::uint64_t>(width), 1);
    for (StateId s = 0; s < m_states.size(); ++s)
        out.putVarint(edgesEnd(s) - firstEdge(s));
    for (StateId s = 0; s < m_states.size(); s += 8) {
        std::uint64_t bits = 0;
        for (StateId b = 0; b < 8 && s + b < m_states.size(); ++b)
            bits |= std::uint64_t{isFinal(s + b)} << b;
        out.put(bits, 1);
    }
    for (const Edge& edge : m_edges) {
        out.put(edge.unit, 2);
        out.put(edge.target, width);
    }
    return out.take();
}

std::optional<WordAutomaton> WordAutomaton::fromStoredBytes(std::span<const std::byte> bytes) {
    Reader in(bytes);
    std::uint64_t states = 0;
    std::uint64_t edges = 0;
    std::uint64_t width = 0;
    // Each state takes a byte at least, and each edge five: no count may claim more.
    if (!in.get(states, 4) || !in.get(edges, 4) || !in.get(width, 1) || states == 0 ||
        states > bytes.size() || edges > bytes.size() / 5 || (width != 3 && width != 4))
        return std::nullopt;
    WordAutomaton automaton;
    automaton.m_states.assign(states, State{});
    automaton.m_edges.resize(edges);
    std::uint64_t edge = 0;
    for (State& state : automaton.m_states) {
        std::uint32_t count = 0;
        // edge never exceeds edges, so the subtraction cannot wrap, and the running total stays
        // within the edge array.
        if (!in.getVarint(count) || count > edges - edge)
            return std::nullopt;
        state.firstEdge = static_cast<EdgeId>(edge);
        edge += count;
    }
    // The last state's edges end at the array's end, so a smaller total would give it edges that
    // no count claimed.
    if (edge != edges)
        return std::nullopt;
    for (std::uint64_t s = 0; s < states; s += 8) {
        std::uint64_t bits = 0;
        if (!in.get(bits, 1))
            return std::nullopt;
        for (std::uint64_t b = 0; b < 8 && s + b < states; ++b)
            automaton.m_states[s + b].lengthMask = static_cast<std::uint32_t>(bits >> b & 1u);
    }
    // Runs after all the counts are read, because edgesEnd() looks at the next state's first edge.
    // State 0 can have no edges, as no target lies before it.
    for (StateId s = 0; s < states; ++s) {
        for (EdgeId e = automaton.firstEdge(s); e < automaton.edgesEnd(s); ++e) {
            std::uint64_t unit = 0;
            std::uint64_t target = 0;
            if (!in.get(unit, 2) || !in.get(target, static_cast<int>(width)))
                return std::nullopt;
            // Every edge leads back to an earlier state: no way loops, and no number is
            // worked out from a state not yet worked out.
            if (target >= s ||
                (e > automaton.firstEdge(s) && automaton.m_edges[e - 1].unit >= unit))
                return std::nullopt;
            automaton.m_edges[e] = {static_cast<StateId>(target), 0, static_cast<char16_t>(unit)};
        }
    }
    // Bytes left over are refused too. The derivation comes last because it follows targets and
    // needs each one checked first.
    if (!in.atEnd() || !automaton.deriveFromEdges())
        return std::nullopt;
    automaton.m_start = static_cast<StateId>(states - 1);
    return automaton;
}

} // namespace lexitile
