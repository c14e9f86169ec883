/*
 * Turns word list entries into a prefix tree held in one flat vector of nodes, and answers lookups
 * by walking it from node 0. Entries are added one at a time to a builder, whose finishing step
 * sorts them, drops repeats, lays out the nodes and then fills in the length masks, each step
 * relying on the one before. Entries and looked-up words pass through the same folding, which is
 * what lets them meet in the tree. The set of found words at the end compares by that folded form
 * too.
 */
#include "word_index.h"

#include "word_list.h"

#include <algorithm>
#include <utility>

namespace lexitile {

// Code point by code point, so that a surrogate without its partner stays as it is
// wherever it stands (QString::toCaseFolded() turns some into U+FFFD, depending on what
// precedes them); on well-formed text the result is that of QString::toCaseFolded().
QString FoldForLookup(QStringView text) {
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A high surrogate in the last place has no next unit to read, so it falls through to the
        // branch that copies it unchanged.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            const char32_t codePoint = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            const char32_t foldedPoint = QChar::toCaseFolded(codePoint);
            folded.append(QChar::fromUcs4(foldedPoint));
            // The low half was folded together with the high one, so it is stepped over.
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            folded.append(QChar(unit));
        } else {
            folded.append(QChar(static_cast<char16_t>(QChar::toCaseFolded(char32_t{unit}))));
        }
    }
    return folded;
}

// Collects the folded entries in one buffer, then lays the prefix tree out with the
// children of each node side by side, in the order of their code units.
class WordIndex::Builder {
public:
    void add(QStringView entry) {
        const QString folded = FoldForLookup(entry);
        // An offset stays true when m_units grows and moves, as a pointer would not. After "cat",
        // the entry "do" gets offset 3 and length 2.
        m_spans.push_back({static_cast<std::uint32_t>(m_units.size()),
                           static_cast<std::uint32_t>(folded.size())});
        m_units.insert(m_units.end(), folded.utf16(), folded.utf16() + folded.size());
        // Counted before repeats are dropped, so it can exceed the number of distinct words.
        ++m_entryCount;
    }

    WordIndex finish() {
        sortAndDropRepeats();
        WordIndex index;
        index.m_entryCount = m_entryCount;
        layOut(index);
        computeLengthMasks(index.m_nodes);
        for (const Span& span : m_spans)
            index.m_longestEntry = std::max(index.m_longestEntry, static_cast<int>(span.length));
        index.m_nodes.shrink_to_fit();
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
        // Plain code unit order, with a prefix before its extensions. The layout needs both, and
        // the binary searches in child() and childRange() need the children in this order.
        std::sort(m_spans.begin(), m_spans.end(),
                  [this](const Span& a, const Span& b) { return view(a) < view(b); });
        // The layout steps over just one entry ending at a node; a second equal one would then be
        // read past its end by unitAt.
        const auto repeats =
            std::unique(m_spans.begin(), m_spans.end(),
                        [this](const Span& a, const Span& b) { return view(a) == view(b); });
        m_spans.erase(repeats, m_spans.end());
    }

    // The entry must be longer than depth units.
    char16_t unitAt(std::size_t entry, std::uint32_t depth) const {
        return m_units[m_spans[entry].offset + depth];
    }

    void layOut(WordIndex& index) const {
        std::vector<Node>& nodes = index.m_nodes;
        // The root exists even when there are no entries, so a walk can start on an empty list.
        nodes.assign(1, Node{});
        std::vector<Task> tasks{{0, 0, m_spans.size(), 0}};
        while (!tasks.empty()) {
            Task task = tasks.back();
            tasks.pop_back();
            // Sorted, so an entry ending here comes first among those sharing the prefix.
            if (task.low < task.high && m_spans[task.low].length == task.depth) {
                // Nodes are reached by index here and below, because push_back may move the
                // vector.
                nodes[task.node].lengthMask = 1;
                ++task.low;
            }
            if (task.low == task.high)
                continue;
            // Grandchildren wait on the task stack, so the children form one unbroken run. For
            // "at", "car", "cat" the root's children are nodes 1 and 2; node 2 is taken next and
            // its child becomes node 3.
            const auto firstChild = static_cast<NodeId>(nodes.size());
            std::size_t groupStart = task.low;
            while (groupStart < task.high) {
                const char16_t unit = unitAt(groupStart, task.depth);
                std::size_t groupEnd = groupStart + 1;
                while (groupEnd < task.high && unitAt(groupEnd, task.depth) == unit)
                    ++groupEnd;
                Node childNode;
                childNode.unit = unit;
                nodes.push_back(childNode);
                tasks.push_back(
                    {static_cast<NodeId>(nodes.size() - 1), groupStart, groupEnd, task.depth + 1});
                groupStart = groupEnd;
            }
            nodes[task.node].firstChild = firstChild;
            nodes[task.node].childCount = static_cast<std::uint32_t>(nodes.size() - firstChild);
        }
    }

