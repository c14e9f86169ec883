#pragma once
// How an index's states stand in memory, as the walk reads them and the kept file holds
// them: the records, laid out from a built automaton, and checked when read from a file.
//
// A state stands where its StateId points, a byte offset into the records, in one of two
// forms; the first byte tells which (bit 0).
//
// A full record (bit 0 clear) holds a state with its edges: HeadBytes of four 4-byte
// fields, little-endian as is the machine:
//   the head: bit 1, CountedBit, when its edges are not all letters "a".."z"; bits 2-4 the
//     bytes of each of its edges, less one; bit 5 clear; from bit 6 on the letter mask of
//     its edges ("a" the lowest) or, when counted, their count;
//   the length mask: bit d when a word ends d units below (bit 0: the state is a word; bit
//     LongLength: LongLength or more units below), and from bit CountShift on the count of
//     the edges of a letter mask, so that finding where the next record begins counts no
//     bits;
//   the letters "a".."z" on some way below it;
//   the words below it, its own included.
// Then, when counted, the unit of each edge, 2 bytes each, strictly rising; then its
// edges, in the order of their units, each its target (targetBits bits) and above it its
// skip (the words below the state that come before the target's), in the state's own
// number of bytes. A letter mask's edges stand in the order of its letters.
//
// A chain (bit 0 set) holds states of one edge that no word ends at, each its unit in a
// byte or a few (chain_bytes.h: a letter a byte, any other unit an escape and its
// continuation bytes, LastBit on a state's last byte when the state its edge leads to is
// the final state at StateId 0). The edge of any other chain state leads to the state
// after its bytes; after the last one without LastBit stands a link of LinkBytes: the
// target of its edge, shifted up by one, then the words below it. A chain holds at most
// MostChainBytes bytes; an ending that no other word shares is one (the tails of the
// build, see automaton_builder.h). The chains that end at the final state stand right
// after it, chain bytes only, so that each state of theirs is a state below which one word
// goes on; an edge may lead to any of them. The other chains are led to by their first
// state. Fillers may stand between records after those chains.
//
// The stored form: StoredHeaderBytes of eight 4-byte fields (StoredField), a table of
// where the first record at or after the start of each StoredPieceBytes of the stored
// form stands (a place in it, or its records' end where none does), the records, and
// StoredPadding bytes of 0 for what a walk reads past the last record. The table lets the
// pieces of a stored form be checked side by side, each as soon as it has been read.

#include "words/automaton_builder.h"
#include "words/chain_bytes.h"
#include "words/fresh_memory.h"
#include "words/parallel_parts.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lexitile {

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

} // namespace lexitile

namespace lexitile::layout {

using StateId = std::uint32_t;

constexpr std::size_t HeadBytes = 16;
constexpr std::uint32_t CountedBit = 2u;
constexpr int WidthShift = 2;
constexpr std::uint32_t HeadReservedBit = 1u << 5;
constexpr int ChildrenShift = 6;
constexpr int LongLength = 26;
constexpr std::uint32_t LongBit = 1u << LongLength;
constexpr std::uint32_t LengthBits = (LongBit << 1) - 1;
constexpr int CountShift = 27;

constexpr std::size_t LinkBytes = 8;
constexpr std::size_t MostChainBytes = 64;
// A byte between records that stands for nothing: no letter (bit 0 clear), and no full
// record's head (bit 5 set).
constexpr unsigned char Filler = 0x20;

constexpr std::size_t StoredHeaderBytes = 32;
constexpr std::size_t StoredPadding = 256;
constexpr std::size_t StoredPieceBytes = std::size_t{1} << 16;
enum StoredField : std::size_t {
    StoredStates, // full records and chain letters
    StoredEdges,  // edges of full records and chain letters
    StoredRecordBytes,
    StoredWords,
    StoredTargetBits,
    StoredStart,
    StoredPieces,         // entries of the table
    StoredFinalChainsEnd, // where the chains that end at the final state end
    StoredFields
};
static_assert(StoredFields * 4 == StoredHeaderBytes);

// Of the 16 bytes from at on, how many in a row are chain bytes without LastBit: each is,
// or is part of, a state that leads to the state after it, but the last, which may lead to
// a link after it. The padding after the records leaves room to read them.
inline unsigned LettersGoingOn(const std::byte* at) {
#ifdef __SSE2__
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i goingOn =
        _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(ChainBit | LastBit))),
                       _mm_set1_epi8(static_cast<char>(ChainBit)));
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(goingOn));
    return static_cast<unsigned>(std::countr_zero(~mask));
