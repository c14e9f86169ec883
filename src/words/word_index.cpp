#include "words/word_index.h"

#include "words/fresh_memory.h"
#include "words/parallel_parts.h"
#include "words/word_list.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

namespace lexitile {

namespace {

// Writes the folded form of text to out, which has room for text.size() units, and
// returns the units written. Code point by code point, so that a surrogate without its
// partner stays as it is wherever it stands (QString::toCaseFolded() turns some into
// U+FFFD, depending on what precedes them); on well-formed text the result is that of
// QString::toCaseFolded().
qsizetype foldInto(QStringView text, char16_t* out) {
    qsizetype written = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            out[written++] = unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            const char32_t folded =
                QChar::toCaseFolded(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            if (QChar::requiresSurrogates(folded)) {
                out[written++] = QChar::highSurrogate(folded);
                out[written++] = QChar::lowSurrogate(folded);
            } else {
                out[written++] = static_cast<char16_t>(folded);
            }
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            out[written++] = unit;
        } else {
            out[written++] = static_cast<char16_t>(QChar::toCaseFolded(char32_t{unit}));
        }
    }
    return written;
}

} // namespace

QString FoldForLookup(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    folded.resize(foldInto(text, reinterpret_cast<char16_t*>(folded.data())));
    return folded;
}

// The edge form of an automaton, in which it is built: each state's edges (a
// unit and a target state each, sorted by unit) after those of the states before it, and
// one bit a state for the words that end there. The start is the last state.
struct WordIndex::EdgeForm {
    std::uint32_t stateCount = 0;
    std::uint32_t edgeCount = 0;
    std::uint64_t wordCount = 0; // the words its finals end
    // By state: the end of its edges. Read through at(), from whatever memory holds them
    // (stored bytes, say), which need be aligned to nothing.
    const std::byte* ends = nullptr;
    const std::byte* units = nullptr;   // by edge, 2 bytes each
    const std::byte* targets = nullptr; // by edge, 4 bytes each
    const std::byte* finals = nullptr;  // by state, a bit each, 8 a byte

    template <typename T> static T at(const std::byte* array, std::size_t i) {
        T value;
        std::memcpy(&value, array + i * sizeof(T), sizeof(T));
        return value;
    }
    std::uint32_t end(std::uint32_t state) const { return at<std::uint32_t>(ends, state); }
    char16_t unit(std::uint32_t edge) const { return at<char16_t>(units, edge); }
    std::uint32_t target(std::uint32_t edge) const { return at<std::uint32_t>(targets, edge); }
    bool isFinal(std::uint32_t state) const {
        return (std::to_integer<unsigned>(finals[state / 8]) >> (state % 8) & 1u) != 0;
    }
};

// Builds the automaton from the sorted words in one pass: the states on the way of the
// last word stay open; when the next word leaves that way, the states past the shared
// prefix are closed, each made one with an equal state closed before, or kept as a new
// one. A state is closed only after its targets, so that they stand before it.
class WordIndex::AutomatonBuilder {
public:
    struct OpenEdge {
        char16_t unit;
        StateId target;
    };
    struct OpenState {
        bool final = false;
        std::vector<OpenEdge> edges;
    };

    explicit AutomatonBuilder(std::size_t words) {
        // The default list's automaton has about one state for three or four words, and
        // two edges for three words. A table twice the states' size is small enough to
        // stay in the processor's cache as it is probed at every state closed.
        m_ends.reserve(words / 3 + 16);
        m_keys.reserve(words / 3 + 16);
        m_units.reserve(words);
        m_targets.reserve(words);
        m_finals.reserve(words / 3 + 16);
        m_slots.assign(tableSizeFor(words / 3 + 16), 0);
    }

    // Adds the next word: none before it may come after it; a repeat changes nothing.
    void add(std::u16string_view word) {
        std::size_t shared = 0;
        const std::size_t most = std::min(word.size(), m_previous.size());
        while (shared < most && word[shared] == m_previous[shared])
            ++shared;
        if (m_started && shared == word.size() && shared == m_previous.size())
            return;
        m_started = true;
        ++m_words;
        closeDownTo(shared);
        if (m_open.size() < word.size() + 1)
            m_open.resize(word.size() + 1);
        for (std::size_t depth = shared; depth < word.size(); ++depth) {
            m_open[depth].edges.push_back({word[depth], 0});
            OpenState& next = m_open[depth + 1];
            next.final = false;
            next.edges.clear();
        }
        m_depth = word.size();
        m_open[m_depth].final = true;
        m_previous = word;
    }

    // Closes every state but the start, which stays open.
    void closeAll() {
        if (m_open.empty())
            m_open.resize(1);
        closeDownTo(0);
    }
    const OpenState& openStart() {
        if (m_open.empty())
            m_open.resize(1);
        return m_open[0];
    }
    // Closes the start, which no other state can equal, as the last state.
    void appendStart(const OpenState& start) {
        append(start);
        m_finalBits.assign((m_finals.size() + 7) / 8, std::byte{0});
        for (std::size_t s = 0; s < m_finals.size(); ++s)
            m_finalBits[s / 8] |= std::byte(m_finals[s] << (s % 8));
    }
    // The edge form, over this builder's arrays: valid while the builder lives and adds
    // nothing more.
    EdgeForm edgeForm() const {
        EdgeForm form;
        form.stateCount = static_cast<std::uint32_t>(m_ends.size());
        form.edgeCount = static_cast<std::uint32_t>(m_units.size());
        form.wordCount = m_words;
        form.ends = reinterpret_cast<const std::byte*>(m_ends.data());
        form.units = reinterpret_cast<const std::byte*>(m_units.data());
        form.targets = reinterpret_cast<const std::byte*>(m_targets.data());
        form.finals = m_finalBits.data();
        return form;
    }

