#include "words/automaton_builder.h"

#include "words/chain_bytes.h"
#include "words/fold.h"
#include "words/parallel_parts.h"

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <utility>

namespace lexitile {
namespace {

using StateId = std::uint32_t;
constexpr std::uint32_t TailBit = BuiltAutomaton::TailBit;
constexpr std::uint32_t Pending = 0xFFFFFFFFu; // an open edge's target, not known yet

struct OpenEdge {
    char16_t unit;
    std::uint32_t target;
};
struct OpenState {
    bool final = false;
    std::vector<OpenEdge> edges;
};

// How many units a and b begin with alike, four at a time.
std::size_t SharedPrefix(std::u16string_view a, std::u16string_view b) {
    const std::size_t most = std::min(a.size(), b.size());
    std::size_t shared = 0;
    for (; shared + 4 <= most; shared += 4) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + shared, sizeof x);
        std::memcpy(&y, b.data() + shared, sizeof y);
        if (x != y)
            return shared + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 16;
    }
    while (shared < most && a[shared] == b[shared])
        ++shared;
    return shared;
}

// The tables are filled up to two thirds of their slots: few probes yet, for a table that
// takes only half again as much as what it holds.
std::size_t TableSizeFor(std::size_t entries) {
    return std::bit_ceil(std::max<std::size_t>(entries * 3 / 2, 64));
}
bool TableFull(std::size_t entries, std::size_t slotCount) {
    return entries * 3 >= slotCount * 2;
}

// The tails of one build, each kept once: its bytes after those of the tails before it,
// found again by a table keyed by a hash of them.
class Tails {
public:
    // Room for about as many tails and bytes as expected, so that they are seldom copied
    // to grow (only what they use of their room is ever touched).
    Tails(std::size_t tails, std::size_t bytes) {
        m_ends.reserve(tails + 1);
        m_letters.reserve(bytes);
        m_ends.push_back(0); // the empty tail
        m_slots.assign(TableSizeFor(16), 0);
    }

    // The number of the tail of these chain bytes.
    std::uint32_t intern(std::string_view letters) {
        if (letters.empty())
            return 0;
        if (TableFull(m_ends.size(), m_slots.size()))
            grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = slotOf(letters, mask);; slot = (slot + 1) & mask) {
            const std::uint32_t held = m_slots[slot];
            if (held == 0) {
                if (m_letters.size() + letters.size() > std::numeric_limits<std::uint32_t>::max() ||
                    m_ends.size() >= TailBit)
                    throw std::bad_alloc();
                m_letters.append(letters);
                m_ends.push_back(static_cast<std::uint32_t>(m_letters.size()));
                const auto tail = static_cast<std::uint32_t>(m_ends.size() - 1);
                m_slots[slot] = tail + 1;
                return tail;
            }
            if (letters == of(held - 1))
                return held - 1;
        }
    }
    std::uint32_t count() const { return static_cast<std::uint32_t>(m_ends.size()); }
    std::string_view of(std::uint32_t tail) const {
        const std::uint32_t from = tail == 0 ? 0 : m_ends[tail - 1];
        return std::string_view(m_letters).substr(from, m_ends[tail] - from);
    }
    // Hands the letters over, and lets go of the table.
    void moveInto(BuiltAutomaton& built) {
        built.tailEnds = std::move(m_ends);
        built.tailBytes = std::move(m_letters);
        m_slots = {};
    }

private:
    static std::size_t slotOf(std::string_view letters, std::size_t mask) {
        return static_cast<std::size_t>(XXH3_64bits(letters.data(), letters.size())) & mask;
    }
    void grow() {
        std::vector<std::uint32_t> table(m_slots.size() * 2, 0);
        const std::size_t mask = table.size() - 1;
        for (std::uint32_t tail = 1; tail < m_ends.size(); ++tail) {
            std::size_t slot = slotOf(of(tail), mask);
            while (table[slot] != 0)
                slot = (slot + 1) & mask;
            table[slot] = tail + 1;
        }
        m_slots = std::move(table);
    }

    std::vector<std::uint32_t> m_ends; // by tail: where its letters end
    std::string m_letters;
    std::vector<std::uint32_t> m_slots; // tail + 1, or 0 for none
};

