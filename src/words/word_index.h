#pragma once
// The word list indexed for the search: a compact prefix tree over the case-folded forms
// of the entries, so that the search meets only candidates that are words.

#include "words/progress.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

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
public:
    using NodeId = std::uint32_t;
    static constexpr NodeId NoNode = 0xFFFFFFFFu;
    // Remaining lengths from this one on share one bit of a node's length mask; few
    // words are longer, and the short mask leaves room in a node for its child letters.
    static constexpr int LongLength = 26;

    WordIndex(); // an empty list: nothing is a word
    explicit WordIndex(const QStringList& entries);
    // The index of a whole word list text, split into entries as the loader splits it,
    // without holding every entry as a string of its own; the text is let go as soon as
    // its entries are read, before the tree is laid out. progress hears how far it is.
    static WordIndex fromWordListText(QString text, const ProgressStretch& progress = {});

    // What an index keeps beside its nodes, for storing it.
    struct Summary {
        std::uint64_t nodeCount = 0;
        std::int64_t entryCount = 0;
        std::uint32_t longestEntry = 0;
        bool holdsSpace = false;
    };
    static constexpr std::size_t StoredNodeBytes = 16; // one node, as stored
    Summary summary() const;
    // The nodes as they lie in memory, nodeCount() times StoredNodeBytes, to be stored as
    // they are and read back on this kind of machine by fromStoredNodes.
    std::span<const std::byte> nodeBytes() const;
    // The index over stored nodes, which keeper keeps in place and unchanged for as long as
    // the index or a copy lives (a mapped file, say). Nothing unless the nodes form a tree
    // that every walk stays inside, with summary's node count, so that no bytes whatever
    // can make a lookup read out of bounds or loop. That they are the very nodes built is
    // for the caller to show (the cache file's hashes). The index gets an identity of its
    // own.
    static std::optional<WordIndex> fromStoredNodes(std::span<const std::byte> bytes,
                                                    const Summary& summary,
                                                    std::shared_ptr<const void> keeper);

    // True when some entry has the same folded form as candidate.
    bool contains(QStringView candidate) const;

    qsizetype entryCount() const; // entries indexed, repeats included
    std::size_t nodeCount() const;
    std::size_t memoryBytes() const; // bytes held by the index: on the heap, or mapped
    int longestEntry() const;        // length of the longest entry, 0 for none
    bool holdsSpace() const { return m_holdsSpace; } // some entry holds a space
    // Tells indexes apart: copies share it, and it is never 0.
    std::uint64_t identity() const { return m_identity; }

    // Traversal, in folded UTF-16 code units. A node stands for the prefix spelt on the
    // way from the root; its children are sorted by their code unit.
    NodeId root() const { return 0; }
    // Inline: the walk looks children up by the million. The children of a node whose
    // children are all letters stand in the order of their letters, so a letter's child is
    // the one after those of the lower letters of the mask.
    NodeId child(NodeId node, char16_t foldedUnit) const {
        const Node& parent = m_nodes[node];
        if (!parent.childrenAllLetters())
            return countedChild(parent, foldedUnit);
        const std::uint32_t letters = parent.childLetters();
        if (!IsFoldedLetter(foldedUnit) || (letters & FoldedLetterBit(foldedUnit)) == 0)
            return NoNode;
        return parent.firstChild +
               static_cast<NodeId>(CountBits(letters & (FoldedLetterBit(foldedUnit) - 1)));
    }
    // The children whose unit lies in [low, high], as the range [first, last).
    void childRange(NodeId node, char16_t low, char16_t high, NodeId& first, NodeId& last) const;
    char16_t unitOf(NodeId node) const { return m_nodes[node].unit; }
    // All children of node, as the range [firstChild, childrenEnd).
    NodeId firstChild(NodeId node) const { return m_nodes[node].firstChild; }
    NodeId childrenEnd(NodeId node) const {
        return m_nodes[node].firstChild + m_nodes[node].childCount();
    }
    // True when every child of node is a letter "a".."z"; childLetters() then tells which.
    bool childrenAllLetters(NodeId node) const { return m_nodes[node].childrenAllLetters(); }
    std::uint32_t childLetters(NodeId node) const { return m_nodes[node].childLetters(); }
    // True when the letter's folded unit ("a".."z") stands somewhere below node.
    bool letterBelow(NodeId node, char16_t foldedLetter) const {
        return (m_nodes[node].lettersBelow() & FoldedLetterBit(foldedLetter)) != 0;
    }
    bool isWord(NodeId node) const { return (m_nodes[node].lengthMask() & 1u) != 0; }
    // True when some entry continues exactly `remaining` units below node (for remaining
    // of LongLength or more: at least LongLength units).
    bool reaches(NodeId node, int remaining) const {
        const int bit = remaining < LongLength ? remaining : LongLength;
        return (m_nodes[node].lengthMask() >> bit & 1u) != 0;
    }
    // True when reaches(node, remaining) for some remaining from fewest to most (0 or
    // more): one test of the length mask.
    bool reachesAny(NodeId node, int fewest, int most) const {
        if (fewest > most)
            return false;
        const int low = fewest < LongLength ? fewest : LongLength;
        const int high = most < LongLength ? most : LongLength;
        const std::uint32_t lengths = ((2u << high) - 1u) & ~((1u << low) - 1u);
        return (m_nodes[node].lengthMask() & lengths) != 0;
    }