    // Takes in the closed states of a part built apart, each made one with an equal
    // state of this builder's or kept as a new one, and adds the part's start's edges
    // and final bit to start.
    void takeIn(AutomatonBuilder& part, OpenState& start) {
        std::vector<StateId> ids(part.m_ends.size());
        OpenState state;
        for (StateId local = 0; local < part.m_ends.size(); ++local) {
            state.final = part.m_finals[local] != 0;
            state.edges.clear();
            for (std::uint32_t e = local == 0 ? 0 : part.m_ends[local - 1]; e < part.m_ends[local];
                 ++e)
                state.edges.push_back({part.m_units[e], ids[part.m_targets[e]]});
            ids[local] = close(state);
        }
        m_words += part.m_words;
        const OpenState& partStart = part.openStart();
        start.final = start.final || partStart.final;
        for (const OpenEdge& edge : partStart.edges)
            start.edges.push_back({edge.unit, ids[edge.target]});
    }

private:
    static std::size_t tableSizeFor(std::size_t states) {
        return std::bit_ceil(std::max<std::size_t>(states * 2, 64));
    }

    // Closes the open states deeper than depth, each into its parent's last edge.
    void closeDownTo(std::size_t depth) {
        for (; m_depth > depth; --m_depth)
            m_open[m_depth - 1].edges.back().target = close(m_open[m_depth]);
    }

    // A state's key. Most states have one edge or none: their key is the state itself
    // (the top bit set, then whether it ends a word, whether it has no edge, the edge's
    // unit and its target), so that telling them apart reads nothing else. Other states'
    // key is a hash of them, with the top bit clear.
    static constexpr std::uint64_t WholeKey = std::uint64_t{1} << 63;
    static std::uint64_t keyOf(const OpenState& state) {
        const std::uint64_t final = state.final ? 1 : 0;
        if (state.edges.empty())
            return WholeKey | final << 62 | std::uint64_t{1} << 61;
        if (state.edges.size() == 1)
            return WholeKey | final << 62 | std::uint64_t{state.edges[0].unit} << 32 |
                   state.edges[0].target;
        std::uint64_t hash = final != 0 ? 0x9E3779B97F4A7C15ull : 0x2545F4914F6CDD1Dull;
        for (const OpenEdge& edge : state.edges) {
            hash ^= (std::uint64_t{edge.target} << 16 | edge.unit) + 0x632BE59BD9B4E019ull;
            hash *= 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 29;
        }
        return hash & ~WholeKey;
    }
    static std::size_t slotOf(std::uint64_t key, std::size_t mask) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }

    bool equals(StateId id, const OpenState& state) const {
        const std::uint32_t first = id == 0 ? 0 : m_ends[id - 1];
        if (m_finals[id] != (state.final ? 1 : 0) || m_ends[id] - first != state.edges.size())
            return false;
        for (std::size_t e = 0; e < state.edges.size(); ++e) {
            if (m_units[first + e] != state.edges[e].unit ||
                m_targets[first + e] != state.edges[e].target)
                return false;
        }
        return true;
    }

    StateId close(const OpenState& state) {
        if (m_ends.size() * 2 >= m_slots.size())
            growTable();
        const std::size_t mask = m_slots.size() - 1;
        const std::uint64_t key = keyOf(state);
        for (std::size_t slot = slotOf(key, mask);; slot = (slot + 1) & mask) {
            const std::uint32_t held = m_slots[slot];
            if (held == 0) {
                const StateId id = append(state);
                m_keys.push_back(key);
                m_slots[slot] = id + 1;
                return id;
            }
            if (m_keys[held - 1] == key && ((key & WholeKey) != 0 || equals(held - 1, state)))
                return held - 1;
        }
    }

    StateId append(const OpenState& state) {
        const auto id = static_cast<StateId>(m_ends.size());
        for (const OpenEdge& edge : state.edges) {
            m_units.push_back(edge.unit);
            m_targets.push_back(edge.target);
        }
        m_ends.push_back(static_cast<std::uint32_t>(m_units.size()));
        m_finals.push_back(state.final ? 1 : 0);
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

    std::vector<OpenState> m_open; // by depth: the states on the way of the last word
    std::size_t m_depth = 0;       // the open states are m_open[0..m_depth]
    std::u16string_view m_previous;
    bool m_started = false;             // some word has been added
    std::uint64_t m_words = 0;          // the words added, repeats once
    std::vector<std::uint32_t> m_slots; // the closed states by key: id + 1, or 0 for none
    std::vector<std::uint64_t> m_keys;  // by closed state
    std::vector<std::uint32_t> m_ends;
    std::vector<char16_t> m_units;
    std::vector<std::uint32_t> m_targets;
    std::vector<std::uint8_t> m_finals;
    std::vector<std::byte> m_finalBits;
};