// Builds the automaton from the sorted words in one pass: the states on the way of the
// last word stay open; when the next word leaves that way, the states past the shared
// prefix are closed, each made one with an equal state closed before, or kept as a new
// one. A state is closed only after its targets, so that they stand before it. Only the
// states two words share are opened: past what a word shares with the words on either
// side of it, its ending is a tail.
class AutomatonBuilder {
public:
    // For `words` words whose tails are expected to take about tailBytes bytes.
    AutomatonBuilder(std::size_t words, std::size_t tailBytes) : m_tails(words / 3, tailBytes) {
        // Once its tails are apart, a list's automaton has about a state for three words
        // or more, and an edge or less a word; room for somewhat more, so that the arrays
        // are seldom copied to grow (only what they use of their room is ever touched).
        // The table of states stays small enough for the processor's cache as it is
        // probed at every state closed.
        const std::size_t states = words * 2 / 5 + 16;
        m_ends.reserve(states);
        m_keys.reserve(states);
        m_finals.reserve(states);
        m_units.reserve(words * 5 / 4 + 16);
        m_targets.reserve(words * 5 / 4 + 16);
        m_slots.assign(TableSizeFor(words / 4 + 16), 0);
    }

    // Adds the next word: none before it may come after it; a repeat changes nothing. True
    // when the word is taken, whose units must then stay where they are until the next word
    // is taken, or the states closed.
    bool add(std::u16string_view word) {
        if (!m_started) {
            m_started = true;
            ++m_words;
            m_from.assign(1, 0);
            m_final.assign(1, word.empty() ? 1 : 0);
            m_edges.clear();
            if (!word.empty())
                m_edges.push_back({word[0], Pending});
            m_depth = 0;
            m_word = word;
            return true;
        }
        const std::u16string_view last = m_word;
        const std::size_t shared = SharedPrefix(word, last);
        if (shared == word.size() && shared == last.size())
            return false;
        ++m_words;
        if (shared > m_depth)
            openSharedPart(shared);
        else
            closeDownTo(shared);
        // The word is longer than what it shares with the one before, which it follows.
        m_edges.push_back({word[shared], Pending});
        m_depth = shared;
        m_word = word;
        return true;
    }

    // Closes every state but the start, which stays open.
    void closeAll() {
        if (!m_started) {
            m_from.assign(1, 0);
            m_final.assign(1, 0);
            return;
        }
        closeDownTo(0);
    }
    // The start, once closeAll() has left it open.
    OpenState openStart() const { return {m_final[0] != 0, m_edges}; }

    // Takes in the closed states of a part built apart, each made one with an equal state
    // of this builder's or kept as a new one, and adds the part's start's edges and final
    // bit to start.
    void takeIn(AutomatonBuilder& part, OpenState& start) {
        std::vector<std::uint32_t> tails(part.m_tails.count());
        for (std::uint32_t tail = 1; tail < tails.size(); ++tail)
            tails[tail] = m_tails.intern(part.m_tails.of(tail));
        std::vector<StateId> ids(part.m_ends.size());
        const auto mapped = [&](std::uint32_t target) {
            return (target & TailBit) != 0 ? TailBit | tails[target & ~TailBit] : ids[target];
        };
        std::vector<OpenEdge> edges;
        for (StateId local = 0; local < part.m_ends.size(); ++local) {
            edges.clear();
            for (std::uint32_t e = local == 0 ? 0 : part.m_ends[local - 1]; e < part.m_ends[local];
                 ++e)
                edges.push_back({part.m_units[e], mapped(part.m_targets[e])});
            ids[local] = close(part.m_finals[local] != 0, edges);
        }
        m_words += part.m_words;
        start.final = start.final || part.m_final[0] != 0;
        for (const OpenEdge& edge : part.m_edges)
            start.edges.push_back({edge.unit, mapped(edge.target)});
    }

