#pragma once
// The word list indexed for the search: a minimal automaton over the case-folded forms of
// the entries, so that the search meets only candidates that are words. It is the prefix
// tree with every two nodes of the same endings below them made one state, so that the
// endings words share ("-ing", "-ation") are kept once: what a walk asks of a node (its
// children, whether a word ends there, the lengths of the endings below and the letters on
// them) depends only on those endings, and so survives the merging. What a node alone
// told, which word a way spells, is told by the word numbers (WordIndex::Way).

#include "words/progress.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace lexitile {

class FreshMemory;

// The number of bits set in bits. Without the processor's own instruction (the build
// targets every x86-64) std::popcount is a library call; this stays inline.
constexpr int CountBits(std::uint32_t bits) {
#ifdef __POPCNT__
    return std::popcount(bits);
#else
    bits = bits - ((bits >> 1) & 0x55555555u);
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((bits * 0x01010101u) >> 24);
#endif
}

// The form under which candidates and entries are compared: locale-independent Unicode
// case folding, so that the I tile matches "i" whatever the user's locale.
QString FoldForLookup(QStringView text);
// One unit as FoldForLookup folds it; a surrogate stays as it is, to be folded together
// with its partner.
inline char16_t FoldUnit(char16_t unit) {
    if (QChar::isSurrogate(unit))
        return unit;
    return static_cast<char16_t>(QChar::toCaseFolded(char32_t{unit}));
}

// The folded letters "a".."z", for which the index keeps one bit each in a mask, "a" the
// lowest.
constexpr bool IsFoldedLetter(char16_t unit) {
    return unit >= u'a' && unit <= u'z';
}
constexpr std::uint32_t FoldedLetterBit(char16_t letter) {
    return 1u << (letter - u'a');
}
constexpr std::uint32_t AllFoldedLetters = 0x3FFFFFFu;

class WordIndex {
    struct Data; // what copies share

public:
    using StateId = std::uint32_t;
    using EdgeId = std::uint32_t;
    // Remaining lengths from this one on share one bit of a state's length mask; few
    // words are longer.
    static constexpr int LongLength = 26;

    // A way from the start: the state it reaches, and the number of the first word below
    // it along that way. The words of the list, sorted by their folded units, are numbered
    // 0, 1, 2 and so on; those whose prefix is the way's are the numbers [number, number +
    // the words below its state), and a way that ends on a word has that word's number.
    struct Way {
        StateId state = 0;
        std::uint32_t number = 0;
    };

    WordIndex(); // an empty list: nothing is a word
    explicit WordIndex(const QStringList& entries);
    // The index of a whole word list text, split into entries as the loader splits it,
    // without holding every entry as a string of its own: the entries are folded inside
    // the text itself, which is let go once the automaton's edges are known. progress
    // hears how far it is.
    static WordIndex fromWordListText(QString text, const ProgressStretch& progress = {});

    // What an index keeps beside its states and edges, for storing it.
    struct Summary {
        std::int64_t entryCount = 0;
        std::uint32_t longestEntry = 0;
        bool holdsSpace = false;
    };
    Summary summary() const;
    // The stored form: a header of StoredHeaderBytes (the state, edge and word counts, the
    // records' size, how edges are packed, and the start), then the records as the walk
    // reads them, then room for what a walk may read past the last; so that a stored form
    // read into memory is used where it lies. Valid while the index lives.
    std::span<const std::byte> storedBytes() const;
    static constexpr std::size_t StoredHeaderBytes = 32;
    // The most bytes the stored form of a list of listBytes bytes can take: each unit of
    // an entry, which takes at least a byte of the list, adds at most a state and an edge.
    static constexpr std::uint64_t storedBytesBound(std::uint64_t listBytes) {
        return StoredHeaderBytes + Padding + 4 * (StateUnits + 1) +
               28 * std::min(listBytes, std::uint64_t{1} << 40);
    }
    // The index over a stored form, used in place (block holds it, size bytes from its
    // start): nothing unless its header fits its size, its start lies inside its records,
    // its words are no more than the entries, and its records, checked in one pass, are an
    // automaton of those words (every edge leads to an earlier state, a state's units are
    // sorted, what it tells of the lengths and letters below it and the skips of its edges
    // are what its edges give, and the words add up). No walk can then loop, read outside
    // the block or spell a unit that is not on an edge. That they are the very automaton
    // built is for the caller to show (the cache file's hashes). The index gets an
    // identity of its own.
    static std::optional<WordIndex> fromStoredBlock(std::unique_ptr<FreshMemory> block,
                                                    std::size_t size, const Summary& summary);
    // The same over bytes elsewhere, which are copied.
    static std::optional<WordIndex> fromStoredBytes(std::span<const std::byte> bytes,
                                                    const Summary& summary);

