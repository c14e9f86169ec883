#pragma once
// The word list indexed for the search: a minimal automaton over the case-folded forms of
// the entries, so that the search meets only candidates that are words. It is the prefix
// tree with every two nodes of the same endings below them made one state, so that the
// endings words share ("-ing", "-ation") are kept once: what a walk asks of a node (its
// children, whether a word ends there, the lengths of the endings below and the letters on
// them) depends only on those endings, and so survives the merging. What a node alone
// told, which word a way spells, is told by the word numbers (WordIndex::Way).
//
// How the states stand in memory is told in index_layout.h; how the automaton is built,
// in automaton_builder.h.

#include "words/fold.h"
#include "words/index_layout.h"
#include "words/progress.h"

#include <QByteArray>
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
#include <utility>
#include <vector>

namespace lexitile {

class FreshMemory;

class WordIndex {
public:
    using StateId = std::uint32_t;
    using EdgeId = std::uint32_t;
    // Remaining lengths from this one on share one bit of a state's length mask; few
    // words are longer.
    static constexpr int LongLength = layout::LongLength;

    // A way from the start: the state it reaches, and the number of the first word below
    // it along that way. The words of the list, sorted by their folded units, are numbered
    // 0, 1, 2 and so on; those whose prefix is the way's are the numbers [number, number +
    // the words below its state), and a way that ends on a word has that word's number.
    struct Way {
        StateId state = 0;
        std::uint32_t number = 0;
    };

    WordIndex(); // an empty list: nothing is a word
    // The index of the entries as they stand (each up to a unit 0, if it holds one).
    explicit WordIndex(const QStringList& entries);
    // The index of a whole word list text, split into entries as the loader splits it.
    // progress hears how far it is.
    static WordIndex fromWordListText(QString text, const ProgressStretch& progress = {});
    // The index of a word list file's bytes, decoded as DecodeWordListBytes decodes them and
    // split as the text is, without the text itself: the entries are folded into a form
    // of about the list's own size, and the bytes let go. Entries longer than
    // LongestIndexedEntry are set aside (Summary::setAside).
    static WordIndex fromWordListBytes(QByteArray bytes, const ProgressStretch& progress = {});

    // What an index keeps beside its states and edges, for storing it.
    struct Summary {
        std::int64_t entryCount = 0;
        std::uint32_t longestEntry = 0;
        bool holdsSpace = false;
        std::int64_t setAside = 0; // entries too long for any rack to form, not indexed
    };
    Summary summary() const;
    // The stored form: a header of StoredHeaderBytes (the state, edge and word counts, the
    // records' size, the bits of an edge's target, the start and the pieces), a table of
    // where each piece's records begin, then the records as the walk reads them, then room
    // for what a walk may read past the last; so that a stored form read into memory is
    // used where it lies. Valid while the index lives.
    std::span<const std::byte> storedBytes() const;
    static constexpr std::size_t StoredHeaderBytes = layout::StoredHeaderBytes;
    // The most bytes the stored form of a list of listBytes bytes can take: each unit of
    // an entry, which takes at least a byte of the list, adds at most a full record with
    // one edge of 8 bytes and its unit.
    static constexpr std::uint64_t storedBytesBound(std::uint64_t listBytes) {
        const std::uint64_t records =
            2 * layout::HeadBytes + 28 * std::min(listBytes, std::uint64_t{1} << 40);
        return StoredHeaderBytes + layout::StoredPadding + records +
               4 * (records / layout::StoredPieceBytes + 2);
    }
    // The index over a stored form, used in place (block holds it, size bytes from its
    // start): nothing unless its header fits its size, its start lies inside its records,
    // its words are no more than the entries, and its records, checked in one pass, are an
    // automaton of those words (see layout::ReadStoredForm). No walk can then loop, read
    // outside the block or spell a unit that is not on an edge. That they are the very
    // automaton built is for the caller to show (the cache file's hashes). The index gets
    // an identity of its own.
    static std::optional<WordIndex> fromStoredBlock(std::unique_ptr<FreshMemory> block,
                                                    std::size_t size, const Summary& summary);
    // The same over a stored form put in place in block piece by piece, side by side:
    // fetch(offset, bytes) puts those bytes of it in place, false when it cannot, and each
    // piece of records is checked as soon as the bytes it needs are in. The pieces are of
    // StoredPieceBytes, the last one shorter.
    static constexpr std::size_t StoredPieceBytes = layout::StoredPieceBytes;
    template <typename Fetch>
    static std::optional<WordIndex> fromStoredPieces(std::unique_ptr<FreshMemory> block,
                                                     std::size_t size, const Summary& summary,
                                                     Fetch&& fetch) {
        if (summary.entryCount < 0)
            return std::nullopt;
        std::optional<layout::IndexRecords> records =
            layout::ReadStoredForm(std::move(block), size, std::forward<Fetch>(fetch));
        if (!records || std::int64_t{records->words} > summary.entryCount)
            return std::nullopt;
        return fromRecords(std::move(*records), summary);
    }
    // The same over bytes elsewhere, which are copied.
    static std::optional<WordIndex> fromStoredBytes(std::span<const std::byte> bytes,
                                                    const Summary& summary);

