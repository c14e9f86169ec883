#pragma once
// The word list indexed for the search: a compact prefix tree over the case-folded forms
// of the entries, so that the search meets only candidates that are words.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>

namespace lexitile {

// The form under which candidates and entries are compared: locale-independent Unicode
// case folding, so that the I tile matches "i" whatever the user's locale.
QString FoldForLookup(QStringView text);

class WordIndex {
public:
    WordIndex(); // an empty list: nothing is a word
    explicit WordIndex(const QStringList& entries);

    // True when some entry has the same folded form as candidate.
    bool contains(QStringView candidate) const;

    qsizetype entryCount() const; // entries indexed, repeats included
    std::size_t nodeCount() const;
    std::size_t memoryBytes() const; // heap bytes held by the index

    // (Traversal interface used by the search engine; see word_index.cpp.)
};

// The words already listed by the current search: a hash set under the same folded form.
class FoundWordSet {
public:
    void clear();
    bool contains(QStringView word) const;
    void insert(QStringView word);
    qsizetype size() const;
};

} // namespace lexitile