#else
    unsigned count = 0;
    while (count < 16 && (std::to_integer<unsigned>(at[count]) & (ChainBit | LastBit)) == ChainBit)
        ++count;
    return count;
#endif
}
// Whether each of the count bytes from at on (up to 16) holds a letter "a".."z": ChainBit
// and LastBit aside, a byte below 2 * 26 (no escape, no continuation). Most chains are
// letters only, and are checked sixteen bytes at a time so.
inline bool ChainLettersHold(const std::byte* at, unsigned count) {
    constexpr unsigned char Field = 0xFF & ~(ChainBit | LastBit);
#ifdef __SSE2__
    const __m128i bytes = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                                        _mm_set1_epi8(static_cast<char>(Field)));
    const __m128i held = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(2 * 26 - 1)), bytes);
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(held));
    const std::uint32_t wanted = (1u << count) - 1;
    return (mask & wanted) == wanted;
#else
    for (unsigned i = 0; i < count; ++i) {
        if ((std::to_integer<unsigned>(at[i]) & Field) >= 2 * 26)
            return false;
    }
    return true;
#endif
}
// How many of the count bytes from at on (up to 16) are continuation bytes, which no state
// begins at.
inline unsigned ContinuationsIn(const std::byte* at, unsigned count) {
#ifdef __SSE2__
    const auto mask = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))));
    return static_cast<unsigned>(CountBits(mask & ((1u << count) - 1)));
#else
    unsigned continued = 0;
    for (unsigned i = 0; i < count; ++i)
        continued += IsContinuation(std::to_integer<unsigned>(at[i])) ? 1 : 0;
    return continued;
#endif
}
// Where the way of a chain state at `place` leaves its chain: the last byte of its last
// state, or the link after the state before. Bounded by the chain's own end, which a check has
// found.
inline std::uint64_t ChainEnd(const std::byte* records, std::uint64_t place) {
    for (;;) {
        const unsigned run = LettersGoingOn(records + place);
        place += run;
        if (run < 16)
            return place;
    }
}

// The records of an index and what its header tells, in one block of memory that never
// changes once made: the stored form itself.
struct IndexRecords {
    std::unique_ptr<FreshMemory> block;
    const std::byte* records = nullptr; // inside block, after the header and the table
    std::size_t headerBytes = StoredHeaderBytes;
    std::uint32_t recordBytes = 0;
    std::uint32_t states = 0;
    std::uint32_t edges = 0;
    std::uint32_t words = 0;
    std::uint32_t targetBits = 1;
    StateId start = 0;
    // The final state stands first, a full record; then, up to here, chains that end at it,
    // chain bytes only.
    std::uint32_t finalChainsEnd = 0;
    std::size_t storedSize() const { return headerBytes + recordBytes + StoredPadding; }
};

// The records of a built automaton; built is let go on the way. Throws std::bad_alloc when
// memory runs out or the records would not fit 32-bit places.
IndexRecords LayOutRecords(BuiltAutomaton&& built);
// The records of an empty list: a start with no edge, where no word ends.
IndexRecords EmptyRecords();