    // True when some entry has the same folded form as candidate.
    bool contains(QStringView candidate) const { return numberOf(candidate).has_value(); }
    // The number of the word with candidate's folded form, or nothing.
    std::optional<std::uint32_t> numberOf(QStringView candidate) const;

    qsizetype entryCount() const { return m_entryCount; }   // entries indexed, repeats included
    std::uint32_t wordCount() const { return m_wordCount; } // repeats once
    std::size_t stateCount() const { return m_stateCount; }
    std::size_t edgeCount() const { return m_edgeCount; }
    // Every state, in the order in which they stand: an edge's target before its state,
    // so that a StateId compares as that order does. A StateId is where the state stands,
    // below stateIdBound(), not its place in this list.
    std::vector<StateId> states() const;
    std::size_t stateIdBound() const { return m_recordUnits; }
    std::size_t memoryBytes() const;                    // bytes held by the index
    int longestEntry() const { return m_longestEntry; } // length of the longest entry, 0 for none
    bool holdsSpace() const { return m_holdsSpace; }    // some entry holds a space
    // Tells indexes apart: copies share it, and it is never 0.
    std::uint64_t identity() const { return m_identity; }

    // Traversal, in folded UTF-16 code units. A state's edges are sorted by their unit, and
    // an EdgeId is an edge's place among its state's edges: [0, edgesEnd(state)).
    Way start() const { return {m_start, 0}; }
    // Moves way on by foldedUnit; false (and way unchanged) when no word goes on so.
    // Inline: the walk takes steps by the million. The edges of a state whose edges are
    // all letters stand in the order of their letters, so a letter's edge is the one
    // after those of the lower letters of the mask.
    bool follow(Way& way, char16_t foldedUnit) const {
        EdgeId edge = 0;
        if (!edgeFor(way.state, foldedUnit, edge))
            return false;
        way = along(way, edge);
        return true;
    }
    // The edge of state for foldedUnit; false when there is none.
    bool edgeFor(StateId state, char16_t foldedUnit, EdgeId& edge) const {
        const State& from = stateAt(state);
        if (!from.childrenAllLetters())
            return countedEdge(state, foldedUnit, edge);
        const std::uint32_t letters = from.childLetters();
        if (!IsFoldedLetter(foldedUnit) || (letters & FoldedLetterBit(foldedUnit)) == 0)
            return false;
        edge = static_cast<EdgeId>(CountBits(letters & (FoldedLetterBit(foldedUnit) - 1)));
        return true;
    }
    // Asks the processor to fetch what along() reads of an edge of state, or what a step
    // or the length test reads of a state, while other work goes on: a walk that moves
    // many spellings on at once has their fetches overlap. (For a state whose edges are
    // not all letters the edge stands a little further on, in the same few lines.)
    void prefetchEdge(StateId state, EdgeId edge) const {
        __builtin_prefetch(recordBytes(state) + sizeof(State) + std::size_t{edge} * m_code.bytes);
    }
    void prefetchState(StateId state) const { __builtin_prefetch(&stateAt(state)); }
    // The way on from way by one of its state's edges.
    Way along(const Way& way, EdgeId edge) const {
        std::uint64_t code = 0;
        std::memcpy(&code, edgeAt(way.state, edge), sizeof code);
        return {
            static_cast<StateId>(std::min<std::uint64_t>(code & m_code.targetMask, m_lastState)),
            way.number + static_cast<std::uint32_t>(code >> m_code.targetBits & m_code.skipMask)};
    }
    // The edges of state are [0, edgesEnd(state)).
    EdgeId edgesEnd(StateId state) const {
        const State& from = stateAt(state);
        return from.childrenAllLetters() ? from.childCount() : unitCountOf(state);
    }
    char16_t unitOf(StateId state, EdgeId edge) const;
    // The edges whose unit lies in [low, high], as the range [first, last).
    void edgeRange(StateId state, char16_t low, char16_t high, EdgeId& first, EdgeId& last) const;
    // True when every edge of state is a letter "a".."z"; childLetters() then tells which.
    bool childrenAllLetters(StateId state) const { return stateAt(state).childrenAllLetters(); }
    std::uint32_t childLetters(StateId state) const { return stateAt(state).childLetters(); }
    // True when the letter's folded unit ("a".."z") stands somewhere below state.
    bool letterBelow(StateId state, char16_t foldedLetter) const {
        return (stateAt(state).lettersBelow & FoldedLetterBit(foldedLetter)) != 0;
    }
    bool isWord(StateId state) const { return (stateAt(state).lengthMask & 1u) != 0; }
    // By StateId (stateIdBound() of them), the words that go on below each state, the one
    // ending there included: worked out by a pass over the states when asked for, since
    // only the longest racks' search needs them and the window is smaller without. A count
    // past 32 bits, which only a damaged index can have, stands as 0xFFFFFFFF.
    std::vector<std::uint32_t> wordsBelowEachState() const;
    // True when some entry continues exactly `remaining` units below state (for remaining
    // of LongLength or more: at least LongLength units).
    bool reaches(StateId state, int remaining) const {
        const int bit = remaining < LongLength ? remaining : LongLength;
        return (stateAt(state).lengthMask >> bit & 1u) != 0;
    }
    // True when reaches(state, remaining) for some remaining from fewest to most (0 or
    // more): one test of the length mask.
    bool reachesAny(StateId state, int fewest, int most) const {
        if (fewest > most)
            return false;
        const int low = fewest < LongLength ? fewest : LongLength;
        const int high = most < LongLength ? most : LongLength;
        const std::uint32_t lengths = ((2u << high) - 1u) & ~((1u << low) - 1u);
        return (stateAt(state).lengthMask & lengths) != 0;
    }

private:
    // A state stands as a record of 4-byte units, where its StateId points: these 12 bytes;
    // for a state whose edges are not all letters, the units of its edges, 2 bytes each;
    // then its edges, each its target and skip packed into EdgeCode::bytes bytes; padded
    // to whole units. A step thus reads the state and the edge it takes from one place,
    // and waits for memory once. The edges of a state whose edges are all letters are told
    // by a mask of their letters, so that a letter is looked up without reading any edge:
    // its edge is the count of lower letters in the mask. Other states keep their edge
    // count there instead, and are searched by unit.
    struct State {
        static constexpr std::uint32_t CountedBit = 1u << 26; // edges: a count, not a mask
        static constexpr std::uint32_t CountMask = CountedBit - 1;

