#include "words/word_index.h"

#include "words/parallel_parts.h"
#include "words/word_list.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <iterator>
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

// Collects the folded entries in one buffer, then lays the prefix tree out with the
// children of each node side by side, in the order of their code units.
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

    // Lays the tree out; progress hears of each stage.
    WordIndex finish(const ProgressStretch& progress = {}) {
        sortAndDropRepeats();
        progress.tell(0.3);
        WordIndex index;
        index.m_entryCount = m_entryCount;
        index.m_holdsSpace = m_holdsSpace;
        for (const Span& span : m_spans)
            index.m_longestEntry = std::max(index.m_longestEntry, static_cast<int>(span.length));
        std::vector<Node> nodes;
        nodes.reserve(countNodes());
        layOut(nodes, progress.part(0.3, 0.8));
        m_units = {};
        m_spans = {};
        progress.tell(0.8);
        computeLengthMasks(nodes);
        index.holdNodes(std::move(nodes));
        progress.tell(1.0);
        return index;
    }

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    struct Task {
        NodeId node;
        std::size_t low; // the entries [low, high) of m_spans share the node's prefix
        std::size_t high;
        std::uint32_t depth;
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

    // One node for the root and one for each prefix that the entry before does not share,
    // so the node array is allocated once, at its final size.
    std::size_t countNodes() const {
        std::size_t count = 1;
        std::u16string_view previous;
        for (const Span& span : m_spans) {
            const std::u16string_view word = view(span);
            const auto shared =
                std::mismatch(word.begin(), word.end(), previous.begin(), previous.end()).first -
                word.begin();
            count += word.size() - static_cast<std::size_t>(shared);
            previous = word;
        }
        return count;
    }

    char16_t unitAt(std::size_t entry, std::uint32_t depth) const {
        return m_units[m_spans[entry].offset + depth];
    }

    // nodes has room for every node; progress hears how many are laid out.
    void layOut(std::vector<Node>& nodes, const ProgressStretch& progress) const {
        constexpr std::size_t NodesPerReport = std::size_t{1} << 18;
        const double room = static_cast<double>(nodes.capacity());
        std::size_t nextReport = NodesPerReport;
        nodes.assign(1, Node{});
        std::vector<Task> tasks{{0, 0, m_spans.size(), 0}};
        while (!tasks.empty()) {
            if (nodes.size() >= nextReport) {
                progress.tell(static_cast<double>(nodes.size()) / room);
                nextReport += NodesPerReport;
            }
            Task task = tasks.back();
            tasks.pop_back();
            // Sorted, so an entry ending here comes first among those sharing the prefix.
            if (task.low < task.high && m_spans[task.low].length == task.depth) {
                nodes[task.node].setLengthMask(1);
                ++task.low;
            }
            if (task.low == task.high)
                continue;
            const auto firstChild = static_cast<NodeId>(nodes.size());
            std::uint32_t letters = 0;
            bool allLetters = true;
            std::size_t groupStart = task.low;
            while (groupStart < task.high) {
                const char16_t unit = unitAt(groupStart, task.depth);
                std::size_t groupEnd = groupStart + 1;
                while (groupEnd < task.high && unitAt(groupEnd, task.depth) == unit)
                    ++groupEnd;
                if (IsFoldedLetter(unit))
                    letters |= FoldedLetterBit(unit);
                else
                    allLetters = false;
                Node childNode;
                childNode.unit = unit;
                nodes.push_back(childNode);
                tasks.push_back(
                    {static_cast<NodeId>(nodes.size() - 1), groupStart, groupEnd, task.depth + 1});
                groupStart = groupEnd;
            }
            nodes[task.node].firstChild = firstChild;
            const auto count = static_cast<std::uint32_t>(nodes.size() - firstChild);
            nodes[task.node].setChildrenField(allLetters ? letters : Node::CountedBit | count);
        }
    }

    // Children always lie after their parent, so one backward pass sees every child first.
    // It gathers the lengths of the entries and the letters on the ways below each node.
    static void computeLengthMasks(std::vector<Node>& nodes) {
        constexpr std::uint32_t longBit = 1u << LongLength;
        for (std::size_t i = nodes.size(); i-- > 0;) {
            Node& node = nodes[i];
            std::uint32_t letters = 0;
            std::uint32_t lengths = node.lengthMask();
            for (std::uint32_t c = 0; c < node.childCount(); ++c) {
                const Node& child = nodes[node.firstChild + c];
                const std::uint32_t below = child.lengthMask();
                lengths |= (below << 1) | (below & longBit);
                letters |= child.lettersBelow();
                if (IsFoldedLetter(child.unit))
                    letters |= FoldedLetterBit(child.unit);
            }
            node.setLengthMask(lengths & static_cast<std::uint32_t>(Node::LengthBits));
            node.addLettersBelow(letters);
        }
    }

    std::vector<char16_t> m_units;
    std::vector<Span> m_spans;
    qsizetype m_entryCount = 0;
    bool m_holdsSpace = false;
};

