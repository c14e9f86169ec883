#include "words/index_layout.h"

#include "words/fold.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>

namespace lexitile::layout {
namespace {

template <typename T> T Read(const std::byte* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
template <typename T> void Write(std::byte* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

unsigned ByteAt(const std::byte* records, std::uint64_t place) {
    return std::to_integer<unsigned>(records[place]);
}

// No two records after the chains that end at the final state start within MarkBytes (see
// StoredFormCheck): a full record takes as much, and a shorter chain is followed by
// fillers (Filler) up to the next MarkBytes.
constexpr std::uint64_t MarkBytes = HeadBytes;

// The bits needed for every value up to most; none for 0.
std::uint32_t BitsFor(std::uint64_t most) {
    return static_cast<std::uint32_t>(std::bit_width(most));
}

// The bytes of an edge of a state whose skips need skipBits bits.
std::uint32_t EdgeBytesFor(std::uint32_t targetBits, std::uint32_t skipBits) {
    return std::max<std::uint32_t>(1, (targetBits + skipBits + 7) / 8);
}

// The length mask of a state one unit above a state of these lengths.
std::uint32_t OneAbove(std::uint32_t lengths) {
    return ((lengths << 1) | (lengths & LongBit)) & LengthBits;
}

// What a tail's chain bytes tell as a state: one word, so many units long below, and its
// letters.
std::uint32_t TailLengths(std::string_view bytes) {
    return 1u << std::min<std::size_t>(ChainStatesOf(bytes), LongLength);
}
std::uint32_t TailLetters(std::string_view bytes) {
    std::uint32_t mask = 0;
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (!IsContinuation(code) && IsLetterByte(code))
            mask |= FoldedLetterBit(static_cast<char16_t>(u'a' + ChainCode(code)));
    }
    return mask;
}

// The bytes before the records: the header and the table of pieces.
std::size_t HeaderBytesFor(std::size_t pieces) {
    return StoredHeaderBytes + 4 * pieces;
}
// The pieces of a stored form of records of recordBytes: its table's entries, one for each
// piece of the stored form, the table included.
std::size_t PiecesFor(std::uint64_t recordBytes) {
    std::size_t pieces = 1;
    while (pieces * StoredPieceBytes < HeaderBytesFor(pieces) + recordBytes + StoredPadding)
        ++pieces;
    return pieces;
}
std::size_t PiecesOfSize(std::size_t size) {
    return (size + StoredPieceBytes - 1) / StoredPieceBytes;
}

// A run of chain bytes stands as chains of whole states, each of as many as MostChainBytes
// bytes hold but the last, linked, each after the one its link leads to: the chain of its
// last states first. Its first state is the first of the chain laid out last.
class ChainCuts {
public:
    // Where each chain of run begins, the first at 0; valid until the next call.
    const std::vector<std::uint32_t>& of(std::string_view run) {
        m_begins.clear();
        for (std::size_t begin = 0;;) {
            m_begins.push_back(static_cast<std::uint32_t>(begin));
            if (run.size() - begin <= MostChainBytes)
                return m_begins;
            std::size_t end = begin + MostChainBytes;
            while (IsContinuation(static_cast<unsigned char>(run[end])))
                --end;
            begin = end;
        }
    }
    // The bytes of run's chains, links included.
    std::uint64_t bytesOf(std::string_view run, bool endsAtFinal) {
        return run.size() + (of(run).size() - (endsAtFinal ? 1 : 0)) * LinkBytes;
    }

private:
    std::vector<std::uint32_t> m_begins;
};

// Writes a chain of these bytes at `at` and returns its size: its last state leads to the
// final state, or else a link leads to `next`, below which `words` words go on.
std::uint64_t WriteChain(std::byte* records, std::uint64_t at, std::string_view bytes,
                         bool endsAtFinal, StateId next, std::uint32_t words) {
    std::byte* const out = records + at;
    std::memcpy(out, bytes.data(), bytes.size());
    if (endsAtFinal) {
        out[bytes.size() - 1] |= std::byte(LastBit);
        return bytes.size();
    }
    Write<std::uint32_t>(out + bytes.size(), next << 1);
    Write<std::uint32_t>(out + bytes.size() + 4, words);
    return bytes.size() + LinkBytes;
}

// What the layout works out of each state from those its edges lead to, which stand
// before it, in one pass over the states: the words, lengths and letters below it, the
// bits of its largest skip, and how it stands in a chain. A state of one edge, of any
// unit, where no word ends (a step) stands in a chain; one that only such a state leads to
// follows it in its chain, as does a tail (see automaton_builder.h) that only such a state
// leads to. The others begin chains of their own, or stand as full records.
struct StateFacts {
    std::vector<std::uint32_t> words;
    std::vector<std::uint32_t> lengths;
    std::vector<std::uint32_t> letters;
    std::vector<std::uint8_t> skipBits;
    // By state, and by tail: the edges that lead to it, up to 2, whether some come from a
    // letter step, and a state's own kind.
    std::vector<std::uint8_t> states;
    std::vector<std::uint8_t> tails;
    static constexpr std::uint8_t Leads = 3;
    static constexpr std::uint8_t FromLetterStep = 4;
    static constexpr std::uint8_t LetterStepBit = 8;
    static constexpr std::uint8_t AllLettersBit = 16;
};

StateFacts FactsOf(const BuiltAutomaton& built) {
    const std::uint32_t stateCount = built.stateCount();
    StateFacts facts;
    facts.words.resize(stateCount);
    facts.lengths.resize(stateCount);
    facts.letters.resize(stateCount);
    facts.skipBits.resize(stateCount);
    facts.states.assign(stateCount, 0);
    facts.tails.assign(built.tailEnds.size(), 0);
    const auto lead = [](std::uint8_t& in, bool fromLetterStep) {
        const int leads = std::min((in & StateFacts::Leads) + 1, 2);
        in = static_cast<std::uint8_t>((in & ~StateFacts::Leads) | leads |
                                       (fromLetterStep ? StateFacts::FromLetterStep : 0));
    };
    for (std::uint32_t s = 0; s < stateCount; ++s) {
        const bool final = built.finals[s] != 0;
        std::uint64_t words = final ? 1 : 0;
        std::uint32_t lengths = final ? 1u : 0u;
        std::uint32_t letters = 0;
        std::uint64_t mostSkip = 0;
        bool allLetters = true;
        const std::uint32_t first = built.edgesFrom(s);
        const std::uint32_t end = built.ends[s];
        const bool step = end == first + 1 && !final;
        for (std::uint32_t e = first; e < end; ++e) {
            const std::uint32_t target = built.targets[e];
            mostSkip = words;
            if ((target & BuiltAutomaton::TailBit) != 0) {
                const std::uint32_t tail = target & ~BuiltAutomaton::TailBit;
                const std::string_view tailBytes = built.tail(tail);
                words += 1;
                lengths |= OneAbove(TailLengths(tailBytes));
                letters |= TailLetters(tailBytes);
                lead(facts.tails[tail], step);
            } else {
                words += facts.words[target];
                lengths |= OneAbove(facts.lengths[target]);
                letters |= facts.letters[target];
                lead(facts.states[target], step);
            }
            const char16_t unit = built.units[e];
            if (IsFoldedLetter(unit))
                letters |= FoldedLetterBit(unit);
            else
                allLetters = false;
        }
        if (words > std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
        facts.words[s] = static_cast<std::uint32_t>(words);
        facts.lengths[s] = lengths;
        facts.letters[s] = letters;
        facts.skipBits[s] = static_cast<std::uint8_t>(BitsFor(mostSkip));
        facts.states[s] |= static_cast<std::uint8_t>((allLetters ? StateFacts::AllLettersBit : 0) |
                                                     (step ? StateFacts::LetterStepBit : 0));
    }
    return facts;
}

// Which states and tails stand in a chain (see StateFacts), and the runs of chain bytes of
// the chains, worked out once, in the order of the states that begin them.
class Chains {
public:
    struct Run {
        std::uint32_t state; // where it begins
        // Where its way goes on after its letters: BuiltAutomaton::TailBit for the final
        // state, else the target its last letter leads to.
        std::uint32_t end;
        std::uint32_t from; // its bytes in bytes()
        std::uint32_t count;
        bool endsAtFinal() const { return end == BuiltAutomaton::TailBit; }
    };

    Chains(const BuiltAutomaton& built, const StateFacts& facts) : m_built(built), m_facts(facts) {
        for (std::uint32_t s = 0; s < built.stateCount(); ++s) {
            if (isLetterStep(s) && !follows(s))
                addRun(s);
        }
    }

    bool allLetters(std::uint32_t state) const {
        return (m_facts.states[state] & StateFacts::AllLettersBit) != 0;
    }
    bool isLetterStep(std::uint32_t state) const {
        return (m_facts.states[state] & StateFacts::LetterStepBit) != 0;
    }
    // Stands in the chain of the one state that leads to it.
    bool follows(std::uint32_t target) const {
        if ((target & BuiltAutomaton::TailBit) != 0) {
            const std::uint32_t tail = target & ~BuiltAutomaton::TailBit;
            return tail != 0 && joins(m_facts.tails[tail]);
        }
        return isLetterStep(target) && joins(m_facts.states[target]);
    }
    const std::vector<Run>& runs() const { return m_runs; }
    std::string_view bytes(const Run& run) const {
        return std::string_view(m_bytes).substr(run.from, run.count);
    }

private:
    static bool joins(std::uint8_t in) {
        return (in & (StateFacts::Leads | StateFacts::FromLetterStep)) ==
               (StateFacts::FromLetterStep | 1);
    }

    void addRun(std::uint32_t state) {
        Run run{state, 0, static_cast<std::uint32_t>(m_bytes.size()), 0};
        for (;;) {
            const std::uint32_t edge = m_built.edgesFrom(state);
            AppendChainUnit(m_bytes, m_built.units[edge]);
            const std::uint32_t target = m_built.targets[edge];
            if (!follows(target)) {
                run.end = target;
                break;
            }
            if ((target & BuiltAutomaton::TailBit) != 0) {
                m_bytes.append(m_built.tail(target & ~BuiltAutomaton::TailBit));
                run.end = BuiltAutomaton::TailBit;
                break;
            }
            state = target;
        }
        if (m_bytes.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
        run.count = static_cast<std::uint32_t>(m_bytes.size()) - run.from;
        m_runs.push_back(run);
    }

    const BuiltAutomaton& m_built;
    const StateFacts& m_facts;
    std::vector<Run> m_runs;
    std::string m_bytes;
};

// Fills the table of pieces as the records' places come, rising.
class PieceTable {
public:
    PieceTable(std::byte* table, std::size_t pieces, std::size_t headerBytes)
        : m_table(table), m_pieces(pieces), m_headerBytes(headerBytes) {
        Write<std::uint32_t>(m_table, static_cast<std::uint32_t>(headerBytes));
    }
    // A record begins at place among the records.
    void note(std::uint64_t place) {
        const std::uint64_t stored = m_headerBytes + place;
        for (; m_next < m_pieces && stored >= m_next * StoredPieceBytes; ++m_next)
            Write<std::uint32_t>(m_table + 4 * m_next, static_cast<std::uint32_t>(stored));
    }
    void end(std::uint64_t recordBytes) {
        for (; m_next < m_pieces; ++m_next)
            Write<std::uint32_t>(m_table + 4 * m_next,
                                 static_cast<std::uint32_t>(m_headerBytes + recordBytes));
    }

private:
    std::byte* m_table;
    std::size_t m_pieces;
    std::size_t m_headerBytes;
    std::size_t m_next = 1;
};

// A block for the stored form of records of recordBytes, its padding cleared.
IndexRecords NewRecords(std::uint64_t recordBytes) {
    IndexRecords records;
    const std::size_t pieces = PiecesFor(recordBytes);
    records.headerBytes = HeaderBytesFor(pieces);
    records.recordBytes = static_cast<std::uint32_t>(recordBytes);
    records.block = FreshMemory::fromHeap(records.storedSize());
    if (!records.block)
        throw std::bad_alloc();
    auto* const block = static_cast<std::byte*>(records.block->data());
    records.records = block + records.headerBytes;
    std::memset(block + records.headerBytes + recordBytes, 0, StoredPadding);
    return records;
}

void WriteHeader(const IndexRecords& records) {
    auto* const block = static_cast<std::byte*>(records.block->data());
    const std::uint32_t fields[StoredFields] = {
        records.states,
        records.edges,
        records.recordBytes,
        records.words,
        records.targetBits,
        records.start,
        static_cast<std::uint32_t>(PiecesFor(records.recordBytes)),
        records.finalChainsEnd};
    std::memcpy(block, fields, sizeof fields);
}

// Writes a full record with no edge: the final state, or the start of an empty list.
void WriteLeaf(std::byte* at, std::uint32_t targetBits, bool final) {
    Write<std::uint32_t>(at, (EdgeBytesFor(targetBits, 0) - 1) << WidthShift);
    Write<std::uint32_t>(at + 4, final ? 1 : 0);
    Write<std::uint32_t>(at + 8, 0);
    Write<std::uint32_t>(at + 12, final ? 1 : 0);
}

} // namespace

IndexRecords EmptyRecords() {
    IndexRecords records = NewRecords(HeadBytes);
    records.states = 1;
    WriteLeaf(const_cast<std::byte*>(records.records), 1, false);
    PieceTable(static_cast<std::byte*>(records.block->data()) + StoredHeaderBytes,
               PiecesFor(HeadBytes), records.headerBytes)
        .end(HeadBytes);
    WriteHeader(records);
    return records;
}

IndexRecords LayOutRecords(BuiltAutomaton&& built) {
    if (built.words == 0)
        return EmptyRecords();
    const std::uint32_t stateCount = built.stateCount();
    const auto tailCount = static_cast<std::uint32_t>(built.tailEnds.size());
    const StateFacts facts = FactsOf(built);
    const Chains chains(built, facts);
    const std::vector<Chains::Run>& runs = chains.runs();
    const auto standsApart = [&chains](std::uint32_t tail) {
        return !chains.follows(BuiltAutomaton::TailBit | tail);
    };

    // The final state stands first, then the last chain of each run of letters that ends at
    // it, then the chains before those, then the states in the order built: each a full
    // record, or the first of a chain that ends elsewhere, or nothing more. A full record's
    // size depends on the bits of its targets, which reach every place.
    ChainCuts cuts;
    std::uint64_t finalBytes = 0;  // the last chains of those runs
    std::uint64_t firstChains = 0; // the chains before them
    std::uint64_t chainStates = 0;
    const auto countFinalRun = [&](std::string_view run) {
        const std::uint32_t last = cuts.of(run).back();
        finalBytes += run.size() - last;
        firstChains += last + (cuts.of(run).size() - 1) * LinkBytes;
        chainStates += ChainStatesOf(run);
    };
    for (std::uint32_t t = 1; t < tailCount; ++t) {
        if (standsApart(t))
            countFinalRun(built.tail(t));
    }
    std::uint64_t linkedChains = 0;
    for (const Chains::Run& run : runs) {
        if (run.endsAtFinal()) {
            countFinalRun(chains.bytes(run));
        } else {
            linkedChains += cuts.bytesOf(chains.bytes(run), false);
            chainStates += ChainStatesOf(chains.bytes(run));
        }
    }
    std::array<std::uint64_t, 33> edgesBySkipBits{};
    std::uint64_t fullBytes = HeadBytes;
    std::uint64_t fullEdges = 0;
    std::uint32_t fullRecords = 1;
    for (std::uint32_t s = 0; s < stateCount; ++s) {
        if (chains.isLetterStep(s))
            continue;
        const std::uint32_t edges = built.ends[s] - built.edgesFrom(s);
        fullBytes += HeadBytes + (chains.allLetters(s) ? 0 : 2 * std::uint64_t{edges});
        edgesBySkipBits[facts.skipBits[s]] += edges;
        fullEdges += edges;
        ++fullRecords;
    }
    // The narrowest targets that reach every place, once fillers keep the records after the
    // chains that end at the final state in marks of their own (see Filler).
    std::uint32_t targetBits = 1;
    const auto unfilledBytes = [&](std::uint32_t bits) {
        std::uint64_t bytes = finalBytes + firstChains + linkedChains + fullBytes;
        for (std::uint32_t skip = 0; skip < edgesBySkipBits.size(); ++skip)
            bytes += edgesBySkipBits[skip] * EdgeBytesFor(bits, skip);
        return bytes;
    };
    while (unfilledBytes(targetBits) > (std::uint64_t{1} << targetBits))
        if (++targetBits > 31)
            throw std::bad_alloc();

    std::vector<StateId> placeOf(stateCount, 0);
    std::vector<StateId> tailPlace(tailCount, 0);
    const auto placeOfTarget = [&](std::uint32_t target) {
        return (target & BuiltAutomaton::TailBit) != 0
                   ? tailPlace[target & ~BuiltAutomaton::TailBit]
                   : placeOf[target];
    };
    const auto wordsOf = [&](std::uint32_t target) {
        return (target & BuiltAutomaton::TailBit) != 0 ? 1u : facts.words[target];
    };
    // Places every record, the full records by their size for targetBits, writing the
    // chains and fillers to out and noting each record in table when they are given, and
    // returns the records' size.
    const auto place = [&](std::byte* out, PieceTable* table) {
        std::uint64_t at = HeadBytes;
        std::uint64_t lastStart = 0;
        const auto lastChain = [&cuts](std::string_view run) {
            return run.substr(cuts.of(run).back());
        };
        const auto chain = [&](std::string_view bytes, bool toFinal, StateId next,
                               std::uint32_t words) {
            if (table)
                table->note(at);
            lastStart = at;
            const auto start = static_cast<StateId>(at);
            at += out ? WriteChain(out, at, bytes, toFinal, next, words)
                      : bytes.size() + (toFinal ? 0 : LinkBytes);
            return start;
        };
        // After the chains that end at the final state, no two records start within one
        // mark's bytes: a short chain is followed by fillers up to the next mark's.
        const auto fill = [&] {
            if (lastStart < HeadBytes || at / MarkBytes != lastStart / MarkBytes)
                return;
            const std::uint64_t next = (at / MarkBytes + 1) * MarkBytes;
            if (out)
                std::memset(out + at, Filler, next - at);
            at = next;
        };
        // The chains before the last of a run, each led to by the one before it.
        const auto firstChainsOf = [&](std::string_view run, StateId last, std::uint32_t words) {
            StateId next = last;
            const std::vector<std::uint32_t>& begins = cuts.of(run);
            for (std::size_t c = begins.size() - 1; c-- > 0;) {
                fill();
                next = chain(run.substr(begins[c], begins[c + 1] - begins[c]), false, next, words);
            }
            return next;
        };
        for (std::uint32_t t = 1; t < tailCount; ++t) {
            if (standsApart(t))
                tailPlace[t] = chain(lastChain(built.tail(t)), true, 0, 1);
        }
        for (const Chains::Run& run : runs) {
            if (run.endsAtFinal())
                placeOf[run.state] = chain(lastChain(chains.bytes(run)), true, 0, 1);
        }
        lastStart = 0;
        for (std::uint32_t t = 1; t < tailCount; ++t) {
            if (standsApart(t))
                tailPlace[t] = firstChainsOf(built.tail(t), tailPlace[t], 1);
        }
        for (const Chains::Run& run : runs) {
            if (run.endsAtFinal())
                placeOf[run.state] = firstChainsOf(chains.bytes(run), placeOf[run.state], 1);
        }
        auto next = runs.begin();
        for (std::uint32_t s = 0; s < stateCount; ++s) {
            if (chains.isLetterStep(s)) {
                if (next == runs.end() || next->state != s)
                    continue;
                const Chains::Run& run = *next++;
                if (run.endsAtFinal())
                    continue;
                const std::string_view bytes = chains.bytes(run);
                fill();
                const StateId last =
                    chain(lastChain(bytes), false, placeOfTarget(run.end), wordsOf(run.end));
                placeOf[s] = firstChainsOf(bytes, last, wordsOf(run.end));
                continue;
            }
            fill();
            if (table)
                table->note(at);
            lastStart = at;
            placeOf[s] = static_cast<StateId>(at);
            const std::uint64_t edges = built.ends[s] - built.edgesFrom(s);
            at += HeadBytes + (chains.allLetters(s) ? 0 : 2 * edges) +
                  edges * EdgeBytesFor(targetBits, facts.skipBits[s]);
        }
        return at;
    };
    std::uint64_t recordBytes = place(nullptr, nullptr);
    while (recordBytes > (std::uint64_t{1} << targetBits)) {
        if (++targetBits > 31)
            throw std::bad_alloc();
        recordBytes = place(nullptr, nullptr);
    }

    IndexRecords records = NewRecords(recordBytes);
    auto* const out = const_cast<std::byte*>(records.records);
    records.states = static_cast<std::uint32_t>(chainStates + fullRecords);
    records.edges = static_cast<std::uint32_t>(chainStates + fullEdges);
    records.words = static_cast<std::uint32_t>(built.words);
    records.targetBits = targetBits;
    records.finalChainsEnd = static_cast<std::uint32_t>(HeadBytes + finalBytes);
    WriteLeaf(out, targetBits, true);
    PieceTable table(static_cast<std::byte*>(records.block->data()) + StoredHeaderBytes,
                     PiecesFor(recordBytes), records.headerBytes);
    place(out, &table);
    table.end(recordBytes);
    built.tailBytes = {};
    records.start = placeOf.back();
    WriteHeader(records);

    const auto writeRecords = [&](std::size_t begin, std::size_t end) {
        for (std::size_t s = begin; s < end; ++s) {
            const auto state = static_cast<std::uint32_t>(s);
            if (chains.isLetterStep(state))
                continue;
            const std::uint32_t first = built.edgesFrom(state);
            const std::uint32_t last = built.ends[state];
            const bool allLetters = chains.allLetters(state);
            const std::uint32_t edgeBytes = EdgeBytesFor(targetBits, facts.skipBits[s]);
            std::uint32_t children = 0;
            if (allLetters) {
                for (std::uint32_t e = first; e < last; ++e)
                    children |= FoldedLetterBit(built.units[e]);
            } else {
                children = last - first;
            }
            std::byte* record = out + placeOf[s];
            Write<std::uint32_t>(record, (allLetters ? 0 : CountedBit) |
                                             (edgeBytes - 1) << WidthShift |
                                             children << ChildrenShift);
            Write<std::uint32_t>(record + 4, facts.lengths[s] | (allLetters ? last - first : 0)
                                                                    << CountShift);
            Write<std::uint32_t>(record + 8, facts.letters[s]);
            Write<std::uint32_t>(record + 12, facts.words[s]);
            record += HeadBytes;
            if (!allLetters) {
                for (std::uint32_t e = first; e < last; ++e, record += 2)
                    Write<char16_t>(record, built.units[e]);
            }
            std::uint64_t words = built.finals[s] != 0 ? 1 : 0;
            for (std::uint32_t e = first; e < last; ++e, record += edgeBytes) {
                const std::uint32_t target = built.targets[e];
                // Little-endian, as is the machine: the low bytes of the packed edge.
                const std::uint64_t packed = placeOfTarget(target) | words << targetBits;
                std::memcpy(record, &packed, edgeBytes);
                words += wordsOf(target);
            }
        }
    };
    RunInParts(stateCount, std::size_t{1} << 14, writeRecords);
    return records;
}

// What the pieces of one check share. Each piece's state rises from 0 (nothing yet)
// through Fetching, Fetched and Walked to Checked, or falls to Failed: a failure anywhere
// fails all.
struct StoredFormCheck::Shared {
    static constexpr std::uint32_t Fetching = 1;
    static constexpr std::uint32_t Fetched = 2;
    static constexpr std::uint32_t Walked = 3;
    static constexpr std::uint32_t Checked = 4;
    static constexpr std::uint32_t Failed = 0xFFFFFFFFu;

    // Where each record after the chains that end at the final state stands is noted by a
    // mark for each MarkBytes of the records, where no two begin: its words, then a bit
    // that one begins there and its place within the mark's bytes. A chain's words are
    // those of its end: one, or what its link tells.
    static constexpr int MarkShift = 5;
    static constexpr std::uint32_t MarkPlace = (1u << MarkShift) - 1;
    static constexpr std::uint32_t MostWords = (1u << (32 - MarkShift)) - 1;
    static std::uint32_t markOf(std::uint64_t place, std::uint32_t words) {
        return words << MarkShift | 16u | static_cast<std::uint32_t>(place % MarkBytes);
    }
    // What a check of a piece reads past the last byte of its records: a chain's 16 at a
    // time, an edge's 8.
    static constexpr std::uint64_t ReadPast = 16;

    std::unique_ptr<FreshMemory> block;
    std::size_t size = 0;
    std::byte* stored = nullptr;
    std::unique_ptr<std::atomic<std::uint32_t>[]> pieceState;
    std::size_t pieces = 0;
    // Known once the first piece is in.
    IndexRecords records;
    std::vector<std::uint32_t> table; // by piece, and the records' end after the last
    std::unique_ptr<FreshMemory> marks;
    std::atomic<std::uint64_t> states{0};
    std::atomic<std::uint64_t> edges{0};
    std::atomic<bool> endsAtFinal{false};
    std::atomic<bool> marksInPlace{false};
    std::atomic<bool> failed{false};

    bool isAtLeast(std::size_t piece, std::uint32_t state) const {
        const std::uint32_t now = pieceState[piece].load(std::memory_order_acquire);
        return now != Failed && now >= state;
    }
    // Waits until the piece is at least at state, for a short while each time: what is
    // waited for is under way on another thread. False when the check has failed.
    bool waitFor(std::size_t piece, std::uint32_t state) const {
        for (unsigned tries = 0;; ++tries) {
            const std::uint32_t now = pieceState[piece].load(std::memory_order_acquire);
            if (now == Failed)
                return false;
            if (now >= state)
                return true;
            if (tries > 64)
                std::this_thread::yield();
        }
    }

    // Raises the piece's state, unless the check has failed.
    void set(std::size_t piece, std::uint32_t state) {
        std::uint32_t now = pieceState[piece].load(std::memory_order_relaxed);
        while (now != Failed &&
               !pieceState[piece].compare_exchange_weak(now, state, std::memory_order_release))
            ;
    }
    void fail() {
        failed.store(true, std::memory_order_relaxed);
        for (std::size_t p = 0; p < pieces; ++p)
            pieceState[p].store(Failed, std::memory_order_release);
    }
    bool readHeader();
    // The records that begin in the piece, once every piece they take is in: walked, each
    // whole and noted.
    bool walk(std::size_t piece, std::uint64_t& pieceStates, std::uint64_t& pieceEdges);
    // The edges of the piece's records, once it and every piece before it has been walked.
    bool checkEdges(std::size_t piece) const;
    // A chain at place, which moves past it, among the records that begin in [from, to);
    // its states, or 0 when it is no chain.
    std::uint64_t walkChain(std::uint64_t& place, std::uint64_t from, std::uint64_t to);
    // A full record's size, or 0 when it is no record.
    std::uint64_t walkFullRecord(std::uint64_t place, std::uint64_t from, std::uint64_t to,
                                 std::uint64_t& count);
    bool edgesHold(std::uint64_t place) const;
    bool linkHolds(std::uint64_t chain, std::uint64_t link) const {
        return wordsBefore(Read<std::uint32_t>(recordsAt() + link) >> 1, chain) ==
               Read<std::uint32_t>(recordsAt() + link + 4);
    }

    const std::byte* recordsAt() const { return records.records; }
    unsigned byteAt(std::uint64_t place) const { return ByteAt(records.records, place); }
    std::uint32_t* markTable() const { return static_cast<std::uint32_t*>(marks->data()); }
    // The records that begin in the piece: [from, to) among the records.
    std::uint64_t piecePlace(std::size_t piece) const { return table[piece] - records.headerBytes; }
    static std::uint64_t edgeCount(std::uint32_t head, std::uint32_t lengths) {
        return (head & CountedBit) != 0 ? head >> ChildrenShift : lengths >> CountShift;
    }
    static std::uint64_t unitCount(std::uint32_t head) {
        return (head & CountedBit) != 0 ? head >> ChildrenShift : 0;
    }

    // The words below the state at place, one at least, when a state stands there below
    // before: a state of the chains that end at the final state (where a continuation byte
    // is none), or where a full record or another chain begins; else 0.
    std::uint32_t wordsBefore(std::uint64_t place, std::uint64_t before) const {
        if (place >= before)
            return 0;
        if (place >= HeadBytes && place < records.finalChainsEnd)
            return IsContinuation(byteAt(place)) ? 0 : 1;
        // The marks at either end of a piece may be written still, by the piece after; the
        // one read is of a piece done.
        const std::uint32_t mark = std::atomic_ref<std::uint32_t>(markTable()[place / MarkBytes])
                                       .load(std::memory_order_relaxed);
        return (mark & MarkPlace) == (16u | static_cast<std::uint32_t>(place % MarkBytes))
                   ? mark >> MarkShift
                   : 0;
    }
    // Notes that a record begins at place; false when one begins within the same mark's
    // bytes already. The marks at either end of a piece's records are shared with the
    // pieces beside it.
    bool note(std::uint64_t place, std::uint32_t words, std::uint64_t from, std::uint64_t to) {
        const std::uint64_t slot = place / MarkBytes;
        std::uint32_t& mark = markTable()[slot];
        if (slot == from / MarkBytes || slot == (to - 1) / MarkBytes) {
            std::uint32_t none = 0;
            return std::atomic_ref<std::uint32_t>(mark).compare_exchange_strong(
                none, markOf(place, words), std::memory_order_relaxed);
        }
        if (mark != 0)
            return false;
        mark = markOf(place, words);
        return true;
    }
    // Moves place past fillers.
    void skipFillers(std::uint64_t& place, std::uint64_t end) const {
        while (place < end && byteAt(place) == Filler)
            ++place;
    }
};

StoredFormCheck::StoredFormCheck(std::unique_ptr<FreshMemory> block, std::size_t size)
    : m_shared(std::make_unique<Shared>()) {
    Shared& shared = *m_shared;
    shared.size = block && size <= block->size() ? size : 0;
    shared.stored = block ? static_cast<std::byte*>(block->data()) : nullptr;
    shared.block = std::move(block);
    m_pieceCount = std::max<std::size_t>(1, PiecesOfSize(shared.size));
    shared.pieces = m_pieceCount;
    shared.pieceState = std::make_unique<std::atomic<std::uint32_t>[]>(m_pieceCount);
    // What the pieces' threads use is taken here, so that none of them takes memory from
    // the heap: a thread's first use of the heap costs it a heap of its own. Every page
    // of the marks is written: they are put in place at once, on the first worker.
    shared.table.resize(m_pieceCount + 1);
    shared.marks = FreshMemory::take(4 * (shared.size / MarkBytes + 1), false);
    if (shared.size < StoredHeaderBytes || !shared.marks)
        shared.fail();
}

StoredFormCheck::~StoredFormCheck() = default;

std::byte* StoredFormCheck::data() const {
    return m_shared->stored;
}

// The header and the table, once the first piece is in: they must fit the size and each
// other, each piece's first record at or after the piece's start, rising.
bool StoredFormCheck::Shared::readHeader() {
    std::uint32_t fields[StoredFields];
    std::memcpy(fields, stored, sizeof fields);
    const std::uint32_t recordBytes = fields[StoredRecordBytes];
    const std::uint32_t finalChainsEnd = fields[StoredFinalChainsEnd];
    if (fields[StoredPieces] != pieces ||
        (finalChainsEnd != 0 && (finalChainsEnd < HeadBytes || finalChainsEnd > recordBytes)) ||
        fields[StoredTargetBits] < 1 || fields[StoredTargetBits] > 31 || recordBytes < HeadBytes ||
        fields[StoredStart] >= recordBytes ||
        size != HeaderBytesFor(pieces) + std::uint64_t{recordBytes} + StoredPadding ||
        HeaderBytesFor(pieces) > std::min(size, StoredPieceBytes))
        return false;
    records.headerBytes = HeaderBytesFor(pieces);
    records.records = stored + records.headerBytes;
    records.recordBytes = recordBytes;
    records.states = fields[StoredStates];
    records.edges = fields[StoredEdges];
    records.words = fields[StoredWords];
    records.targetBits = fields[StoredTargetBits];
    records.start = fields[StoredStart];
    records.finalChainsEnd = finalChainsEnd;
    const std::uint64_t end = records.headerBytes + std::uint64_t{recordBytes};
    for (std::size_t p = 0; p < pieces; ++p) {
        table[p] = Read<std::uint32_t>(stored + StoredHeaderBytes + 4 * p);
        if ((p == 0 ? table[p] != records.headerBytes : table[p] < p * StoredPieceBytes) ||
            table[p] > end || (p > 0 && table[p] < table[p - 1]))
            return false;
    }
    table[pieces] = static_cast<std::uint32_t>(end);
    return true;
}

void StoredFormCheck::fetched(std::size_t piece, bool ok) {
    Shared& shared = *m_shared;
    if (ok && piece == 0)
        ok = shared.readHeader();
    if (ok)
        shared.set(piece, Shared::Fetched);
    else
        shared.fail();
}

bool StoredFormCheck::Shared::walk(std::size_t piece, std::uint64_t& pieceStates,
                                   std::uint64_t& pieceEdges) {
    const std::uint64_t from = piecePlace(piece);
    const std::uint64_t to = piecePlace(piece + 1);
    const std::uint64_t stop = (piece + 1) * StoredPieceBytes - records.headerBytes;
    const std::uint64_t noteTo = std::max(to, from + 1);
    std::uint64_t place = from;
    for (;;) {
        if (place >= records.finalChainsEnd)
            skipFillers(place, std::max(to, stop));
        if (place >= stop || place >= records.recordBytes)
            break;
        if ((byteAt(place) & ChainBit) != 0) {
            const std::uint64_t chainStates = walkChain(place, from, noteTo);
            if (chainStates == 0)
                return false;
            pieceStates += chainStates;
            pieceEdges += chainStates;
            continue;
        }
        std::uint64_t count = 0;
        const std::uint64_t bytes = walkFullRecord(place, from, noteTo, count);
        if (bytes == 0)
            return false;
        ++pieceStates;
        pieceEdges += count;
        place += bytes;
    }
    return place == to;
}

std::uint64_t StoredFormCheck::Shared::walkChain(std::uint64_t& place, std::uint64_t from,
                                                 std::uint64_t to) {
    const std::uint64_t recordBytes = records.recordBytes;
    const bool final = place < records.finalChainsEnd;
    const std::uint64_t first = place;
    // Bytes up to the last one, or up to the link; a walk past the records reads the
    // padding, whose bytes are no chain's.
    std::uint64_t end = first;
    for (unsigned run = 16; run == 16 && end - first <= MostChainBytes;) {
        run = LettersGoingOn(recordsAt() + end);
        end += run;
    }
    const bool last = (byteAt(end) & ChainBit) != 0;
    const std::uint64_t bytes = end - first + (last ? 1 : 0);
    // Those that end at the final state stand before finalChainsEnd, without a link.
    if (bytes > MostChainBytes || first + bytes > recordBytes ||
        (final && (!last || first + bytes > records.finalChainsEnd)))
        return 0;
    // Letters only, sixteen at a time, as most chains are; else state by state.
    std::uint64_t chainStates = bytes;
    for (std::uint64_t at = first; at < first + bytes; at += 16) {
        if (!ChainLettersHold(recordsAt() + at, static_cast<unsigned>(std::min<std::uint64_t>(
                                                    16, first + bytes - at)))) {
            chainStates = CheckedChainStates(recordsAt() + first, bytes);
            break;
        }
    }
    if (chainStates == 0)
        return 0;
    if (last) {
        endsAtFinal.store(true, std::memory_order_relaxed);
        place = first + bytes;
    } else {
        if (recordBytes - end < LinkBytes || Read<std::uint32_t>(recordsAt() + end + 4) == 0)
            return 0;
        place = end + LinkBytes;
    }
    if (!final && !note(first, last ? 1 : Read<std::uint32_t>(recordsAt() + end + 4), from, to))
        return 0;
    return chainStates;
}

std::uint64_t StoredFormCheck::Shared::walkFullRecord(std::uint64_t place, std::uint64_t from,
                                                      std::uint64_t to, std::uint64_t& count) {
    const std::uint64_t recordBytes = records.recordBytes;
    if (recordBytes - place < HeadBytes || (place >= HeadBytes && place < records.finalChainsEnd))
        return 0;
    const std::byte* const record = recordsAt() + place;
    const std::uint32_t head = Read<std::uint32_t>(record);
    const std::uint32_t edgeBytes = (head >> WidthShift & 7u) + 1;
    const std::uint32_t words = Read<std::uint32_t>(record + 12);
    if ((head & HeadReservedBit) != 0 || 8 * edgeBytes < records.targetBits || words > MostWords)
        return 0;
    count = edgeCount(head, Read<std::uint32_t>(record + 4));
    const std::uint64_t bytes = HeadBytes + 2 * unitCount(head) + count * edgeBytes;
    if (bytes > recordBytes - place)
        return 0;
    if (!note(place, words, from, to))
        return 0;
    return bytes;
}

// A full record's edges: its units strictly sorted, each edge to a state before the
// record, with the words before it as its skip, and the words adding up to the record's.
bool StoredFormCheck::Shared::edgesHold(std::uint64_t place) const {
    const std::uint32_t targetBits = records.targetBits;
    const std::uint64_t targetMask = (std::uint64_t{1} << targetBits) - 1;
    const std::byte* const record = recordsAt() + place;
    const std::uint32_t head = Read<std::uint32_t>(record);
    const bool counted = (head & CountedBit) != 0;
    const std::uint32_t edgeBytes = (head >> WidthShift & 7u) + 1;
    const std::uint64_t edgeMask = ~std::uint64_t{0} >> (64 - 8 * edgeBytes);
    const std::uint32_t lengths = Read<std::uint32_t>(record + 4);
    const std::uint64_t count = edgeCount(head, lengths);
    const std::byte* const units = record + HeadBytes;
    const std::byte* edge = units + 2 * unitCount(head);
    std::uint64_t words = lengths & 1u;
    // Faults are gathered and told once the edges are done, so that the loop over them
    // does not branch on them. A letter mask's units are in order.
    bool faulty = !counted && CountBits(head >> ChildrenShift) != static_cast<int>(count);
    int previous = -1;
    for (std::uint64_t e = 0; e < count; ++e, edge += edgeBytes) {
        if (counted) {
            const int unit = Read<char16_t>(units + 2 * e);
            faulty |= unit <= previous;
            previous = unit;
        }
        // Read as 8 bytes: the padding follows the last record.
        const std::uint64_t packed = Read<std::uint64_t>(edge) & edgeMask;
        const std::uint32_t below = wordsBefore(packed & targetMask, place);
        faulty |= below == 0 || packed >> targetBits != words;
        words += below;
    }
    // Only the start of an empty list, alone in the records, has no word below it.
    return !faulty && words == Read<std::uint32_t>(record + 12) &&
           (words != 0 || records.recordBytes == HeadBytes);
}

bool StoredFormCheck::Shared::checkEdges(std::size_t piece) const {
    const std::uint64_t to = piecePlace(piece + 1);
    for (std::uint64_t place = piecePlace(piece); place < to;) {
        if (place >= records.finalChainsEnd) {
            skipFillers(place, to);
            if (place >= to)
                break;
        }
        if ((byteAt(place) & ChainBit) != 0) {
            const std::uint64_t end = ChainEnd(recordsAt(), place);
            if ((byteAt(end) & ChainBit) != 0) {
                place = end + 1;
                continue;
            }
            if (!linkHolds(place, end))
                return false;
            place = end + LinkBytes;
            continue;
        }
        if (!edgesHold(place))
            return false;
        const std::uint32_t head = Read<std::uint32_t>(recordsAt() + place);
        place += HeadBytes + 2 * unitCount(head) +
                 edgeCount(head, Read<std::uint32_t>(recordsAt() + place + 4)) *
                     ((head >> WidthShift & 7u) + 1);
    }
    return true;
}

void StoredFormCheck::putMarksInPlace() {
    Shared& shared = *m_shared;
    if (shared.marks) {
        void* const marks = shared.marks->data();
        const std::size_t bytes = shared.marks->size();
        // Without the call (Linux before 5.14), from here one page after another.
        if (::madvise(marks, bytes, MADV_POPULATE_WRITE) != 0)
            std::memset(marks, 0, bytes);
    }
    shared.marksInPlace.store(true, std::memory_order_release);
}

bool StoredFormCheck::claim(std::size_t piece) {
    std::uint32_t none = 0;
    return m_shared->pieceState[piece].compare_exchange_strong(none, Shared::Fetching);
}

bool StoredFormCheck::waitFetched(std::size_t piece) {
    return m_shared->waitFor(piece, Shared::Fetched);
}

std::size_t StoredFormCheck::lastPieceTaken(std::size_t piece) const {
    const Shared& shared = *m_shared;
    return (std::min<std::uint64_t>(shared.table[piece + 1] + Shared::ReadPast, shared.size) - 1) /
           StoredPieceBytes;
}

void StoredFormCheck::walk(std::size_t piece) {
    Shared& shared = *m_shared;
    while (!shared.marksInPlace.load(std::memory_order_acquire))
        std::this_thread::yield();
    std::uint64_t states = 0;
    std::uint64_t edges = 0;
    if (!shared.walk(piece, states, edges)) {
        shared.fail();
        return;
    }
    shared.states.fetch_add(states, std::memory_order_relaxed);
    shared.edges.fetch_add(edges, std::memory_order_relaxed);
    shared.set(piece, Shared::Walked);
}

void StoredFormCheck::checkEdges(std::size_t piece, std::size_t& walked) {
    Shared& shared = *m_shared;
    for (; walked <= piece; ++walked) {
        if (!shared.waitFor(walked, Shared::Walked))
            return;
    }
    if (shared.checkEdges(piece))
        shared.set(piece, Shared::Checked);
    else
        shared.fail();
}

std::optional<IndexRecords> StoredFormCheck::result() {
    Shared& shared = *m_shared;
    if (shared.failed.load())
        return std::nullopt;
    for (std::size_t p = 0; p < shared.pieces; ++p) {
        if (shared.pieceState[p].load(std::memory_order_acquire) != Shared::Checked)
            return std::nullopt;
    }
    IndexRecords& records = shared.records;
    if (shared.states.load() != records.states || shared.edges.load() != records.edges)
        return std::nullopt;
    // A chain ends at the final state, which stands first: a word with no edge.
    if (shared.endsAtFinal.load() || records.finalChainsEnd > HeadBytes) {
        const std::uint32_t head = Read<std::uint32_t>(records.records);
        const std::uint32_t lengths = Read<std::uint32_t>(records.records + 4);
        if ((head & ChainBit) != 0 || Shared::edgeCount(head, lengths) != 0 ||
            (lengths & 1u) == 0 || Read<std::uint32_t>(records.records + 12) != 1)
            return std::nullopt;
    }
    const std::uint32_t words = shared.wordsBefore(records.start, records.recordBytes);
    // The start of an empty list has no word below it.
    if (words != records.words || (words == 0 && records.recordBytes != HeadBytes))
        return std::nullopt;
    records.block = std::move(shared.block);
    return std::move(records);
}

} // namespace lexitile::layout