    // The automaton, with start closed as its last state; this builder is spent.
    BuiltAutomaton finish(const OpenState& start) {
        append(start.final, start.edges);
        BuiltAutomaton built;
        m_keys = {};
        m_slots = {};
        built.ends = std::move(m_ends);
        built.finals = std::move(m_finals);
        built.units = std::move(m_units);
        built.targets = std::move(m_targets);
        m_tails.moveInto(built);
        built.words = m_words;
        return built;
    }

private:
    // Opens the states of the last word from the deepest open one down to `shared`, which
    // the next word shares.
    void openSharedPart(std::size_t shared) {
        const std::u16string_view last = m_word;
        m_from.resize(shared + 1);
        m_final.resize(shared + 1);
        for (std::size_t depth = m_depth + 1; depth <= shared; ++depth) {
            m_from[depth] = static_cast<std::uint32_t>(m_edges.size());
            m_final[depth] = depth == last.size() ? 1 : 0;
            if (depth < last.size())
                m_edges.push_back({last[depth], Pending});
        }
        // The last word goes on past the shared part alone, unless it ends there.
        if (shared < last.size())
            m_edges.back().target = tailOf(last, shared + 1);
    }

    // Closes the open states deeper than depth, each into its parent's last edge, the
    // deepest one's edge first into the last word's tail.
    void closeDownTo(std::size_t depth) {
        const std::u16string_view last = m_word;
        if (m_depth < last.size())
            m_edges.back().target = tailOf(last, m_depth + 1);
        for (; m_depth > depth; --m_depth) {
            const std::uint32_t from = m_from[m_depth];
            const StateId id =
                close(m_final[m_depth] != 0, std::span<const OpenEdge>(m_edges).subspan(from));
            m_edges.resize(from);
            m_edges.back().target = id;
        }
    }

    // The state below which only word[from..] goes on: the tail of its units.
    std::uint32_t tailOf(std::u16string_view word, std::size_t from) {
        m_letters.clear();
        for (std::size_t i = from; i < word.size(); ++i)
            layout::AppendChainUnit(m_letters, word[i]);
        return TailBit | m_tails.intern(m_letters);
    }