// Folds the entries where they stand, in a buffer the builder holds (a word list's own
// text, say), notes which come in order, sorts those that do not in among them and builds
// the automaton of the distinct ones: for a large list in parts side by side, each part
// the words of some first units, whose states are then made one with the equal states of
// the other parts.
class WordIndex::Builder {
public:
    // The entries will be read from text and folded in place, so that no second copy of a
    // large list is made.
    explicit Builder(QString text) : m_text(std::move(text)) { m_base = holdText(); }
    // The entries will be copied to a buffer of the builder's, units long in all.
    Builder(std::size_t units, std::size_t entries) {
        m_text.resize(static_cast<qsizetype>(units));
        m_base = holdText();
        m_spans.reserve(entries);
    }

    const QString& text() const { return m_text; }
    void reserve(std::size_t entries) { m_spans.reserve(entries); }

    // Adds an entry that stands in text(), at entry.
    void addInPlace(QStringView entry) {
        add(entry, static_cast<std::size_t>(entry.utf16() -
                                            reinterpret_cast<const char16_t*>(m_text.constData())));
    }
    // Adds an entry from elsewhere, copied after the entries before.
    void addCopy(QStringView entry) {
        std::copy(entry.utf16(), entry.utf16() + entry.size(), m_base + m_copied);
        const std::size_t at = m_copied;
        m_copied += static_cast<std::size_t>(entry.size());
        add({m_base + at, entry.size()}, at);
    }

    // Builds the automaton; progress hears of each stage.
    WordIndex finish(const ProgressStretch& progress = {}) {
        sortInTheOutOfOrder();
        progress.tell(0.2);
        Summary summary;
        summary.entryCount = m_entryCount;
        summary.holdsSpace = m_holdsSpace;
        for (const Span& span : m_spans)
            summary.longestEntry = std::max(summary.longestEntry, span.length);
        std::optional<WordIndex> index = buildInParts(summary, progress.part(0.2, 1.0));
        progress.tell(1.0);
        // Built states always close after their targets; only a list of more than 2^32
        // words, which memory would not hold anyway, can fail.
        if (!index)
            throw std::bad_alloc();
        return std::move(*index);
    }

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };

    char16_t* holdText() {
        return m_text.isEmpty() ? nullptr : reinterpret_cast<char16_t*>(m_text.data());
    }

    std::u16string_view view(const Span& span) const { return {m_base + span.offset, span.length}; }

    void add(QStringView entry, std::size_t offset) {
        // Most entries are ASCII: one pass without branches folds their capitals and
        // looks for a space (the search lets a third blank stand as a space only for
        // lists that hold one). Other entries are folded again whole, which leaves what
        // the first pass folded as it is.
        const char16_t* const from = entry.utf16();
        char16_t* const to = m_base + offset;
        const std::size_t units = static_cast<std::size_t>(entry.size());
        unsigned highBits = 0;
        bool space = false;
        for (std::size_t i = 0; i < units; ++i) {
            const char16_t unit = from[i];
            highBits |= unit;
            space |= unit == u' ';
            to[i] = static_cast<char16_t>(unit + (unsigned(unit - u'A') < 26u ? u'a' - u'A' : 0));
        }
        // Folding never lengthens an entry, and reads each unit before writing it.
        const qsizetype length = highBits < 0x80 ? entry.size() : foldInto({to, entry.size()}, to);
        m_holdsSpace = m_holdsSpace || space;
        const Span span{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)};
        ++m_entryCount;
        const std::u16string_view folded = view(span);
        // Word lists usually come in order, save a few entries: those that break the order
        // are sorted apart and merged in at the end.
        if (m_spans.empty() || !(folded < view(m_spans.back())))
            m_spans.push_back(span);
        else
            m_outOfOrder.push_back(span);
    }

    void sortInTheOutOfOrder() {
        if (m_outOfOrder.empty())
            return;
        const auto less = [this](const Span& a, const Span& b) { return view(a) < view(b); };
        std::sort(m_outOfOrder.begin(), m_outOfOrder.end(), less);
        std::vector<Span> merged;
        merged.reserve(m_spans.size() + m_outOfOrder.size());
        std::merge(m_spans.begin(), m_spans.end(), m_outOfOrder.begin(), m_outOfOrder.end(),
                   std::back_inserter(merged), less);
        m_spans = std::move(merged);
        m_outOfOrder = {};
    }

    // The words [begin, end) of m_spans, sorted, for a part of the build.
    void buildPart(AutomatonBuilder& part, std::size_t begin, std::size_t end,
                   const ProgressStretch& progress) const {
        constexpr std::size_t WordsPerReport = std::size_t{1} << 15;
        for (std::size_t w = begin; w < end; ++w) {
            part.add(view(m_spans[w]));
            if ((w - begin + 1) % WordsPerReport == 0)
                progress.tell(static_cast<double>(w - begin + 1) /
                              static_cast<double>(end - begin));
        }
        part.closeAll();
    }

    // Where the parts of the build begin: about equal runs of words, each beginning where
    // the first unit changes, so that only the start has edges into two parts.
    std::vector<std::size_t> partStarts() const {
        constexpr std::size_t SmallestPart = 20000;
        const std::size_t words = m_spans.size();
        const std::size_t parts = std::clamp<std::size_t>(words / SmallestPart, 1,
                                                          std::min<std::size_t>(UsableCores(), 4));
        std::vector<std::size_t> starts{0};
        for (std::size_t p = 1; p < parts; ++p) {
            std::size_t at = std::max(starts.back() + 1, words * p / parts);
            while (at < words && at > 0 && !startsNewFirstUnit(at))
                ++at;
            if (at < words)
                starts.push_back(at);
        }
        starts.push_back(words);
        return starts;
    }
    bool startsNewFirstUnit(std::size_t w) const {
        const std::u16string_view before = view(m_spans[w - 1]);
        return before.empty() || before[0] != view(m_spans[w])[0];
    }

    std::optional<WordIndex> buildInParts(const Summary& summary, const ProgressStretch& progress) {
        const std::vector<std::size_t> starts = partStarts();
        const std::size_t parts = starts.size() - 1;
        const std::size_t words = m_spans.size();
        if (parts == 1) {
            AutomatonBuilder whole(m_spans.size());
            buildPart(whole, 0, m_spans.size(), progress.part(0.0, 0.9));
            letGoOfTheEntries();
            whole.appendStart(whole.openStart());
            return fromEdgeForm(whole.edgeForm(), summary);
        }
        std::vector<std::optional<AutomatonBuilder>> built(parts);
        std::atomic<bool> outOfMemory{false};
        // The first part's progress stands for all: the parts are of about one size.
        RunInParts(parts, 1, [&](std::size_t first, std::size_t last) {
            try {
                for (std::size_t p = first; p < last; ++p) {
                    built[p].emplace(starts[p + 1] - starts[p]);
                    buildPart(*built[p], starts[p], starts[p + 1],
                              p == 0 ? progress.part(0.0, 0.7) : ProgressStretch());
                }
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
        });
        if (outOfMemory)
            throw std::bad_alloc();
        letGoOfTheEntries();
        progress.tell(0.7);
        AutomatonBuilder whole(words);
        AutomatonBuilder::OpenState start;
        for (std::optional<AutomatonBuilder>& part : built)
            whole.takeIn(*part, start);
        whole.appendStart(start);
        return fromEdgeForm(whole.edgeForm(), summary);
    }

    // Once the automaton's edges are known, the entries and their text are let go, so that
    // the rest of the build finds their memory.
    void letGoOfTheEntries() {
        m_text = QString();
        m_base = nullptr;
        m_spans = {};
    }

    QString m_text;             // the buffer the folded entries stand in
    char16_t* m_base = nullptr; // its units
    std::size_t m_copied = 0;   // units copied into it so far
    std::vector<Span> m_spans;  // the entries in order so far, then all of them, sorted
    std::vector<Span> m_outOfOrder;
    qsizetype m_entryCount = 0;
    bool m_holdsSpace = false;
};