    // Children always lie after their parent, so one backward pass sees every child first.
    static void computeLengthMasks(std::vector<Node>& nodes) {
        constexpr std::uint32_t longBit = 1u << LongLength;
        for (std::size_t i = nodes.size(); i-- > 0;) {
            Node& node = nodes[i];
            for (std::uint32_t c = 0; c < node.childCount; ++c) {
                const std::uint32_t below = nodes[node.firstChild + c].lengthMask;
                // Each length below a child is one more from here: a child that is a word (bit 0)
                // sets bit 1. Bit 31 would be shifted out, so it is carried over as it is.
                node.lengthMask |= (below << 1) | (below & longBit);
            }
        }
    }

    std::vector<char16_t> m_units;
    std::vector<Span> m_spans;
    qsizetype m_entryCount = 0;
};

WordIndex::WordIndex() : m_nodes(1) {}

WordIndex::WordIndex(const QStringList& entries) {
    Builder builder;
    for (const QString& entry : entries)
        builder.add(entry);
    *this = builder.finish();
}

WordIndex WordIndex::fromWordListText(QStringView text) {
    Builder builder;
    ForEachWordListLine(text, [&builder](QStringView line) { builder.add(line); });
    return builder.finish();
}

WordIndex::NodeId WordIndex::child(NodeId node, char16_t foldedUnit) const {
    const Node& parent = m_nodes[node];
    const auto first = m_nodes.begin() + parent.firstChild;
    const auto last = first + parent.childCount;
    const auto found = std::lower_bound(first, last, foldedUnit,
                                        [](const Node& n, char16_t unit) { return n.unit < unit; });
    // The search stops at the first unit not below the wanted one: with children "a" and "c",
    // looking for "b" lands on "c".
    if (found == last || found->unit != foldedUnit)
        return NoNode;
    return static_cast<NodeId>(found - m_nodes.begin());
}

void WordIndex::childRange(NodeId node, char16_t low, char16_t high, NodeId& first,
                           NodeId& last) const {
    const Node& parent = m_nodes[node];
    const auto begin = m_nodes.begin() + parent.firstChild;
    const auto end = begin + parent.childCount;
    const auto lower = std::lower_bound(begin, end, low,
                                        [](const Node& n, char16_t unit) { return n.unit < unit; });
    // Both ends are inclusive: of "a", "c" and "x", the range "b" to "x" gives the last two. With
    // no match first equals last.
    const auto upper = std::upper_bound(lower, end, high,
                                        [](char16_t unit, const Node& n) { return unit < n.unit; });
    first = static_cast<NodeId>(lower - m_nodes.begin());
    last = static_cast<NodeId>(upper - m_nodes.begin());
}

bool WordIndex::contains(QStringView candidate) const {
    const QString folded = FoldForLookup(candidate);
    NodeId node = root();
    for (const QChar unit : folded) {
        node = child(node, unit.unicode());
        if (node == NoNode)
            return false;
    }
    // Reaching a node only proves a prefix: "ca" is no word just because "cat" is one.
    return isWord(node);
}

qsizetype WordIndex::entryCount() const {
    return m_entryCount;
}

std::size_t WordIndex::nodeCount() const {
    return m_nodes.size();
}

std::size_t WordIndex::memoryBytes() const {
    // Capacity rather than size, since that is what is allocated; finish() asks for the spare room
    // to be given up.
    return m_nodes.capacity() * sizeof(Node);
}

int WordIndex::longestEntry() const {
    return m_longestEntry;
}

void FoundWordSet::clear() {
    m_folded.clear();
}

bool FoundWordSet::contains(QStringView word) const {
    return m_folded.contains(FoldForLookup(word));
}

void FoundWordSet::insert(QStringView word) {
    m_folded.insert(FoldForLookup(word));
}

bool FoundWordSet::insertIfNew(QStringView word) {
    const qsizetype before = m_folded.size();
    m_folded.insert(FoldForLookup(word));
    // Comparing sizes tells whether the word was new with one folding and one hash lookup, where
    // contains() followed by insert() would take two.
    return m_folded.size() != before;
}

qsizetype FoundWordSet::size() const {
    return m_folded.size();
}

} // namespace lexitile
