#include "words/word_index.h"

#include "words/word_list.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string_view>
#include <sys/mman.h>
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

// The edge form of an automaton, in which it is built and stored: each state's edges (a
// unit and a target state each, sorted by unit) after those of the states before it, and
// one bit a state for the words that end there. The start is the last state.
struct WordIndex::EdgeForm {
    std::uint32_t stateCount = 0;
    std::uint32_t edgeCount = 0;
    // By state: the end of its edges. Read through at(), from whatever memory holds them:
    // stored bytes need be aligned to nothing.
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

    // The stored form: the two counts (4 bytes each), the ends, the units padded to 4
    // bytes, the targets, then the final bits.
    static std::size_t unitsOffset(std::uint64_t states) { return 8 + 4 * states; }
    static std::size_t targetsOffset(std::uint64_t states, std::uint64_t edges) {
        return unitsOffset(states) + (2 * edges + 3) / 4 * 4;
    }
    static std::size_t finalsOffset(std::uint64_t states, std::uint64_t edges) {
        return targetsOffset(states, edges) + 4 * edges;
    }
    static std::size_t storedSize(std::uint64_t states, std::uint64_t edges) {
        return finalsOffset(states, edges) + (states + 7) / 8;
    }
    // Points the form into stored bytes; false unless their counts fit them exactly.
    bool readFrom(std::span<const std::byte> bytes) {
        if (bytes.size() < 8)
            return false;
        stateCount = at<std::uint32_t>(bytes.data(), 0);
        edgeCount = at<std::uint32_t>(bytes.data(), 1);
        if (stateCount == 0 || storedSize(stateCount, edgeCount) != bytes.size())
            return false;
        ends = bytes.data() + 8;
        units = bytes.data() + unitsOffset(stateCount);
        targets = bytes.data() + targetsOffset(stateCount, edgeCount);
        finals = bytes.data() + finalsOffset(stateCount, edgeCount);
        return true;
    }
};

// Builds the automaton from the sorted words in one pass: the states on the way of the
// last word stay open; when the next word leaves that way, the states past the shared
// prefix are closed, each made one with an equal state closed before, or kept as a new
// one. A state is closed only after its targets, so that they stand before it.
class WordIndex::AutomatonBuilder {
public:
    explicit AutomatonBuilder(std::size_t words) {
        // The default list's automaton has about one state for three words.
        m_ends.reserve(words / 2 + 16);
        m_units.reserve(words);
        m_targets.reserve(words);
        m_finals.reserve(words / 2 + 16);
        m_slots.assign(tableSizeFor(words / 2 + 16), 0);
    }