namespace {

// A record's size in 4-byte units: the state's 3, then its units and its edges.
std::uint64_t RecordUnits(std::uint64_t edges, std::uint64_t units, std::uint64_t edgeBytes) {
    return 3 + (2 * units + edges * edgeBytes + 3) / 4;
}

// The bits needed for every value up to most, and at least one.
std::uint32_t BitsFor(std::uint64_t most) {
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::bit_width(most)));
}

// The fields of the stored form's header, 4 bytes each.
enum StoredField : std::size_t {
    StoredStates,
    StoredEdges,
    StoredRecordUnits,
    StoredWords,
    StoredEdgeBytes,
    StoredTargetBits,
    StoredSkipBits,
    StoredStart,
    StoredFields
};

} // namespace

// What copies share: one block of memory that never changes once made and holds the
// stored form itself: its header, the records, and the padding a walk may read into.
struct WordIndex::Data {
    std::size_t stateCount = 0;
    std::size_t edgeCount = 0;
    std::uint32_t* records = nullptr;
    std::size_t recordUnits = 0;
    std::uint32_t wordCount = 0;
    StateId start = 0;
    EdgeCode code;
    std::unique_ptr<FreshMemory> block;
    static_assert(sizeof(State) == 4 * StateUnits && StoredFields * 4 == StoredHeaderBytes);

    // The stored form: the header, the records, and room after them for what a walk may
    // read past the last.
    static std::size_t storedSize(std::size_t recordUnits) {
        return StoredHeaderBytes + 4 * recordUnits + Padding;
    }
    std::size_t storedSize() const { return storedSize(recordUnits); }

    // The packing of edges of targetBits and skipBits bits in edgeBytes; nothing unless
    // they fit each other.
    static std::optional<EdgeCode> codeFor(std::uint32_t edgeBytes, std::uint32_t targetBits,
                                           std::uint32_t skipBits) {
        if (targetBits < 1 || targetBits > 32 || skipBits < 1 || skipBits > 32 ||
            edgeBytes != (targetBits + skipBits + 7) / 8)
            return std::nullopt;
        EdgeCode code;
        code.bytes = edgeBytes;
        code.targetBits = targetBits;
        code.targetMask = (std::uint64_t{1} << targetBits) - 1;
        code.skipMask = (std::uint64_t{1} << skipBits) - 1;
        return code;
    }
    std::uint32_t skipBits() const {
        return static_cast<std::uint32_t>(std::bit_width(code.skipMask));
    }