private:
    // 16 bytes. The children of a node whose children are all letters are told by a mask
    // of their letters, so that a letter is looked up without reading any child: its
    // child stands at the count of lower letters in the mask. Other nodes keep their child
    // count there instead, and are searched by unit.
    struct Node {
        static constexpr std::uint32_t LetterBits = AllFoldedLetters;
        static constexpr std::uint32_t CountedBit = 1u << 26; // children: a count, not a mask
        static constexpr int LettersBelowShift = LongLength + 1;
        static constexpr int ChildrenHighShift = LettersBelowShift + 26;
        static constexpr std::uint64_t LengthBits = (std::uint64_t{1} << LettersBelowShift) - 1;

        std::uint32_t firstChild = 0;
        char16_t unit = 0;
        std::uint16_t childrenLow = 0; // bits 0..15 of the children field
        // Bits 0..LongLength: the length mask (bit d: an entry ends d units below; bit 0:
        // a word). Next 26 bits: the letters that stand on some way below. The top 11
        // bits: bits 16..26 of the children field (the letter mask, or CountedBit and the
        // child count).
        std::uint64_t masks = 0;

        std::uint32_t lengthMask() const { return static_cast<std::uint32_t>(masks & LengthBits); }
        std::uint32_t lettersBelow() const {
            return static_cast<std::uint32_t>(masks >> LettersBelowShift) & LetterBits;
        }
        std::uint32_t childrenField() const {
            return childrenLow | static_cast<std::uint32_t>(masks >> ChildrenHighShift) << 16;
        }
        bool childrenAllLetters() const { return (childrenField() & CountedBit) == 0; }
        std::uint32_t childLetters() const { return childrenField() & LetterBits; }
        std::uint32_t childCount() const {
            const std::uint32_t field = childrenField();
            return (field & CountedBit) != 0 ? field & LetterBits
                                             : static_cast<std::uint32_t>(CountBits(field));
        }

        void setLengthMask(std::uint32_t mask) { masks = (masks & ~LengthBits) | mask; }
        void addLettersBelow(std::uint32_t letters) {
            masks |= std::uint64_t{letters & LetterBits} << LettersBelowShift;
        }
        void setChildrenField(std::uint32_t field) {
            childrenLow = static_cast<std::uint16_t>(field & 0xFFFFu);
            masks = (masks & ((std::uint64_t{1} << ChildrenHighShift) - 1)) |
                    std::uint64_t{field >> 16} << ChildrenHighShift;
        }
    };
    static_assert(sizeof(Node) == StoredNodeBytes && std::is_trivially_copyable_v<Node>);
    static_assert(Node::ChildrenHighShift + 11 == 64);

    class Builder;
    class StoredCheck;

    // The child of a node whose child count is kept, by its unit.
    NodeId countedChild(const Node& parent, char16_t foldedUnit) const;
    static std::uint64_t nextIdentity();
    void holdNodes(std::vector<Node> nodes);

    // The nodes never change once laid out, so copies share them. m_keeper owns them: a
    // vector of them, or whatever holds stored ones in place.
    std::shared_ptr<const void> m_keeper;
    const Node* m_nodes = nullptr;
    std::size_t m_nodeCount = 0;
    std::size_t m_bytesHeld = 0;
    std::uint64_t m_identity = nextIdentity();
    qsizetype m_entryCount = 0;
    int m_longestEntry = 0;
    bool m_holdsSpace = false;
};

} // namespace lexitile