    void add(std::u16string_view word) {
        std::size_t shared = 0;
        const std::size_t most = std::min(word.size(), m_previous.size());
        while (shared < most && word[shared] == m_previous[shared])
            ++shared;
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

    // The edge form, over this builder's arrays: valid while the builder lives.
    EdgeForm finish() {
        if (m_open.empty())
            m_open.resize(1);
        closeDownTo(0);
        append(m_open[0]); // the start, which no other state can equal
        while (m_finals.size() % 8 != 0)
            m_finals.push_back(0);
        m_finalBits.assign(m_finals.size() / 8, std::byte{0});
        for (std::size_t s = 0; s < m_finals.size(); ++s)
            m_finalBits[s / 8] |= std::byte(m_finals[s] << (s % 8));
        EdgeForm form;
        form.stateCount = static_cast<std::uint32_t>(m_ends.size());
        form.edgeCount = static_cast<std::uint32_t>(m_units.size());
        form.ends = reinterpret_cast<const std::byte*>(m_ends.data());
        form.units = reinterpret_cast<const std::byte*>(m_units.data());
        form.targets = reinterpret_cast<const std::byte*>(m_targets.data());
        form.finals = m_finalBits.data();
        return form;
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

    static std::size_t tableSizeFor(std::size_t states) {
        return std::bit_ceil(std::max<std::size_t>(states * 2, 64));
    }

    // Closes the open states deeper than depth, each into its parent's last edge.
    void closeDownTo(std::size_t depth) {
        for (; m_depth > depth; --m_depth)
            m_open[m_depth - 1].edges.back().target = close(m_open[m_depth]);
    }

    static std::uint64_t hashOf(const OpenState& state) {
        std::uint64_t hash = state.final ? 0x9E3779B97F4A7C15ull : 0x2545F4914F6CDD1Dull;
        for (const OpenEdge& edge : state.edges) {
            hash ^= (std::uint64_t{edge.target} << 16 | edge.unit) + 0x632BE59BD9B4E019ull;
            hash *= 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 29;
        }
        return hash;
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
        for (std::size_t slot = hashOf(state) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = m_slots[slot];
            if (held == 0) {
                const StateId id = append(state);
                m_slots[slot] = id + 1;
                return id;
            }
            if (equals(held - 1, state))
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
        OpenState state;
        for (StateId id = 0; id < m_ends.size(); ++id) {
            const std::uint32_t first = id == 0 ? 0 : m_ends[id - 1];
            state.final = m_finals[id] != 0;
            state.edges.clear();
            for (std::uint32_t e = first; e < m_ends[id]; ++e)
                state.edges.push_back({m_units[e], m_targets[e]});
            std::size_t slot = hashOf(state) & mask;
            while (table[slot] != 0)
                slot = (slot + 1) & mask;
            table[slot] = id + 1;
        }
        m_slots = std::move(table);
    }

    std::vector<OpenState> m_open; // by depth: the states on the way of the last word
    std::size_t m_depth = 0;       // the open states are m_open[0..m_depth]
    std::u16string_view m_previous;
    std::vector<std::uint32_t> m_slots; // the closed states by hash: id + 1, or 0 for none
    std::vector<std::uint32_t> m_ends;
    std::vector<char16_t> m_units;
    std::vector<std::uint32_t> m_targets;
    std::vector<std::uint8_t> m_finals;
    std::vector<std::byte> m_finalBits;
};

// Collects the folded entries in one buffer, sorts them and builds the automaton of the
// distinct ones.
class WordIndex::Builder {
public:
    void reserve(std::size_t entries, std::size_t units) {
        m_spans.reserve(entries);
        m_units.reserve(units);
    }

    void add(QStringView entry) {
        const std::size_t offset = m_units.size();
        m_units.resize(offset + static_cast<std::size_t>(entry.size()));
        const qsizetype length = foldInto(entry, m_units.data() + offset);
        m_units.resize(offset + static_cast<std::size_t>(length));
        m_spans.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
        ++m_entryCount;
        // The search lets a third blank stand as a space only for lists that hold one.
        if (!m_holdsSpace)
            m_holdsSpace = std::find(m_units.begin() + static_cast<std::ptrdiff_t>(offset),
                                     m_units.end(), u' ') != m_units.end();
    }

    // Builds the automaton; progress hears of each stage.
    WordIndex finish(const ProgressStretch& progress = {}) {
        sortAndDropRepeats();
        progress.tell(0.3);
        Summary summary;
        summary.entryCount = m_entryCount;
        summary.holdsSpace = m_holdsSpace;
        for (const Span& span : m_spans)
            summary.longestEntry = std::max(summary.longestEntry, span.length);
        std::optional<WordIndex> index;
        {
            AutomatonBuilder automaton(m_spans.size());
            const ProgressStretch building = progress.part(0.3, 0.9);
            constexpr std::size_t WordsPerReport = std::size_t{1} << 15;
            for (std::size_t w = 0; w < m_spans.size(); ++w) {
                automaton.add(view(m_spans[w]));
                if ((w + 1) % WordsPerReport == 0)
                    building.tell(static_cast<double>(w + 1) / static_cast<double>(m_spans.size()));
            }
            const EdgeForm form = automaton.finish();
            m_units = {};
            m_spans = {};
            progress.tell(0.9);
            index = fromEdgeForm(form, summary);
        }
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

    std::u16string_view view(const Span& span) const {
        return {m_units.data() + span.offset, span.length};
    }

    void sortAndDropRepeats() {
        const auto less = [this](const Span& a, const Span& b) { return view(a) < view(b); };
        // Word lists usually come in order, save a few entries: those that break the order
        // are sorted apart and merged back in.
        std::vector<Span> inOrder;
        std::vector<Span> outOfOrder;
        inOrder.reserve(m_spans.size());
        for (const Span& span : m_spans) {
            if (inOrder.empty() || !less(span, inOrder.back()))
                inOrder.push_back(span);
            else
                outOfOrder.push_back(span);
        }
        std::sort(outOfOrder.begin(), outOfOrder.end(), less);
        m_spans.clear();
        std::merge(inOrder.begin(), inOrder.end(), outOfOrder.begin(), outOfOrder.end(),
                   std::back_inserter(m_spans), less);
        const auto repeats =
            std::unique(m_spans.begin(), m_spans.end(),
                        [this](const Span& a, const Span& b) { return view(a) == view(b); });
        m_spans.erase(repeats, m_spans.end());
    }

    std::vector<char16_t> m_units;
    std::vector<Span> m_spans;
    qsizetype m_entryCount = 0;
    bool m_holdsSpace = false;
};

struct WordIndex::Data {
    std::size_t stateCount = 0;
    std::size_t edgeCount = 0;
    State* states = nullptr;
    Edge* edges = nullptr;
    char16_t* units = nullptr;
    std::size_t bytes = 0; // of the block
    struct Free {
        void operator()(void* block) const { std::free(block); }
    };
    std::unique_ptr<void, Free> block;
    static_assert(sizeof(State) % alignof(Edge) == 0 && alignof(Edge) <= alignof(State));

    // Room for the counts given, uninitialised; nothing when there is no memory for it.
    // In huge pages where the system lends them: a large list's index takes megabytes,
    // which page by page cost as much to take as to fill.
    static std::unique_ptr<Data> make(std::size_t states, std::size_t edges) {
        constexpr std::size_t HugePage = std::size_t{2} << 20;
        auto data = std::make_unique<Data>();
        data->stateCount = states;
        data->edgeCount = edges;
        const std::size_t edgesAt = states * sizeof(State);
        const std::size_t unitsAt = edgesAt + edges * sizeof(Edge);
        const std::size_t needed = std::max<std::size_t>(unitsAt + edges * sizeof(char16_t), 1);
        const bool huge = needed >= HugePage / 2;
        data->bytes = huge ? (needed + HugePage - 1) / HugePage * HugePage
                           : (needed + alignof(State) - 1) / alignof(State) * alignof(State);
        void* const block = std::aligned_alloc(huge ? HugePage : alignof(State), data->bytes);
        if (!block)
            throw std::bad_alloc();
        data->block.reset(block);
        if (huge)
            ::madvise(block, data->bytes, MADV_HUGEPAGE);
        auto* const bytes = static_cast<std::byte*>(block);
        data->states = reinterpret_cast<State*>(bytes);
        data->edges = reinterpret_cast<Edge*>(bytes + edgesAt);
        data->units = reinterpret_cast<char16_t*>(bytes + unitsAt);
        return data;
    }
};

// Works out what the walks read of each state and edge from the edge form, states in
// order, so that every target has been worked out before the states that lead to it. The
// same pass makes sure that no bytes whatever can make a walk leave the arrays or loop:
// each state's edges lie inside the edges and after the state before's, each leads to an
// earlier state, and they are strictly sorted by unit (lookups halve the range, and the
// letter mask names exactly the edges of a state whose edges are all letters).
std::optional<WordIndex> WordIndex::fromEdgeForm(const EdgeForm& form, const Summary& summary) {
    constexpr std::uint32_t longBit = 1u << LongLength;
    constexpr std::uint32_t lengthBits = (longBit << 1) - 1;
    if (form.stateCount == 0 || summary.entryCount < 0)
        return std::nullopt;
    std::unique_ptr<Data> data = Data::make(form.stateCount, form.edgeCount);
    State* const states = data->states;
    Edge* const edges = data->edges;
    char16_t* const units = data->units;
    if (form.edgeCount != 0)
        std::memcpy(units, form.units, std::size_t{form.edgeCount} * sizeof(char16_t));
    std::uint32_t first = 0;
    for (StateId s = 0; s < form.stateCount; ++s) {
        const std::uint32_t end = form.end(s);
        // The first state can have no edge: there is no state before it to lead to.
        if (end < first || end > form.edgeCount || (s == 0 && end != first))
            return std::nullopt;
        const bool final = form.isFinal(s);
        std::uint64_t words = final ? 1 : 0;
        std::uint32_t lengths = final ? 1u : 0u;
        std::uint32_t letters = 0;
        std::uint32_t childLetters = 0;
        std::uint32_t others = 0; // edges whose unit is not a letter
        // Faults are gathered and told once a state's edges are done, so that the loop
        // does not branch on them; a target out of order is read as the first state, which
        // is worked out by then.
        bool faulty = false;
        int previous = -1;
        for (EdgeId e = first; e < end; ++e) {
            const char16_t unit = units[e];
            const StateId target = form.target(e);
            faulty |= (target >= s) | (int{unit} <= previous);
            previous = unit;
            const State& below = states[target < s ? target : 0];
            edges[e] = {target, static_cast<std::uint32_t>(words)};
            words += below.wordsBelow;
            lengths |= (below.lengthMask << 1) | (below.lengthMask & longBit);
            const std::uint32_t letter = std::uint32_t{unit} - u'a';
            const std::uint32_t bit = letter < 26 ? 1u << letter : 0u;
            letters |= below.lettersBelow | bit;
            childLetters |= bit;
            others += bit == 0 ? 1 : 0;
        }
        if (faulty || words > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        State& state = states[s];
        state.firstEdge = first;
        state.children = others == 0 ? childLetters : State::CountedBit | (end - first);
        state.lengthMask = lengths & lengthBits;
        state.lettersBelow = letters;
        state.wordsBelow = static_cast<std::uint32_t>(words);
        first = end;
    }
    if (first != form.edgeCount)
        return std::nullopt;
    WordIndex index;
    index.hold(std::move(data), form.stateCount - 1);
    index.m_entryCount = static_cast<qsizetype>(summary.entryCount);
    index.m_longestEntry = static_cast<int>(std::min<std::uint32_t>(
        summary.longestEntry, static_cast<std::uint32_t>(std::numeric_limits<int>::max())));
    index.m_holdsSpace = summary.holdsSpace;
    return index;
}

WordIndex::WordIndex() {
    std::unique_ptr<Data> data = Data::make(1, 0);
    data->states[0] = State{};
    hold(std::move(data), 0);
}

void WordIndex::hold(std::shared_ptr<const Data> data, StateId start) {
    m_states = data->states;
    m_edges = data->edges;
    m_units = data->units;
    m_stateCount = data->stateCount;
    m_edgeCount = data->edgeCount;
    m_start = start;
    m_data = std::move(data);
}

WordIndex::WordIndex(const QStringList& entries) {
    Builder builder;
    std::size_t units = 0;
    for (const QString& entry : entries)
        units += static_cast<std::size_t>(entry.size());
    builder.reserve(static_cast<std::size_t>(entries.size()), units);
    for (const QString& entry : entries)
        builder.add(entry);
    *this = builder.finish();
}

WordIndex WordIndex::fromWordListText(QString text, const ProgressStretch& progress) {
    Builder builder;
    std::size_t lines = 1;
    for (const QChar c : std::as_const(text))
        lines += c == u'\n' || c == u'\r' ? 1 : 0;
    builder.reserve(lines, static_cast<std::size_t>(text.size()));
    // Reading the entries is about half of the work; the progress is told by lines.
    const ProgressStretch reading = progress.part(0.0, 0.5);
    constexpr std::size_t LinesPerReport = std::size_t{1} << 16;
    std::size_t read = 0;
    ForEachWordListLine(text, [&](QStringView line) {
        builder.add(line);
        if (++read % LinesPerReport == 0)
            reading.tell(static_cast<double>(read) / static_cast<double>(lines));
    });
    text = QString();
    return builder.finish(progress.part(0.5, 1.0));
}

WordIndex::Summary WordIndex::summary() const {
    Summary summary;
    summary.entryCount = m_entryCount;
    summary.longestEntry = static_cast<std::uint32_t>(m_longestEntry);
    summary.holdsSpace = m_holdsSpace;
    return summary;
}

std::vector<std::byte> WordIndex::storedBytes() const {
    const std::size_t states = stateCount();
    const std::size_t edges = edgeCount();
    std::vector<std::byte> bytes(EdgeForm::storedSize(states, edges), std::byte{0});
    const auto put32 = [&bytes](std::size_t offset, std::uint32_t value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    };
    put32(0, static_cast<std::uint32_t>(states));
    put32(4, static_cast<std::uint32_t>(edges));
    const std::size_t targets = EdgeForm::targetsOffset(states, edges);
    const std::size_t finals = EdgeForm::finalsOffset(states, edges);
    for (StateId s = 0; s < states; ++s) {
        put32(8 + 4 * std::size_t{s}, edgesEnd(s));
        if (isWord(s))
            bytes[finals + s / 8] |= std::byte(1u << (s % 8));
    }
    if (edges != 0)
        std::memcpy(bytes.data() + EdgeForm::unitsOffset(states), m_units, 2 * edges);
    for (EdgeId e = 0; e < edges; ++e)
        put32(targets + 4 * std::size_t{e}, m_edges[e].target);
    return bytes;
}

std::optional<WordIndex> WordIndex::fromStoredBytes(std::span<const std::byte> bytes,
                                                    const Summary& summary) {
    EdgeForm form;
    if (!form.readFrom(bytes))
        return std::nullopt;
    return fromEdgeForm(form, summary);
}

bool WordIndex::countedEdge(const State& from, char16_t foldedUnit, EdgeId& edge) const {
    const std::uint32_t count = from.childCount();
    const char16_t* const first = m_units + from.firstEdge;
    const char16_t* const last = first + count;
    // Most states have few edges: a scan beats halving.
    const char16_t* const found =
        count <= 8 ? std::find_if(first, last, [foldedUnit](char16_t u) { return u >= foldedUnit; })
                   : std::lower_bound(first, last, foldedUnit);
    if (found == last || *found != foldedUnit)
        return false;
    edge = static_cast<EdgeId>(found - m_units);
    return true;
}

void WordIndex::edgeRange(StateId state, char16_t low, char16_t high, EdgeId& first,
                          EdgeId& last) const {
    const State& from = m_states[state];
    if (from.childrenAllLetters()) {
        // Letter edges stand in the order of the mask's bits: the edges below a unit are
        // those of the mask's letters below it.
        const std::uint32_t letters = from.childLetters();
        const auto countBelow = [letters](int unit) {
            const int bits = std::clamp(unit - int{u'a'}, 0, 26);
            return static_cast<EdgeId>(CountBits(letters & ((1u << bits) - 1u)));
        };
        first = from.firstEdge + countBelow(low);
        last = std::max(first, from.firstEdge + countBelow(int{high} + 1));
        return;
    }
    const char16_t* const begin = m_units + from.firstEdge;
    const char16_t* const end = begin + from.childCount();
    const char16_t* const lower = std::lower_bound(begin, end, low);
    const char16_t* const upper = std::upper_bound(lower, end, high);
    first = static_cast<EdgeId>(lower - m_units);
    last = static_cast<EdgeId>(upper - m_units);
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
    return m_data->bytes;
}

std::uint64_t WordIndex::nextIdentity() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace lexitile