WordIndex::WordIndex() {
    holdNodes(std::vector<Node>(1));
}

void WordIndex::holdNodes(std::vector<Node> nodes) {
    auto held = std::make_shared<const std::vector<Node>>(std::move(nodes));
    m_nodes = held->data();
    m_nodeCount = held->size();
    m_bytesHeld = held->capacity() * sizeof(Node);
    m_keeper = std::move(held);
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
    summary.nodeCount = m_nodeCount;
    summary.entryCount = m_entryCount;
    summary.longestEntry = static_cast<std::uint32_t>(m_longestEntry);
    summary.holdsSpace = m_holdsSpace;
    return summary;
}

std::span<const std::byte> WordIndex::nodeBytes() const {
    return {reinterpret_cast<const std::byte*>(m_nodes), m_nodeCount * sizeof(Node)};
}

// Checks that stored nodes are safe to walk whatever they hold: each node but the root is
// the child of exactly one node before it, so the tree has no cycle and every child and
// child range lies inside the nodes; children are sorted and a letter mask tells them
// exactly, so a range of units found holds only those units (the search counts on its
// letter range holding letters). That is all a walk needs never to read out of bounds or
// loop; that the nodes are the very tree that was built (true length masks and letters
// below, the summary's counts) is for the hashes of the file they come from to show,
// which catch any accident. One pass over the nodes: this runs at every start.
class WordIndex::StoredCheck {
public:
    StoredCheck(const Node* nodes, std::size_t count, const Summary& summary)
        : m_nodes(nodes), m_count(count), m_summary(summary) {}

    bool passes() {
        if (m_count == 0 || m_count != m_summary.nodeCount || m_count > NoNode ||
            m_summary.entryCount < 0 || m_summary.longestEntry >= m_count)
            return false;
        m_claimed.assign((m_count + 63) / 64, 0);
        // The nodes are checked in parts side by side: a large list has some 600,000.
        std::atomic<bool> holds{true};
        RunInParts(m_count, std::size_t{1} << 16,
                   [this, &holds](std::size_t begin, std::size_t end) {
                       if (!partHolds(begin, end))
                           holds.store(false, std::memory_order_relaxed);
                   });
        return holds.load() && allClaimed();
    }

private:
    bool partHolds(std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const Node& node = m_nodes[i];
            const std::uint32_t children = node.childCount();
            if (children == 0) {
                // As laid out: no first child, and no count either.
                if (node.firstChild != 0 || node.childrenField() != 0)
                    return false;
                continue;
            }
            const std::uint64_t first = node.firstChild;
            if (first <= i || first + children > m_count || !claim(first, children) ||
                !childrenInOrder(node, m_nodes + first, children))
                return false;
        }
        return true;
    }

    // The children are sorted by unit, strictly, and a letter mask names exactly theirs:
    // lookups halve the range or count bits on that. A count is kept only when some child
    // is not a letter.
    static bool childrenInOrder(const Node& parent, const Node* children, std::uint32_t count) {
        std::uint32_t letters = 0;
        bool allLetters = true;
        for (std::uint32_t c = 0; c < count; ++c) {
            const char16_t unit = children[c].unit;
            if (c > 0 && children[c - 1].unit >= unit)
                return false;
            if (IsFoldedLetter(unit))
                letters |= FoldedLetterBit(unit);
            else
                allLetters = false;
        }
        return parent.childrenAllLetters() ? allLetters && parent.childLetters() == letters
                                           : !allLetters;
    }

    // Marks the nodes [first, first + count) as children; false when one already is.
    // A word of marks at a time: most nodes have a few children.
    bool claim(std::uint64_t first, std::uint32_t count) {
        const std::uint64_t end = first + count;
        while (first < end) {
            const std::uint64_t offset = first % 64;
            const std::uint64_t width = std::min<std::uint64_t>(64 - offset, end - first);
            const std::uint64_t marks =
                (width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1) << offset;
            // Parts checked side by side may claim in one word of marks.
            const std::uint64_t before =
                std::atomic_ref<std::uint64_t>(m_claimed[first / 64]).fetch_or(marks);
            if ((before & marks) != 0)
                return false;
            first += width;
        }
        return true;
    }

    // Every node but the root has its parent.
    bool allClaimed() const {
        std::uint64_t claimed = 0;
        for (const std::uint64_t bits : m_claimed)
            claimed +=
                static_cast<std::uint64_t>(CountBits(static_cast<std::uint32_t>(bits))) +
                static_cast<std::uint64_t>(CountBits(static_cast<std::uint32_t>(bits >> 32)));
        return claimed == m_count - 1 && (m_claimed[0] & 1u) == 0;
    }

    const Node* m_nodes;
    std::size_t m_count;
    const Summary& m_summary;
    std::vector<std::uint64_t> m_claimed; // one bit a node: some parent has it as a child
};