// Puts the stored form of size bytes in place in block, piece by piece, side by side
// (fetch(offset, bytes) puts those bytes in place, false when it cannot), and checks each
// piece of records as soon as the bytes it needs are in: the records, when they hold.
//
// They hold when they are an automaton of their header's words: the header and the
// table fit the size and each other; each record lies inside the records and is whole; a
// full record's units are strictly sorted, each edge leads to a state that stands before
// the record (a full record or a chain letter), with the words before it as its skip, and
// the words add up to the record's; a chain holds whole states only, each unit in its one
// form, at most MostChainBytes bytes, and its link leads to a state before it with the words the
// link tells; the final state stands first where a chain ends at it; some word ends at or below
// every state; and the start's words are the header's. No walk can then loop (each edge but a
// chain's next letter goes back), leave the records, or meet more ways of a length than there are
// words. The lengths and letters a full record tells of the states below only spare a
// walk ways that cannot end a word, and are not checked.
template <typename Fetch>
std::optional<IndexRecords> ReadStoredForm(std::unique_ptr<FreshMemory> block, std::size_t size,
                                           Fetch&& fetch);

// The check of one stored form, which ReadStoredForm runs.
class StoredFormCheck {
public:
    StoredFormCheck(std::unique_ptr<FreshMemory> block, std::size_t size);
    ~StoredFormCheck();
    StoredFormCheck(const StoredFormCheck&) = delete;
    StoredFormCheck& operator=(const StoredFormCheck&) = delete;

    std::size_t pieceCount() const { return m_pieceCount; }
    std::byte* data() const;
    // Works on the worker's share of the pieces, one of `workers` runs of them: puts each
    // in place (fetch(piece) does, false when it cannot), walks its records once the pieces
    // they take are in, then checks their edges once every piece before has been walked.
    // The workers' shares are handed out in rising order, each to a thread: the records a
    // thread walks are the ones whose edges it checks, mostly to records it has just
    // walked. A piece another share needs is put in place by whichever comes first.
    template <typename Fetch> void work(std::size_t worker, std::size_t workers, Fetch&& fetch) {
        const std::size_t first = worker * m_pieceCount / workers;
        const std::size_t last = (worker + 1) * m_pieceCount / workers;
        const auto inPlace = [&](std::size_t piece) {
            return bringIn(piece, [&] { fetched(piece, fetch(piece)); });
        };
        if (worker == 0)
            putMarksInPlace();
        for (std::size_t piece = first; piece < last; ++piece) {
            if (!inPlace(piece) || !inPlace(0))
                return;
            for (std::size_t p = piece + 1; p <= lastPieceTaken(piece); ++p) {
                if (!inPlace(p))
                    return;
            }
            walk(piece);
        }
        std::size_t walked = 0; // every piece before it has been walked
        for (std::size_t piece = first; piece < last; ++piece)
            checkEdges(piece, walked);
    }
    // Once every thread's work() is done.
    std::optional<IndexRecords> result();

private:
    // Puts the piece in place by fetch() unless another thread does, and waits for it; false
    // when the check has failed.
    template <typename FetchPiece> bool bringIn(std::size_t piece, FetchPiece&& fetchPiece) {
        if (claim(piece))
            fetchPiece();
        return waitFetched(piece);
    }
    // The pages of the table the walks note records in, put in place by the first worker
    // while the others read their pieces: the walks wait for them, as pages touched by
    // several threads at once cost each of them far more.
    void putMarksInPlace();
    bool claim(std::size_t piece);
    bool waitFetched(std::size_t piece);
    void fetched(std::size_t piece, bool ok);
    // The last piece the records that begin in piece take, with what is read past them.
    std::size_t lastPieceTaken(std::size_t piece) const;
    void walk(std::size_t piece);
    void checkEdges(std::size_t piece, std::size_t& walked);

    struct Shared;
    std::unique_ptr<Shared> m_shared;
    std::size_t m_pieceCount = 0;
};

template <typename Fetch>
std::optional<IndexRecords> ReadStoredForm(std::unique_ptr<FreshMemory> block, std::size_t size,
                                           Fetch&& fetch) {
    StoredFormCheck check(std::move(block), size);
    const std::size_t workers = std::min<std::size_t>(check.pieceCount(), 4);
    RunPiecesSideBySide(workers, [&](std::size_t worker) {
        check.work(worker, workers, [&](std::size_t piece) {
            const std::size_t offset = piece * StoredPieceBytes;
            return fetch(offset, std::min(StoredPieceBytes, size - offset));
        });
    });
    return check.result();
}

} // namespace lexitile::layout