    // A block for the records of an index being built, from the heap, where the build's
    // own buffers have just been let go, its header written and its padding cleared.
    static std::unique_ptr<Data> make(std::size_t states, std::size_t edges,
                                      std::size_t recordUnits, std::uint32_t words,
                                      const EdgeCode& code) {
        auto data = std::make_unique<Data>();
        data->stateCount = states;
        data->edgeCount = edges;
        data->recordUnits = recordUnits;
        data->wordCount = words;
        data->code = code;
        data->block = FreshMemory::fromHeap(data->storedSize());
        if (!data->block)
            throw std::bad_alloc();
        auto* const bytes = static_cast<std::byte*>(data->block->data());
        const std::uint32_t fields[StoredFields] = {static_cast<std::uint32_t>(states),
                                                    static_cast<std::uint32_t>(edges),
                                                    static_cast<std::uint32_t>(recordUnits),
                                                    words,
                                                    code.bytes,
                                                    code.targetBits,
                                                    data->skipBits(),
                                                    0};
        // Little-endian, as is the machine; the start follows once it is known.
        std::memcpy(bytes, fields, sizeof fields);
        data->records = reinterpret_cast<std::uint32_t*>(bytes + StoredHeaderBytes);
        std::memset(data->records + recordUnits, 0, Padding);
        return data;
    }
    State& stateAt(StateId state) { return *reinterpret_cast<State*>(records + state); }
};

// What the build checks of each state's edges and works out from them: every edge leads
// to an earlier state and the units are strictly sorted, so that no walk can loop and
// lookups may halve a range or count bits of the letter mask; and the children field, the
// letter mask when every edge is a letter, else the count. Faults are gathered and told
// once a state's edges are done, so that the loop over them does not branch on them.
struct WordIndex::EdgeRules {
    explicit EdgeRules(std::uint32_t state) : m_state(state) {}

    // Takes the next edge, and tells which state to read for its target: a target that
    // breaks the order is read as the first state, which is in place by then.
    std::uint32_t take(std::uint32_t target, char16_t unit) {
        m_faulty |= (target >= m_state) | (int{unit} <= m_previous);
        m_previous = unit;
        const std::uint32_t letter = std::uint32_t{unit} - u'a';
        m_bit = letter < 26 ? 1u << letter : 0u;
        m_letters |= m_bit;
        m_others += m_bit == 0 ? 1 : 0;
        return target < m_state ? target : 0;
    }
    std::uint32_t letterBit() const { return m_bit; } // of the edge taken last, or 0
    bool faulty() const { return m_faulty; }
    std::uint32_t children(std::uint64_t count) const {
        return m_others == 0 ? m_letters : State::CountedBit | static_cast<std::uint32_t>(count);
    }

private:
    std::uint32_t m_state;
    bool m_faulty = false;
    int m_previous = -1;
    std::uint32_t m_bit = 0;
    std::uint32_t m_letters = 0;
    std::uint32_t m_others = 0; // edges whose unit is not a letter
};