    // A state's key. Most states have one edge or none: their key is the state itself
    // (the top bit set, then whether it ends a word, whether it has no edge, the edge's
    // unit and its target), so that telling them apart reads nothing else. Other states'
    // key is a hash of them, with the top bit clear.
    static constexpr std::uint64_t WholeKey = std::uint64_t{1} << 63;
    static std::uint64_t keyOf(bool isFinal, std::span<const OpenEdge> edges) {
        const std::uint64_t final = isFinal ? 1 : 0;
        if (edges.empty())
            return WholeKey | final << 62 | std::uint64_t{1} << 61;
        if (edges.size() == 1)
            return WholeKey | final << 62 | std::uint64_t{edges[0].unit} << 32 | edges[0].target;
        std::uint64_t hash = final != 0 ? 0x9E3779B97F4A7C15ull : 0x2545F4914F6CDD1Dull;
        for (const OpenEdge& edge : edges) {
            hash ^= (std::uint64_t{edge.target} << 16 | edge.unit) + 0x632BE59BD9B4E019ull;
            hash *= 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 29;
        }
        return hash & ~WholeKey;
    }
    static std::size_t slotOf(std::uint64_t key, std::size_t mask) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }

    bool equals(StateId id, bool final, std::span<const OpenEdge> edges) const {
        const std::uint32_t first = id == 0 ? 0 : m_ends[id - 1];
        if (m_finals[id] != (final ? 1 : 0) || m_ends[id] - first != edges.size())
            return false;
        for (std::size_t e = 0; e < edges.size(); ++e) {
            if (m_units[first + e] != edges[e].unit || m_targets[first + e] != edges[e].target)
                return false;
        }
        return true;
    }

    StateId close(bool final, std::span<const OpenEdge> edges) {
        if (TableFull(m_ends.size(), m_slots.size()))
            growTable();
        const std::size_t mask = m_slots.size() - 1;
        const std::uint64_t key = keyOf(final, edges);
        for (std::size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
            const std::uint32_t held = m_slots[slot];
            if (held == 0) {
                const StateId id = append(final, edges);
                m_keys.push_back(key);
                m_slots[slot] = id + 1;
                return id;
            }
            if (m_keys[held - 1] == key &&
                ((key & WholeKey) != 0 || equals(held - 1, final, edges)))
                return held - 1;
        }
    }

    StateId append(bool final, std::span<const OpenEdge> edges) {
        if (m_ends.size() >= TailBit || m_units.size() + edges.size() >= TailBit)
            throw std::bad_alloc();
        const auto id = static_cast<StateId>(m_ends.size());
        for (const OpenEdge& edge : edges) {
            m_units.push_back(edge.unit);
            m_targets.push_back(edge.target);
        }
        m_ends.push_back(static_cast<std::uint32_t>(m_units.size()));
        m_finals.push_back(final ? 1 : 0);
        return id;
    }

    void growTable() {
        std::vector<std::uint32_t> table(m_slots.size() * 2, 0);
        const std::size_t mask = table.size() - 1;
        for (StateId id = 0; id < m_keys.size(); ++id) {
            std::size_t slot = slotOf(m_keys[id], mask);
            while (table[slot] != 0)
                slot = (slot + 1) & mask;
            table[slot] = id + 1;
        }
        m_slots = std::move(table);
    }

    // The states on the way of the last word that it shares with a word before it, down to
    // m_depth: by depth, where its edges begin in m_edges, which holds those of each depth
    // after the depth before's (only the deepest has edges added), and whether it ends a
    // word. The last edge of the deepest leads on to the rest of the word.
    std::vector<OpenEdge> m_edges;
    std::vector<std::uint32_t> m_from;
    std::vector<std::uint8_t> m_final;
    std::size_t m_depth = 0;
    std::u16string_view m_word; // the last word
    std::string m_letters;      // the bytes of a tail being found
    bool m_started = false;     // some word has been added
    std::uint64_t m_words = 0;
    Tails m_tails;
    std::vector<std::uint32_t> m_slots; // the closed states by key: id + 1, or 0 for none
    std::vector<std::uint64_t> m_keys;  // by closed state
    std::vector<std::uint32_t> m_ends;
    std::vector<char16_t> m_units;
    std::vector<std::uint32_t> m_targets;
    std::vector<std::uint8_t> m_finals;
};

// The units of an entry's compact bytes, up to its ending 0, into units, which has room for
// them; how many.
std::size_t Decode(const char* bytes, char16_t* units) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t count = 0;
    for (;;) {
        const unsigned byte = *at;
        if (byte == 0)
            return count;
        if (byte < 0x80) {
            units[count++] = static_cast<char16_t>(byte);
            ++at;
        } else {
            units[count++] = DecodeUnit(at);
        }
    }
}

// Builds the words [begin, end) of the sorted entries into part, and closes all but its
// start. Each word is decoded while the one before it stays where the builder reads it.
void BuildPart(AutomatonBuilder& part, const FoldedEntries& entries, std::size_t begin,
               std::size_t end, const ProgressStretch& progress) {
    constexpr std::size_t WordsPerReport = std::size_t{1} << 15;
    const std::span<const std::uint32_t> places = entries.places();
    std::vector<char16_t> buffers[2];
    buffers[0].resize(std::size_t{entries.longestEntry()} + 1);
    buffers[1].resize(std::size_t{entries.longestEntry()} + 1);
    std::size_t next = 0; // the buffer the builder does not read
    for (std::size_t w = begin; w < end; ++w) {
        char16_t* const units = buffers[next].data();
        if (part.add({units, Decode(entries.bytes() + places[w], units)}))
            next = 1 - next;
        if ((w - begin + 1) % WordsPerReport == 0)
            progress.tell(static_cast<double>(w - begin + 1) / static_cast<double>(end - begin));
    }
    part.closeAll();
}