        std::uint32_t children = 0;     // the letter mask, or CountedBit and the edge count
        std::uint32_t lengthMask = 0;   // bit d: an entry ends d units below (bit 0: a word)
        std::uint32_t lettersBelow = 0; // the letters that stand on some way below

        bool childrenAllLetters() const { return (children & CountedBit) == 0; }
        std::uint32_t childLetters() const { return children & AllFoldedLetters; }
        std::uint32_t childCount() const {
            return (children & CountedBit) != 0
                       ? children & CountMask
                       : static_cast<std::uint32_t>(CountBits(children & AllFoldedLetters));
        }
        // The units kept before the edges: none for a state whose edges are all letters.
        std::uint32_t unitCount() const {
            return (children & CountedBit) != 0 ? children & CountMask : 0;
        }
    };
    // How an edge is packed: its target in the low targetBits bits, its skip (the words
    // below its state that come before its target's) above them, in `bytes` bytes read as
    // 8. Chosen for each index as narrow as its states and words allow.
    struct EdgeCode {
        std::uint32_t bytes = 8;
        std::uint32_t targetBits = 32;
        std::uint64_t targetMask = 0xFFFFFFFFu;
        std::uint64_t skipMask = 0xFFFFFFFFu;
    };
    static constexpr std::size_t StateUnits = sizeof(State) / 4;
    const State& stateAt(StateId state) const {
        return *reinterpret_cast<const State*>(m_records + state);
    }
    const std::byte* recordBytes(StateId state) const {
        return reinterpret_cast<const std::byte*>(m_records + state);
    }
    const char16_t* unitsOf(StateId state) const {
        return reinterpret_cast<const char16_t*>(recordBytes(state) + sizeof(State));
    }
    const std::byte* edgeAt(StateId state, EdgeId edge) const {
        return recordBytes(state) + sizeof(State) + 2 * std::size_t{unitCountOf(state)} +
               std::size_t{edge} * m_code.bytes;
    }
    // Bytes after the records: room for a state at the last unit and the edges of its
    // letters, or for the units and edges a damaged count claims up to the limit below.
    static constexpr std::size_t Padding = 256;
    // The units a state keeps before its edges, one an edge: none for a state whose edges
    // are all letters; else its edge count, but never more than its record and the
    // padding can hold with their edges, 8 bytes read for the last, which only a damaged
    // kept index would claim.
    std::uint32_t unitCountOf(StateId state) const {
        const State& from = stateAt(state);
        if (from.childrenAllLetters())
            return 0;
        const std::uint64_t count = from.children & State::CountMask;
        const std::uint64_t room = 4 * (m_recordUnits - state) + Padding - sizeof(State) - 8;
        const std::uint64_t each = 2 + m_code.bytes;
        return static_cast<std::uint32_t>(count * each <= room ? count : room / each);
    }
    // What copies share: the records and the edges' units, in one block of memory that
    // never changes once made. An edge's target stands before the edge's own state.
    struct EdgeForm;
    struct EdgeRules;
    class Builder;
    class AutomatonBuilder;

    static std::optional<WordIndex> fromEdgeForm(const EdgeForm& form, const Summary& summary);
    static bool recordsHold(const Data& data);
    template <bool Instruction> static bool recordsHoldCounting(const Data& data);
    static bool recordsHoldByInstruction(const Data& data);
    static WordIndex fromData(std::unique_ptr<Data> data, const Summary& summary);
    // The edge of a state whose edge count is kept, by its unit.
    bool countedEdge(StateId state, char16_t foldedUnit, EdgeId& edge) const;
    static std::uint64_t nextIdentity();
    void hold(std::shared_ptr<const Data> data);

    std::shared_ptr<const Data> m_data;
    // m_data's arrays, read by the walk without going through the shared pointer.
    const std::uint32_t* m_records = nullptr;
    std::size_t m_recordUnits = 0;
    StateId m_lastState = 0; // the last unit of the records
    EdgeCode m_code;
    std::size_t m_stateCount = 0;
    std::size_t m_edgeCount = 0;
    std::uint32_t m_wordCount = 0;
    StateId m_start = 0;
    std::uint64_t m_identity = nextIdentity();
    qsizetype m_entryCount = 0;
    int m_longestEntry = 0;
    bool m_holdsSpace = false;
};

} // namespace lexitile