// Lays the edge form out as records, states in order. A first pass works out what each
// state's record holds, from the states its edges lead to, which come before it: the
// words, lengths and letters below it, its children field, and its record's size for each
// width of an edge; the narrowest edges that hold every target and skip are then chosen,
// and a second pass writes the records. The first pass also makes sure that each state's
// edges lie inside the edges and after the state before's, each leads to an earlier
// state, they are strictly sorted by unit, and the words add up to the form's count.
std::optional<WordIndex> WordIndex::fromEdgeForm(const EdgeForm& form, const Summary& summary) {
    constexpr std::uint32_t longBit = 1u << LongLength;
    constexpr std::uint32_t lengthBits = (longBit << 1) - 1;
    if (form.stateCount == 0 || summary.entryCount < 0)
        return std::nullopt;
    std::vector<State> states(form.stateCount);
    std::vector<std::uint32_t> wordsBelow(form.stateCount);
    std::array<std::uint64_t, 9> recordUnits{}; // by the bytes of an edge, 1 to 8
    std::uint64_t mostSkip = 0;
    std::uint32_t first = 0;
    for (std::uint32_t s = 0; s < form.stateCount; ++s) {
        const std::uint32_t end = form.end(s);
        // The first state can have no edge: there is no state before it to lead to.
        if (end < first || end > form.edgeCount || (s == 0 && end != first))
            return std::nullopt;
        const bool final = form.isFinal(s);
        std::uint64_t words = final ? 1 : 0;
        std::uint32_t lengths = final ? 1u : 0u;
        std::uint32_t letters = 0;
        EdgeRules rules(s);
        for (std::uint32_t e = first; e < end; ++e) {
            const std::uint32_t target = rules.take(form.target(e), form.unit(e));
            const State& below = states[target];
            mostSkip = std::max(mostSkip, words);
            words += wordsBelow[target];
            lengths |= (below.lengthMask << 1) | (below.lengthMask & longBit);
            letters |= below.lettersBelow | rules.letterBit();
        }
        if (rules.faulty() || words > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        State& state = states[s];
        state = {rules.children(end - first), lengths & lengthBits, letters};
        wordsBelow[s] = static_cast<std::uint32_t>(words);
        for (std::uint32_t edgeBytes = 1; edgeBytes <= 8; ++edgeBytes)
            recordUnits[edgeBytes] += RecordUnits(end - first, state.unitCount(), edgeBytes);
        first = end;
    }
    if (first != form.edgeCount || wordsBelow.back() != form.wordCount)
        return std::nullopt;
    // A target, a place among the records, needs more bits as the edges widen.
    const std::uint32_t skipBits = BitsFor(mostSkip);
    std::optional<EdgeCode> code;
    for (std::uint32_t edgeBytes = 1; !code && edgeBytes <= 8; ++edgeBytes) {
        if (recordUnits[edgeBytes] > std::numeric_limits<StateId>::max())
            throw std::bad_alloc();
        const std::uint32_t targetBits = BitsFor(recordUnits[edgeBytes] - 1);
        if (targetBits + skipBits <= 8 * edgeBytes)
            code = Data::codeFor((targetBits + skipBits + 7) / 8, targetBits, skipBits);
    }
    if (!code)
        return std::nullopt;
    std::unique_ptr<Data> data = Data::make(form.stateCount, form.edgeCount,
                                            recordUnits[code->bytes], wordsBelow.back(), *code);
    // Where each record stands, then the records, in parts side by side: each needs only
    // the places and the words below of its targets.
    std::vector<StateId> placeOf(form.stateCount);
    StateId place = 0;
    first = 0;
    for (std::uint32_t s = 0; s < form.stateCount; ++s) {
        const std::uint32_t end = form.end(s);
        placeOf[s] = place;
        place += static_cast<StateId>(RecordUnits(end - first, states[s].unitCount(), code->bytes));
        first = end;
    }
    const auto writeRecords = [&](std::size_t begin, std::size_t last) {
        for (std::size_t s = begin; s < last; ++s) {
            const std::uint32_t edgesFrom =
                s == 0 ? 0 : form.end(static_cast<std::uint32_t>(s - 1));
            const std::uint32_t edgesTo = form.end(static_cast<std::uint32_t>(s));
            const State& state = states[s];
            const std::uint64_t size =
                RecordUnits(edgesTo - edgesFrom, state.unitCount(), code->bytes);
            data->records[placeOf[s] + size - 1] = 0; // the padding
            data->stateAt(placeOf[s]) = state;
            auto* const units = reinterpret_cast<char16_t*>(&data->stateAt(placeOf[s]) + 1);
            std::byte* edge = reinterpret_cast<std::byte*>(units + state.unitCount());
            std::uint64_t words = form.isFinal(static_cast<std::uint32_t>(s)) ? 1 : 0;
            for (std::uint32_t e = edgesFrom; e < edgesTo; ++e, edge += code->bytes) {
                const std::uint32_t target = form.target(e);
                if (!state.childrenAllLetters())
                    units[e - edgesFrom] = form.unit(e);
                // Little-endian, as is the machine, and as 8 bytes, one store: what goes
                // past the edge's own bytes is 0, and is written over by the next edge or
                // record, which come after it, or lies in the padding after the records.
                // Only the part's last edge keeps to its own bytes: the next record is
                // the next part's.
                const std::uint64_t packed = placeOf[target] | words << code->targetBits;
                if (s + 1 == last && e + 1 == edgesTo)
                    std::memcpy(edge, &packed, code->bytes);
                else
                    std::memcpy(edge, &packed, sizeof packed);
                words += wordsBelow[target];
            }
        }
    };
    RunInParts(form.stateCount, std::size_t{1} << 14, writeRecords);
    data->start = placeOf.back();
    std::memcpy(static_cast<std::byte*>(data->block->data()) + 4 * StoredStart, &data->start,
                sizeof data->start);
    return fromData(std::move(data), summary);
}

WordIndex WordIndex::fromData(std::unique_ptr<Data> data, const Summary& summary) {
    WordIndex index;
    index.hold(std::move(data));
    index.m_entryCount = static_cast<qsizetype>(summary.entryCount);
    index.m_longestEntry = static_cast<int>(std::min<std::uint32_t>(
        summary.longestEntry, static_cast<std::uint32_t>(std::numeric_limits<int>::max())));
    index.m_holdsSpace = summary.holdsSpace;
    return index;
}

WordIndex::WordIndex() {
    std::unique_ptr<Data> data = Data::make(1, 0, StateUnits, 0, *Data::codeFor(1, 1, 1));
    data->stateAt(0) = State{};
    hold(std::move(data));
}

void WordIndex::hold(std::shared_ptr<const Data> data) {
    m_records = data->records;
    m_recordUnits = data->recordUnits;
    m_lastState = static_cast<StateId>(data->recordUnits - 1);
    m_code = data->code;
    m_wordCount = data->wordCount;
    m_stateCount = data->stateCount;
    m_edgeCount = data->edgeCount;
    m_start = data->start;
    m_data = std::move(data);
}

std::vector<WordIndex::StateId> WordIndex::states() const {
    std::vector<StateId> all;
    all.reserve(std::min(m_stateCount, m_recordUnits / StateUnits + 1));
    for (std::uint64_t state = 0; state < m_recordUnits;) {
        const auto id = static_cast<StateId>(state);
        all.push_back(id);
        state += RecordUnits(edgesEnd(id), unitCountOf(id), m_code.bytes);
    }
    return all;
}

WordIndex::WordIndex(const QStringList& entries) {
    std::size_t units = 0;
    for (const QString& entry : entries)
        units += static_cast<std::size_t>(entry.size());
    Builder builder(units, static_cast<std::size_t>(entries.size()));
    for (const QString& entry : entries)
        builder.addCopy(entry);
    *this = builder.finish();
}

WordIndex WordIndex::fromWordListText(QString text, const ProgressStretch& progress) {
    Builder builder(std::move(text));
    const QStringView all = builder.text();
    // Room for the lines of a list whose lines take six units or more on average, as word
    // lists' do: counting the lines would take a pass over the text as long as reading
    // them, and a list of shorter lines only has its room grown once or twice.
    builder.reserve(static_cast<std::size_t>(all.size()) / 6 + 16);
    // Reading the entries is a third of the work; the progress is told by the units read.
    const ProgressStretch reading = progress.part(0.0, 0.33);
    constexpr std::size_t LinesPerReport = std::size_t{1} << 16;
    std::size_t read = 0;
    ForEachWordListLine(all, [&](QStringView line) {
        builder.addInPlace(line);
        if (++read % LinesPerReport == 0)
            reading.tell(static_cast<double>(line.data() - all.data()) /
                         static_cast<double>(all.size()));
    });
    return builder.finish(progress.part(0.33, 1.0));
}

WordIndex::Summary WordIndex::summary() const {
    Summary summary;
    summary.entryCount = m_entryCount;
    summary.longestEntry = static_cast<std::uint32_t>(m_longestEntry);
    summary.holdsSpace = m_holdsSpace;
    return summary;
}

std::span<const std::byte> WordIndex::storedBytes() const {
    return {static_cast<const std::byte*>(m_data->block->data()), m_data->storedSize()};
}

// Checks a stored form's records in one pass, states in the order they stand: each record
// lies inside the records, after the one before; its edges are a letter mask or a count
// of units it has room for, strictly sorted; each edge leads to a state that stands before
// its own, with the words before it as its skip; some word ends at or below every state
// (but the start of an empty list); and the words add up, below the start, to the header's count,
// which the caller bounds. Records that pass are an automaton of that many words: no way leads back
// to a state it came from or outside the records, distinct ways spell distinct units, and each way
// leads on to a word, so that a walk meets no more ways of a length than there are words.
// What a state tells of the lengths and letters below it only spares a walk ways that
// cannot end a word: if a damaged index told it wrong, the walk would take more steps or
// miss words, never leave those bounds.
template <bool Instruction>
[[gnu::always_inline]] inline bool WordIndex::recordsHoldCounting(const Data& data) {
    // By place / StateUnits, which tells states apart since no record is shorter: the
    // words below the state standing there, shifted past two bits that tell which of the
    // places of the slot it stands at (1 to StateUnits); 0 where none does.
    constexpr std::uint64_t mostWords = (std::uint64_t{1} << 30) - 1;
    const auto markFor = [](std::uint64_t place, std::uint64_t words) {
        return static_cast<std::uint32_t>(words << 2 | (place % StateUnits + 1));
    };
    const std::uint64_t units = data.recordUnits;
    const EdgeCode& code = data.code;
    const auto* const records = reinterpret_cast<const std::byte*>(data.records);
    std::vector<std::uint32_t> marks(units / StateUnits + 1, 0);
    std::uint64_t states = 0;
    std::uint64_t edges = 0;
    std::uint64_t place = 0;
    while (place < units) {
        if (units - place < StateUnits)
            return false;
        State state;
        std::memcpy(&state, records + 4 * place, sizeof state);
        const bool counted = (state.children & State::CountedBit) != 0;
        if ((state.children &
             ~(counted ? State::CountedBit | State::CountMask : AllFoldedLetters)) != 0)
            return false;
        const std::uint32_t count =
            counted ? state.children & State::CountMask
                    : static_cast<std::uint32_t>(Instruction ? __builtin_popcount(state.children)
                                                             : CountBits(state.children));
        const std::uint64_t size = RecordUnits(count, state.unitCount(), code.bytes);
        if (size > units - place)
            return false;
        const std::byte* const unitBytes = records + 4 * place + sizeof(State);
        const std::byte* edge = unitBytes + 2 * std::size_t{state.unitCount()};
        std::uint32_t letters = state.childLetters();
        std::uint64_t words = state.lengthMask & 1u;
        int previous = -1;
        for (std::uint32_t e = 0; e < count; ++e, edge += code.bytes) {
            int unit = 0;
            if (counted) {
                char16_t stored = 0;
                std::memcpy(&stored, unitBytes + 2 * std::size_t{e}, sizeof stored);
                unit = stored;
            } else {
                unit = u'a' + std::countr_zero(letters);
                letters &= letters - 1;
            }
            std::uint64_t packed = 0;
            std::memcpy(&packed, edge, sizeof packed); // the padding follows the last record
            const std::uint64_t target = packed & code.targetMask;
            const std::uint32_t mark = target < place ? marks[target / StateUnits] : 0;
            if (unit <= previous || (mark & 3u) != target % StateUnits + 1 ||
                (packed >> code.targetBits & code.skipMask) != words)
                return false;
            previous = unit;
            words += mark >> 2;
        }
        // Only the start of an empty list, alone in the records, has no word below it.
        if ((words == 0 && size != units) || words > mostWords)
            return false;
        marks[place / StateUnits] = markFor(place, words);
        ++states;
        edges += count;
        place += size;
    }
    return states == data.stateCount && edges == data.edgeCount &&
           marks[data.start / StateUnits] == markFor(data.start, data.wordCount);
}

// The pass steps from each record to the next by the count of its edges: the processor's
// own instruction for counting bits, where it has one, halves the time of each step.
[[gnu::target("popcnt")]] bool WordIndex::recordsHoldByInstruction(const Data& data) {
    return recordsHoldCounting<true>(data);
}

bool WordIndex::recordsHold(const Data& data) {
    static const bool instruction = __builtin_cpu_supports("popcnt");
    return instruction ? recordsHoldByInstruction(data) : recordsHoldCounting<false>(data);
}

// Takes the records where they lie once the header fits them and recordsHold() has found
// them to be an automaton.
std::optional<WordIndex> WordIndex::fromStoredBlock(std::unique_ptr<FreshMemory> block,
                                                    std::size_t size, const Summary& summary) {
    if (!block || size < StoredHeaderBytes || size > block->size() || summary.entryCount < 0)
        return std::nullopt;
    auto* const bytes = static_cast<std::byte*>(block->data());
    std::uint32_t fields[StoredFields];
    std::memcpy(fields, bytes, sizeof fields);
    const std::optional<EdgeCode> code =
        Data::codeFor(fields[StoredEdgeBytes], fields[StoredTargetBits], fields[StoredSkipBits]);
    const std::size_t recordUnits = fields[StoredRecordUnits];
    if (!code || fields[StoredStates] == 0 || recordUnits < StateUnits ||
        fields[StoredStart] >= recordUnits || size != Data::storedSize(recordUnits) ||
        std::int64_t{fields[StoredWords]} > summary.entryCount)
        return std::nullopt;
    auto data = std::make_unique<Data>();
    data->stateCount = fields[StoredStates];
    data->edgeCount = fields[StoredEdges];
    data->records = reinterpret_cast<std::uint32_t*>(bytes + StoredHeaderBytes);
    data->recordUnits = recordUnits;
    data->wordCount = fields[StoredWords];
    data->start = fields[StoredStart];
    data->code = *code;
    data->block = std::move(block);
    if (!recordsHold(*data))
        return std::nullopt;
    return fromData(std::move(data), summary);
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

std::vector<std::uint32_t> WordIndex::wordsBelowEachState() const {
    std::vector<std::uint32_t> words(m_recordUnits);
    for (const StateId state : states()) {
        // Targets stand before their states.
        std::uint64_t below = isWord(state) ? 1 : 0;
        for (EdgeId e = 0; e < edgesEnd(state); ++e)
            below += words[along({state, 0}, e).state];
        words[state] = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(below, std::numeric_limits<std::uint32_t>::max()));
    }
    return words;
}

bool WordIndex::countedEdge(StateId state, char16_t foldedUnit, EdgeId& edge) const {
    const std::uint32_t count = unitCountOf(state);
    const char16_t* const first = unitsOf(state);
    const char16_t* const last = first + count;
    // Most states have few edges: a scan beats halving.
    const char16_t* const found =
        count <= 8 ? std::find_if(first, last, [foldedUnit](char16_t u) { return u >= foldedUnit; })
                   : std::lower_bound(first, last, foldedUnit);
    if (found == last || *found != foldedUnit)
        return false;
    edge = static_cast<EdgeId>(found - first);
    return true;
}

char16_t WordIndex::unitOf(StateId state, EdgeId edge) const {
    const State& from = stateAt(state);
    if (!from.childrenAllLetters())
        return unitsOf(state)[edge];
    std::uint32_t letters = from.childLetters();
    for (EdgeId e = 0; e < edge; ++e)
        letters &= letters - 1;
    return static_cast<char16_t>(u'a' + std::countr_zero(letters));
}

void WordIndex::edgeRange(StateId state, char16_t low, char16_t high, EdgeId& first,
                          EdgeId& last) const {
    const State& from = stateAt(state);
    if (from.childrenAllLetters()) {
        // Letter edges stand in the order of the mask's bits: the edges below a unit are
        // those of the mask's letters below it.
        const std::uint32_t letters = from.childLetters();
        const auto countBelow = [letters](int unit) {
            const int bits = std::clamp(unit - int{u'a'}, 0, 26);
            return static_cast<EdgeId>(CountBits(letters & ((1u << bits) - 1u)));
        };
        first = countBelow(low);
        last = std::max(first, countBelow(int{high} + 1));
        return;
    }
    const char16_t* const begin = unitsOf(state);
    const char16_t* const end = begin + unitCountOf(state);
    const char16_t* const lower = std::lower_bound(begin, end, low);
    const char16_t* const upper = std::upper_bound(lower, end, high);
    first = static_cast<EdgeId>(lower - begin);
    last = static_cast<EdgeId>(upper - begin);
}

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

std::size_t WordIndex::memoryBytes() const {
    return m_data->block->size();
}

std::uint64_t WordIndex::nextIdentity() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace lexitile