// Where the parts of the build begin: about equal runs of words, each beginning where the
// first unit changes, so that only the start has edges into two parts. Lists of up to
// PartsUpTo bytes are built in parts side by side; a larger one in one part, since the
// parts and their merging take twice the memory of the states.
std::vector<std::size_t> PartStarts(const FoldedEntries& entries) {
    constexpr std::size_t SmallestPart = 20000;
    constexpr std::size_t PartsUpTo = std::size_t{8} << 20;
    const std::span<const std::uint32_t> places = entries.places();
    const std::size_t words = places.size();
    std::size_t parts =
        std::clamp<std::size_t>(words / SmallestPart, 1, std::min<std::size_t>(UsableCores(), 4));
    if (entries.byteCount() > PartsUpTo)
        parts = 1;
    const auto firstUnit = [&](std::size_t w) {
        const std::string_view entry = entries.at(places[w]);
        if (entry.empty())
            return -1;
        const auto* at = reinterpret_cast<const unsigned char*>(entry.data());
        return int{DecodeUnit(at)};
    };
    std::vector<std::size_t> starts{0};
    for (std::size_t p = 1; p < parts; ++p) {
        std::size_t at = std::max(starts.back() + 1, words * p / parts);
        while (at < words && firstUnit(at - 1) == firstUnit(at))
            ++at;
        if (at < words)
            starts.push_back(at);
    }
    starts.push_back(words);
    return starts;
}

} // namespace

BuiltAutomaton BuildAutomaton(const FoldedEntries& entries, const ProgressStretch& progress) {
    const std::vector<std::size_t> starts = PartStarts(entries);
    const std::size_t parts = starts.size() - 1;
    const std::size_t words = entries.places().size();
    // Room for the tails, which is not touched unless used, so that they are seldom copied
    // to grow, which would hold them twice. A shuffled list's tails take about a fifth of
    // its bytes, a list of real words less; but entries of many units (text lines) share
    // only their first few with the entries beside them, and their tails take about the
    // list's bytes and a tenth more (an escaped unit takes two bytes or four). Room that is
    // not used is not quite free either, so words get the smaller.
    constexpr std::size_t LongEntryBytes = 32;
    const std::size_t bytesPerEntry = entries.byteCount() / std::max<std::size_t>(words, 1);
    const std::size_t tailBytes = bytesPerEntry >= LongEntryBytes
                                      ? entries.byteCount() + entries.byteCount() / 4
                                      : entries.byteCount() / 4;
    if (parts == 1) {
        AutomatonBuilder whole(words, tailBytes);
        BuildPart(whole, entries, 0, words, progress.part(0.0, 0.95));
        return whole.finish(whole.openStart());
    }
    std::vector<std::optional<AutomatonBuilder>> built(parts);
    std::atomic<bool> outOfMemory{false};
    // The first part's progress stands for all: the parts are of about one size.
    RunInParts(parts, 1, [&](std::size_t first, std::size_t last) {
        try {
            for (std::size_t p = first; p < last; ++p) {
                built[p].emplace(starts[p + 1] - starts[p], tailBytes / parts);
                BuildPart(*built[p], entries, starts[p], starts[p + 1],
                          p == 0 ? progress.part(0.0, 0.7) : ProgressStretch());
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (outOfMemory)
        throw std::bad_alloc();
    progress.tell(0.7);
    AutomatonBuilder whole(words, tailBytes);
    OpenState start;
    for (std::optional<AutomatonBuilder>& part : built) {
        whole.takeIn(*part, start);
        part.reset();
    }
    return whole.finish(start);
}

} // namespace lexitile