    // True when some entry has the same folded form as candidate.
    bool contains(QStringView candidate) const { return numberOf(candidate).has_value(); }
    // The number of the word with candidate's folded form, or nothing.
    std::optional<std::uint32_t> numberOf(QStringView candidate) const;

    qsizetype entryCount() const { return m_entryCount; }   // entries indexed, repeats included
    std::uint32_t wordCount() const { return m_wordCount; } // repeats once
    // The states as they stand: a full record each, and each letter of a chain. An
    // ending that several states lead to may stand more than once.
    std::size_t stateCount() const { return m_stateCount; }
    std::size_t edgeCount() const { return m_edgeCount; }
    // Every state, in the order in which they stand. A StateId is where the state stands,
    // below stateIdBound(), not its place in this list. An edge's target stands before its
    // state, but for the next letter of a chain, which stands right after it.
    std::vector<StateId> states() const;
    std::size_t stateIdBound() const { return m_recordBytes; }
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
        const std::uint32_t head = headOf(state);
        if (inChain(head)) {
            edge = 0;
            return foldedUnit == chainUnit(state, head);
        }
        if ((head & layout::CountedBit) != 0)
            return countedEdge(state, foldedUnit, edge);
        const std::uint32_t letters = head >> layout::ChildrenShift;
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
        const std::uint32_t head = headOf(state);
        if (inChain(head))
            return; // the next letter stands in the same line
        __builtin_prefetch(m_records + state + layout::HeadBytes +
                           std::size_t{edge} * edgeBytes(head));
    }
    void prefetchState(StateId state) const { __builtin_prefetch(m_records + state); }
    // The way on from way by one of its state's edges.
    Way along(const Way& way, EdgeId edge) const {
        const std::uint32_t head = headOf(way.state);
        if (inChain(head))
            return {chainNext(way.state, head), way.number};
        const std::uint32_t bytes = edgeBytes(head);
        const std::uint32_t units =
            (head & layout::CountedBit) != 0 ? head >> layout::ChildrenShift : 0;
        std::uint64_t code = 0;
        std::memcpy(&code,
                    m_records + way.state + layout::HeadBytes + 2 * std::size_t{units} +
                        std::size_t{edge} * bytes,
                    sizeof code);
        const std::uint64_t skipMask = (std::uint64_t{1} << (8 * bytes - m_targetBits)) - 1;
        return {static_cast<StateId>(code & m_targetMask),
                way.number + static_cast<std::uint32_t>(code >> m_targetBits & skipMask)};
    }
    // The edges of state are [0, edgesEnd(state)).
    EdgeId edgesEnd(StateId state) const {
        const std::uint32_t head = headOf(state);
        if (inChain(head))
            return 1;
        return (head & layout::CountedBit) != 0 ? head >> layout::ChildrenShift
                                                : field(state, 1) >> layout::CountShift;
    }
    char16_t unitOf(StateId state, EdgeId edge) const;
    // The edges whose unit lies in [low, high], as the range [first, last).
    void edgeRange(StateId state, char16_t low, char16_t high, EdgeId& first, EdgeId& last) const;
    // True when every edge of state is a letter "a".."z"; childLetters() then tells which.
    bool childrenAllLetters(StateId state) const {
        const std::uint32_t head = headOf(state);
        return inChain(head) ? layout::IsLetterByte(head) : (head & layout::CountedBit) == 0;
    }
    // The letters of state's edges: all of them, when childrenAllLetters(state).
    std::uint32_t childLetters(StateId state) const {
        const std::uint32_t head = headOf(state);
        if (inChain(head))
            return layout::IsLetterByte(head) ? FoldedLetterBit(chainLetter(head)) : 0;
        return head >> layout::ChildrenShift;
    }
    // True when the letter's folded unit ("a".."z") stands somewhere below state.
    bool letterBelow(StateId state, char16_t foldedLetter) const {
        const std::uint32_t head = headOf(state);
        if (inChain(head))
            return letterBelowChain(state, foldedLetter);
        return (field(state, 2) & FoldedLetterBit(foldedLetter)) != 0;
    }
    bool isWord(StateId state) const {
        return !inChain(headOf(state)) && (field(state, 1) & 1u) != 0;
    }
    // By StateId (stateIdBound() of them), the words that go on below each state, the one
    // ending there included; 0 where no state stands. Worked out when asked for, since only
    // the longest racks' search needs them.
    std::vector<std::uint32_t> wordsBelowEachState() const;
    // True when some entry continues exactly `remaining` units below state (for remaining
    // of LongLength or more: at least LongLength units).
    bool reaches(StateId state, int remaining) const {
        const int bit = remaining < LongLength ? remaining : LongLength;
        return (lengthMaskOf(state) >> bit & 1u) != 0;
    }
    // True when reaches(state, remaining) for some remaining from fewest to most (0 or
    // more): one test of the length mask.
    bool reachesAny(StateId state, int fewest, int most) const {
        if (fewest > most)
            return false;
        const int low = fewest < LongLength ? fewest : LongLength;
        const int high = most < LongLength ? most : LongLength;
        const std::uint32_t lengths = ((2u << high) - 1u) & ~((1u << low) - 1u);
        return (lengthMaskOf(state) & lengths) != 0;
    }

private:
    struct Data; // what copies share: the records

