/*
 * Builds the word index from entries, list text or list bytes, or takes it over from a stored
 * form, and answers the walk's slower questions about it. Each build folds the entries, makes the
 * automaton from them, lays it out as records and ends in fromRecords(), which hands them to
 * hold(). From then on everything is read straight from one block of bytes, where a StateId is a
 * byte offset and 0 is the final state. A state is either a full record with its own masks and
 * counts, or one unit of a chain, for which lengths, letters and word counts must be found by
 * following the chain to its end.
 */
#include "words/word_index.h"

#include "words/automaton_builder.h"
#include "words/folded_entries.h"
#include "words/fresh_memory.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <new>
#include <utility>

namespace lexitile {

using namespace layout;

// What copies share: the records, in one block of memory that never changes once made.
struct WordIndex::Data {
    IndexRecords records;
};

namespace {

// The length mask of a state `above` units above a state of these lengths.
std::uint32_t LengthsAbove(std::uint32_t lengths, unsigned above) {
    // Shifted in 64 bits, so that lengths pushed past LongLength are still there to be gathered
    // into LongBit. A word ending at the state itself (lengths 1) seen from 3 units above gives
    // bit 3.
    const std::uint64_t shifted = std::uint64_t{lengths} << above;
    return static_cast<std::uint32_t>(shifted & (LongBit - 1)) |
           (shifted >> LongLength != 0 ? LongBit : 0);
}

unsigned ByteAt(const std::byte* records, std::uint64_t place) {
    return std::to_integer<unsigned>(records[place]);
}

} // namespace

// Counts the units from state to the end of its chain, going through links into further chains,
// until the final state or a full record tells the rest. The count is carried across links, so the
// result is always measured from state.
std::uint32_t WordIndex::chainLengths(StateId state) const {
    // The states passed so far, a unit each; past LongLength of them every word below is
    // long.
    unsigned passed = 0;
    for (StateId at = state;;) {
        const unsigned run = LettersGoingOn(m_records + at);
        // Continuation bytes belong to an escaped unit whose first byte is counted already, so
        // they are taken off: lengths are in units, not bytes.
        passed += run - ContinuationsIn(m_records + at, run);
        if (passed > LongLength)
            return LongBit;
        // A full run of 16 means the chain's end has not been seen yet, so the scan goes on from
        // the next byte.
        if (run == 16) {
            at += 16;
            continue;
        }
        const StateId end = at + run;
        const unsigned last = ByteAt(m_records, end);
        // The last byte, then the final state: a unit more, unless it ends an escaped one.
        if ((last & ChainBit) != 0)
            return LengthsAbove(1u, passed + (IsContinuation(last) ? 0 : 1));
        // No chain bit here, so this is the link: its first field holds the target above one low
        // bit, which the shift drops.
        const StateId target = field(end, 0) >> 1;
        if (!inChain(headOf(target)))
            return LengthsAbove(field(target, 1) & LengthBits, passed);
        at = target;
    }
}

// Scans the bytes from state on, so the letter on state's own edge counts as below it. False is
// certain, but true may only mean that the chain leads into another one.
bool WordIndex::letterBelowChain(StateId state, char16_t foldedLetter) const {
    // A letter's byte, which no byte of an escaped unit equals.
    const unsigned wanted = ChainBit | unsigned(foldedLetter - u'a') << LetterShift;
    StateId at = state;
    for (;;) {
        const std::uint32_t byte = ByteAt(m_records, at);
        if ((byte & ChainBit) == 0)
            break;
        // LastBit is masked off, since the chain's last letter carries it beside the same letter
        // bits.
        if ((byte & ~LastBit) == wanted)
            return true;
        if ((byte & LastBit) != 0)
            return false; // the final state has nothing below
        ++at;
    }
    // The link: a full record tells its letters; another chain's are not looked for, which
    // only costs the walk steps.
    const StateId target = field(at, 0) >> 1;
    // The chain test must come first: only a full record has a letter mask in its third field.
    return inChain(headOf(target)) || (field(target, 2) & FoldedLetterBit(foldedLetter)) != 0;
}

// Every way of making a filled index ends here. The index made on the first line brings an
// identity of its own, which the later moves and copies carry along.
WordIndex WordIndex::fromRecords(IndexRecords records, const Summary& summary) {
    WordIndex index;
    auto data = std::make_shared<Data>();
    data->records = std::move(records);
    index.hold(std::move(data));
    index.m_entryCount = static_cast<qsizetype>(summary.entryCount);
    // The summary keeps the length in 32 unsigned bits, the index in an int, so a larger value is
    // held at the largest int instead of turning negative.
    index.m_longestEntry = static_cast<int>(std::min<std::uint32_t>(
        summary.longestEntry, static_cast<std::uint32_t>(std::numeric_limits<int>::max())));
    index.m_holdsSpace = summary.holdsSpace;
    index.m_setAside = summary.setAside;
    return index;
}

WordIndex::WordIndex() {
    auto data = std::make_shared<Data>();
    data->records = EmptyRecords();
    hold(std::move(data));
}

// Copies the fields the walk needs out of the shared data. The raw pointer stays good because
// m_data keeps the block alive, in copies of the index too.
void WordIndex::hold(std::shared_ptr<const Data> data) {
    const IndexRecords& records = data->records;
    m_records = records.records;
    m_recordBytes = records.recordBytes;
    m_targetBits = records.targetBits;
    // The low targetBits bits of an edge's code are its target, the bits above them its skip: 20
    // target bits give the mask 0xFFFFF.
    m_targetMask = (std::uint64_t{1} << records.targetBits) - 1;
    m_wordCount = records.words;
    m_stateCount = records.states;
    m_edgeCount = records.edges;
    m_start = records.start;
    m_data = std::move(data);
}

namespace {

WordIndex::Summary SummaryOf(const FoldedEntries& entries) {
    WordIndex::Summary summary;
    summary.entryCount = entries.entryCount();
    summary.longestEntry = entries.longestEntry();
    summary.holdsSpace = entries.holdsSpace();
    summary.setAside = entries.setAside();
    return summary;
}

} // namespace

WordIndex::WordIndex(const QStringList& entries) {
    FoldedEntries folded = FoldedEntries::fromEntries(entries);
    // Taken while the entries are still held; they are let go before the records are laid out, so
    // that the two do not take up memory together.
    const Summary summary = SummaryOf(folded);
    BuiltAutomaton built = BuildAutomaton(folded);
    folded.letGo();
    *this = fromRecords(LayOutRecords(std::move(built)), summary);
}

// Folding is told as the first 0.3 of the work and building as the stretch up to 0.9, so a
// half-built automaton tells 0.6; laying out the records is the remainder.
WordIndex WordIndex::fromWordListText(QString text, const ProgressStretch& progress) {
    FoldedEntries folded = FoldedEntries::fromListText(text, progress.part(0.0, 0.3));
    // Drops this function's share of the text before the automaton is built; the memory is freed
    // only if the caller kept no copy.
    text = QString();
    const Summary summary = SummaryOf(folded);
    BuiltAutomaton built = BuildAutomaton(folded, progress.part(0.3, 0.9));
    folded.letGo();
    WordIndex index = fromRecords(LayOutRecords(std::move(built)), summary);
    progress.tell(1.0);
    return index;
}

WordIndex WordIndex::fromWordListBytes(QByteArray bytes, const ProgressStretch& progress) {
    FoldedEntries folded = FoldedEntries::fromListBytes(std::move(bytes), progress.part(0.0, 0.3));
    const Summary summary = SummaryOf(folded);
    BuiltAutomaton built = BuildAutomaton(folded, progress.part(0.3, 0.9));
    // The entries of a large list take tens of megabytes, which go back to the system
    // before the records take as much again, whatever the program does with what it lets
    // go otherwise (lexitile-find keeps it).
    constexpr std::size_t GiveBackFrom = std::size_t{16} << 20;
    // Asked before letGo(), while the entries still have their size.
    const bool large = folded.byteCount() >= GiveBackFrom;
    folded.letGo();
    if (large)
        ::malloc_trim(0);
    WordIndex index = fromRecords(LayOutRecords(std::move(built)), summary);
    progress.tell(1.0);
    return index;
}

// Steps from record to record by working out each one's size, so it must start at offset 0 and
// agree exactly with the layout: a wrong size would have it read the middle of a record as a head.
std::vector<WordIndex::StateId> WordIndex::states() const {
    std::vector<StateId> all;
    all.reserve(m_stateCount);
    for (std::uint64_t place = 0; place < m_recordBytes;) {
        const auto state = static_cast<StateId>(place);
        if (ByteAt(m_records, place) == Filler) {
            ++place;
            continue;
        }
        const std::uint32_t head = headOf(state);
        if (!inChain(head)) {
            all.push_back(state);
            // Edges follow the head, and a counted record also has 2 bytes for each edge's unit:
            // three edges of 4 bytes take 12 bytes after the head, or 18 when counted.
            place += HeadBytes + edgesEnd(state) * std::uint64_t{edgeBytes(head)} +
                     ((head & CountedBit) != 0 ? 2 * std::uint64_t{edgesEnd(state)} : 0);
            continue;
        }
        // The chain's states, then its link unless the last one ends at the final state.
        for (;;) {
            const unsigned byte = ByteAt(m_records, place);
            if ((byte & ChainBit) == 0) {
                place += LinkBytes;
                break;
            }
            // An escaped unit is one state, standing at its first byte; its other bytes are passed
            // over.
            if (!IsContinuation(byte))
                all.push_back(static_cast<StateId>(place));
            ++place;
            if ((byte & LastBit) != 0)
                break;
        }
    }
    return all;
}

// The result has one number for each byte of the records, most of them unused, so that a StateId
// can index it directly.
std::vector<std::uint32_t> WordIndex::wordsBelowEachState() const {
    std::vector<std::uint32_t> words(m_recordBytes, 0);
    // A chain's letters have the words of its end: those are found from its last letter
    // back to its first.
    const std::vector<StateId> all = states();
    std::uint32_t chainWords = 0;
    // Backwards is essential: a chain state that is not the last takes chainWords from the state
    // just after it. In a chain "ing" ending at the final state, "g" sets 1, and "n" and "i" take
    // it over.
    for (std::size_t i = all.size(); i-- > 0;) {
        const StateId state = all[i];
        const std::uint32_t head = headOf(state);
        if (!inChain(head)) {
            words[state] = field(state, 3);
            continue;
        }
        const unsigned bytes = UnitBytes(head & 0xFFu);
        if ((ByteAt(m_records, state + bytes - 1) & LastBit) != 0)
            chainWords = 1;
        else if ((ByteAt(m_records, state + bytes) & ChainBit) == 0)
            chainWords = field(state + bytes, 1);
        // Set by this state's end or link, or left from the next state of the same chain; the link
        // keeps the word count in its second field.
        words[state] = chainWords;
    }
    return words;
}

WordIndex::Summary WordIndex::summary() const {
    Summary summary;
    summary.entryCount = m_entryCount;
    summary.longestEntry = static_cast<std::uint32_t>(m_longestEntry);
    summary.holdsSpace = m_holdsSpace;
    summary.setAside = m_setAside;
    return summary;
}

std::span<const std::byte> WordIndex::storedBytes() const {
    const IndexRecords& records = m_data->records;
    return {static_cast<const std::byte*>(records.block->data()), records.storedSize()};
}

// The bytes are all in place already, so the fetch has nothing to do and each piece goes straight
// to its check.
std::optional<WordIndex> WordIndex::fromStoredBlock(std::unique_ptr<FreshMemory> block,
                                                    std::size_t size, const Summary& summary) {
    return fromStoredPieces(std::move(block), size, summary,
                            [](std::size_t, std::size_t) { return true; });
}

std::optional<WordIndex> WordIndex::fromStoredBytes(std::span<const std::byte> bytes,
                                                    const Summary& summary) {
    if (bytes.empty())
        return std::nullopt;
    std::unique_ptr<FreshMemory> block = FreshMemory::take(bytes.size(), true);
    if (!block)
        return std::nullopt;
    std::memcpy(block->data(), bytes.data(), bytes.size());
    return fromStoredBlock(std::move(block), bytes.size(), summary);
}

// Only for counted records, whose head holds the number of edges and is followed by their sorted
// units. Gives the count when every unit is below the one asked for.
std::uint32_t WordIndex::firstUnitFrom(StateId state, char16_t unit) const {
    const std::uint32_t count = headOf(state) >> ChildrenShift;
    const std::byte* const units = m_records + state + HeadBytes;
    const auto unitAt = [units](std::uint32_t e) {
        char16_t stored = 0;
        std::memcpy(&stored, units + 2 * std::size_t{e}, sizeof stored);
        return stored;
    };
    // Most states have few edges: a scan beats halving.
    std::uint32_t low = 0;
    if (count <= 8) {
        while (low < count && unitAt(low) < unit)
            ++low;
        return low;
    }
    std::uint32_t high = count;
    // Units before low are below unit, and those from high on are not, so the two meet at the
    // first edge wanted.
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (unitAt(middle) < unit)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool WordIndex::countedEdge(StateId state, char16_t foldedUnit, EdgeId& edge) const {
    const std::uint32_t found = firstUnitFrom(state, foldedUnit);
    // The count is tested first: one past the last unit, unitOf() would read the edges' bytes as a
    // unit.
    if (found == headOf(state) >> ChildrenShift || unitOf(state, found) != foldedUnit)
        return false;
    edge = found;
    return true;
}

// edge must be below edgesEnd(state); nothing here checks it.
char16_t WordIndex::unitOf(StateId state, EdgeId edge) const {
    const std::uint32_t head = headOf(state);
    if (inChain(head))
        return chainUnit(state, head);
    if ((head & CountedBit) != 0) {
        char16_t unit = 0;
        std::memcpy(&unit, m_records + state + HeadBytes + 2 * std::size_t{edge}, sizeof unit);
        return unit;
    }
    std::uint32_t letters = head >> ChildrenShift;
    // Each turn clears the lowest letter left. With edges a, c and t, edge 1 clears a and finds c
    // as the lowest bit.
    for (EdgeId e = 0; e < edge; ++e)
        letters &= letters - 1;
    return static_cast<char16_t>(u'a' + std::countr_zero(letters));
}

void WordIndex::edgeRange(StateId state, char16_t low, char16_t high, EdgeId& first,
                          EdgeId& last) const {
    const std::uint32_t head = headOf(state);
    if (inChain(head)) {
        const char16_t unit = chainUnit(state, head);
        first = 0;
        last = unit >= low && unit <= high ? 1 : 0;
        return;
    }
    if ((head & CountedBit) == 0) {
        // Letter edges stand in the order of the mask's bits: the edges below a unit are
        // those of the mask's letters below it.
        const std::uint32_t letters = head >> ChildrenShift;
        // The clamp keeps the shift within the 26 letters for any unit. With edges a, c and t, the
        // range b to d gives 1 and 2, so only edge 1.
        const auto countBelow = [letters](int unit) {
            const int bits = std::clamp(unit - int{u'a'}, 0, 26);
            return static_cast<EdgeId>(CountBits(letters & ((1u << bits) - 1u)));
        };
        first = countBelow(low);
        // Adding 1 as an int cannot wrap at 0xFFFF, and the max turns a low above high into an
        // empty range.
        last = std::max(first, countBelow(int{high} + 1));
        return;
    }
    first = firstUnitFrom(state, low);
    // For 0xFFFF, high + 1 would wrap to 0 and find no edges, so the end is the edge count itself.
    last = high == 0xFFFF ? head >> ChildrenShift
                          : std::max(first, firstUnitFrom(state, static_cast<char16_t>(high + 1)));
}

// Follows the folded candidate from the start, adding up the skips on the way. A spelling that is
// only the beginning of a word gets through the loop and is turned down by isWord().
std::optional<std::uint32_t> WordIndex::numberOf(QStringView candidate) const {
    const QString folded = FoldForLookup(candidate);
    Way way = start();
    for (const QChar unit : folded) {
        if (!follow(way, unit.unicode()))
            return std::nullopt;
    }
    if (!isWord(way.state))
        return std::nullopt;
    return way.number;
}

// The whole block, not just the records; copies share it, so adding up their sizes would count it
// more than once.
std::size_t WordIndex::memoryBytes() const {
    return m_data->records.block->size();
}

std::uint64_t WordIndex::nextIdentity() {
    // Atomic, so that indexes made on different threads get different numbers; raising it before
    // use makes the first one 1, which leaves 0 free.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace lexitile