std::optional<WordIndex> WordIndex::fromStoredNodes(std::span<const std::byte> bytes,
                                                    const Summary& summary,
                                                    std::shared_ptr<const void> keeper) {
    if (bytes.size() % sizeof(Node) != 0 ||
        reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(Node) != 0)
        return std::nullopt;
    const auto* nodes = reinterpret_cast<const Node*>(bytes.data());
    const std::size_t count = bytes.size() / sizeof(Node);
    if (!StoredCheck(nodes, count, summary).passes())
        return std::nullopt;
    WordIndex index;
    index.m_keeper = std::move(keeper);
    index.m_nodes = nodes;
    index.m_nodeCount = count;
    index.m_bytesHeld = bytes.size();
    index.m_entryCount = static_cast<qsizetype>(summary.entryCount);
    index.m_longestEntry = static_cast<int>(summary.longestEntry);
    index.m_holdsSpace = summary.holdsSpace;
    return index;
}

WordIndex::NodeId WordIndex::countedChild(const Node& parent, char16_t foldedUnit) const {
    const std::uint32_t count = parent.childCount();
    if (count <= 8) {
        // Most nodes have few children: a scan beats halving.
        const NodeId end = parent.firstChild + count;
        for (NodeId c = parent.firstChild; c < end; ++c) {
            if (m_nodes[c].unit >= foldedUnit)
                return m_nodes[c].unit == foldedUnit ? c : NoNode;
        }
        return NoNode;
    }
    const Node* const first = m_nodes + parent.firstChild;
    const Node* const last = first + count;
    const Node* const found = std::lower_bound(
        first, last, foldedUnit, [](const Node& n, char16_t unit) { return n.unit < unit; });
    if (found == last || found->unit != foldedUnit)
        return NoNode;
    return static_cast<NodeId>(found - m_nodes);
}

void WordIndex::childRange(NodeId node, char16_t low, char16_t high, NodeId& first,
                           NodeId& last) const {
    const Node& parent = m_nodes[node];
    if (parent.childrenAllLetters()) {
        // Letter children stand in the order of the mask's bits: the children below a unit
        // are those of the mask's letters below it.
        const std::uint32_t letters = parent.childLetters();
        const auto countBelow = [letters](int unit) {
            const int bits = std::clamp(unit - int{u'a'}, 0, 26);
            return static_cast<NodeId>(CountBits(letters & ((1u << bits) - 1u)));
        };
        first = parent.firstChild + countBelow(low);
        last = std::max(first, parent.firstChild + countBelow(int{high} + 1));
        return;
    }
    const Node* const begin = m_nodes + parent.firstChild;
    const Node* const end = begin + parent.childCount();
    const Node* const lower = std::lower_bound(
        begin, end, low, [](const Node& n, char16_t unit) { return n.unit < unit; });
    const Node* const upper = std::upper_bound(
        lower, end, high, [](char16_t unit, const Node& n) { return unit < n.unit; });
    first = static_cast<NodeId>(lower - m_nodes);
    last = static_cast<NodeId>(upper - m_nodes);
}

bool WordIndex::contains(QStringView candidate) const {
    const QString folded = FoldForLookup(candidate);
    NodeId node = root();
    for (const QChar unit : folded) {
        node = child(node, unit.unicode());
        if (node == NoNode)
            return false;
    }
    return isWord(node);
}

qsizetype WordIndex::entryCount() const {
    return m_entryCount;
}

std::size_t WordIndex::nodeCount() const {
    return m_nodeCount;
}

std::size_t WordIndex::memoryBytes() const {
    return m_bytesHeld;
}

int WordIndex::longestEntry() const {
    return m_longestEntry;
}

std::uint64_t WordIndex::nextIdentity() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace lexitile