    std::uint32_t headOf(StateId state) const { return field(state, 0); }
    std::uint32_t field(StateId state, std::size_t k) const {
        std::uint32_t value = 0;
        std::memcpy(&value, m_records + state + 4 * k, sizeof value);
        return value;
    }
    static bool inChain(std::uint32_t head) { return (head & layout::ChainBit) != 0; }
    // The letter of a chain state that is a letter's.
    static char16_t chainLetter(std::uint32_t head) {
        return static_cast<char16_t>(u'a' + (head >> layout::LetterShift & 31u));
    }
    char16_t chainUnit(StateId state, std::uint32_t head) const {
        return layout::IsLetterByte(head) ? chainLetter(head)
                                          : layout::ChainUnitAt(m_records + state);
    }
    static std::uint32_t edgeBytes(std::uint32_t head) {
        return (head >> layout::WidthShift & 7u) + 1;
    }
    // The state the edge of a chain state leads to: the final state, the next state, or
    // the target of the link after it (for a letter, the second byte of head is the next
    // byte).
    StateId chainNext(StateId state, std::uint32_t head) const {
        if (!layout::IsLetterByte(head))
            return escapeNext(state, head);
        if ((head & layout::LastBit) != 0)
            return 0;
        if ((head >> 8 & layout::ChainBit) != 0)
            return state + 1;
        return field(state + 1, 0) >> 1;
    }
    // The same for a state of an escaped unit, whose last byte tells LastBit.
    StateId escapeNext(StateId state, std::uint32_t head) const {
        const unsigned bytes = layout::UnitBytes(head & 0xFFu);
        if ((byteAt(state + bytes - 1) & layout::LastBit) != 0)
            return 0;
        if ((byteAt(state + bytes) & layout::ChainBit) != 0)
            return state + bytes;
        return field(state + bytes, 0) >> 1;
    }
    unsigned byteAt(std::uint64_t place) const {
        return std::to_integer<unsigned>(m_records[place]);
    }
    // A state's length mask: a full record's own; for a chain letter, its way on to the
    // end of the chain and beyond, as far as LongLength.
    std::uint32_t lengthMaskOf(StateId state) const {
        const std::uint32_t head = headOf(state);
        return inChain(head) ? chainLengths(state) : field(state, 1) & layout::LengthBits;
    }
    std::uint32_t chainLengths(StateId state) const;
    bool letterBelowChain(StateId state, char16_t foldedLetter) const;
    // The edge of a state whose edge count is kept, by its unit; the first of its edges
    // whose unit is unit or above.
    bool countedEdge(StateId state, char16_t foldedUnit, EdgeId& edge) const;
    std::uint32_t firstUnitFrom(StateId state, char16_t unit) const;
    static std::uint64_t nextIdentity();
    static WordIndex fromRecords(layout::IndexRecords records, const Summary& summary);
    void hold(std::shared_ptr<const Data> data);

    std::shared_ptr<const Data> m_data;
    // m_data's records, read by the walk without going through the shared pointer.
    const std::byte* m_records = nullptr;
    std::size_t m_recordBytes = 0;
    std::uint32_t m_targetBits = 1;
    std::uint64_t m_targetMask = 1;
    std::size_t m_stateCount = 0;
    std::size_t m_edgeCount = 0;
    std::uint32_t m_wordCount = 0;
    StateId m_start = 0;
    std::uint64_t m_identity = nextIdentity();
    qsizetype m_entryCount = 0;
    int m_longestEntry = 0;
    bool m_holdsSpace = false;
    std::int64_t m_setAside = 0;
};

} // namespace lexitile
