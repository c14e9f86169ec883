#pragma once
// The word list indexed for the search: a compact prefix tree over the case-folded forms
// of the entries, so that the search meets only candidates that are words.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lexitile {

// The form under which candidates and entries are compared: locale-independent Unicode
// case folding, so that the I tile matches "i" whatever the user's locale.
QString FoldForLookup(QStringView text);

class WordIndex {
public:
    using NodeId = std::uint32_t;
    static constexpr NodeId NoNode = 0xFFFFFFFFu;
    // Remaining lengths from this one on share one bit of a node's length mask.
    static constexpr int LongLength = 31;

    WordIndex(); // an empty list: nothing is a word
    explicit WordIndex(const QStringList& entries);
    // The index of a whole word list text, split into entries as the loader splits it,
    // without holding every entry as a string of its own; the text is let go as soon as
    // its entries are read, before the tree is laid out.
    static WordIndex fromWordListText(QString text);

    // True when some entry has the same folded form as candidate.
    bool contains(QStringView candidate) const;

    qsizetype entryCount() const; // entries indexed, repeats included
    std::size_t nodeCount() const;
    std::size_t memoryBytes() const;                 // heap bytes held by the index
    int longestEntry() const;                        // length of the longest entry, 0 for none
    bool holdsSpace() const { return m_holdsSpace; } // some entry holds a space
    // Tells indexes apart: copies share it, and it is never 0.
    std::uint64_t identity() const { return m_identity; }

    // Traversal, in folded UTF-16 code units. A node stands for the prefix spelt on the
    // way from the root; its children are sorted by their code unit.
    NodeId root() const { return 0; }
    NodeId child(NodeId node, char16_t foldedUnit) const;
    // The children whose unit lies in [low, high], as the range [first, last).
    void childRange(NodeId node, char16_t low, char16_t high, NodeId& first, NodeId& last) const;
    char16_t unitOf(NodeId node) const { return m_nodes[node].unit; }
    // All children of node, as the range [firstChild, childrenEnd).
    NodeId firstChild(NodeId node) const { return m_nodes[node].firstChild; }
    NodeId childrenEnd(NodeId node) const {
        return m_nodes[node].firstChild + m_nodes[node].childCount();
    }
    // True when the letter's folded unit ("a".."z") stands somewhere below node.
    bool letterBelow(NodeId node, char16_t foldedLetter) const {
        return (m_nodes[node].lettersBelow >> (foldedLetter - u'a') & 1u) != 0;
    }
    bool isWord(NodeId node) const { return (m_nodes[node].lengthMask & 1u) != 0; }
    // True when some entry continues exactly `remaining` units below node (for remaining
    // of LongLength or more: at least LongLength units).
    bool reaches(NodeId node, int remaining) const {
        const int bit = remaining < LongLength ? remaining : LongLength;
        return (m_nodes[node].lengthMask >> bit & 1u) != 0;
    }

private:
    struct Node {
        static constexpr std::uint32_t LetterBits = 0x3FFFFFFu; // "a".."z"
        std::uint32_t firstChild = 0;
        std::uint32_t lengthMask = 0; // bit d: an entry ends d units below; bit 0: a word
        // Bits 0..25: letters that stand on some way below; bits 26..31: the child count's
        // bits from 16 on.
        std::uint32_t lettersBelow = 0;
        char16_t unit = 0;
        std::uint16_t childCountLow = 0;

        std::uint32_t childCount() const { return childCountLow | (lettersBelow >> 26) << 16; }
        void setChildCount(std::uint32_t count) {
            childCountLow = static_cast<std::uint16_t>(count & 0xFFFFu);
            lettersBelow = (lettersBelow & LetterBits) | (count >> 16) << 26;
        }
    };
    static_assert(sizeof(Node) <= 16);

    class Builder;

    static std::uint64_t nextIdentity();

    std::vector<Node> m_nodes;
    std::uint64_t m_identity = nextIdentity();
    qsizetype m_entryCount = 0;
    int m_longestEntry = 0;
    bool m_holdsSpace = false;
};

// The words already listed by the current search, under the same folded form. The search
// marks the words it lists by their node in the index it walks, which costs no hashing;
// words given as text, or marked under another index, are kept as folded text.
class FoundWordSet {
public:
    void clear();
    bool contains(QStringView word) const;
    void insert(QStringView word);
    // Inserts word unless an equal folded form is there; true when it was new.
    bool insertIfNew(QStringView word);
    qsizetype size() const;

    // Readies the set for marking words of index: words held as text that index has become
    // marks of their nodes. Needed before marking or asking by node.
    void bindTo(const WordIndex& index);
    bool containsNode(WordIndex::NodeId word) const {
        return (m_nodeBits[word / 64] >> (word % 64) & 1u) != 0;
    }
    // Marks the word ending at node word, spelt as text; true when it was new.
    bool insertNodeIfNew(WordIndex::NodeId word, const QString& text);
    const std::vector<WordIndex::NodeId>& markedNodes() const { return m_nodes; }

private:
    // Turns the marks back into folded text, for the questions asked by text. Only the
    // form the words are held in changes, so it may run on a const set.
    void keepAsText() const;

    mutable QSet<QString> m_folded;                 // never a word of the bound index
    mutable std::uint64_t m_boundIndex = 0;         // the bound index's identity, or 0
    mutable std::vector<std::uint64_t> m_nodeBits;  // one bit for each node
    mutable std::vector<WordIndex::NodeId> m_nodes; // the marked nodes, in marking order
    mutable std::vector<QString> m_nodeWords;       // each one's text
};

} // namespace lexitile
