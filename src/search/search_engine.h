#pragma once
// The word search: every word of the list that the rack, with a key's board letter, can
// form, in a fixed order (longer selections of rack tiles first, selections of rack
// positions in lexicographic order, the board letter from first place to last, blank
// letters AA..ZZ), each listed once per search with its raw score.

#include "search/found_word_set.h"
#include "search/search_key.h"
#include "search/search_results.h"
#include "words/word_index.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace lexitile {

// How the selections of rack positions are walked. A generator of ordered selections
// serves the racks that the rack box holds, of up to GeneratorRackLimit characters; a
// longer (pasted) rack is walked directly, in the same order, visiting only positions that
// can still lead to a word, where the generator would step through every dead position of
// every prefix. From CountUnlistedFrom characters on, the direct walk also counts the
// words below each spelling not listed yet and drops the spellings with none (see
// UnfoundWords): a long rack spells each word in a great many ways, while on a shorter one
// setting the counts up (some 10 ms on a large list) costs more than they save. The
// result is the same either way; tests choose one, and Direct counts. bench_search's
// Walk/ figures show the switch-overs.
enum class SelectionWalk { Automatic, Generator, Direct };
inline constexpr int GeneratorRackLimit = 7;
inline constexpr int CountUnlistedFrom = 16;

// A search of one index, with everything it works with of its own: the generator of
// selections, the walk's working memory, the rack as last read, the words found and the
// results. Searches on one object come one after another, and what one search keeps
// serves the next (a batch of racks searches by the thousand); objects of their own
// search side by side on as many threads, over one index, which only is read.
class WordSearch {
public:
    // words must outlive the search object; an index moved into it later (the window's,
    // once its list is read) is searched from the next search on.
    explicit WordSearch(const WordIndex& words, SelectionWalk walk = SelectionWalk::Automatic);
    ~WordSearch();
    WordSearch(const WordSearch&) = delete;
    WordSearch& operator=(const WordSearch&) = delete;

    // The body of a search press: the words found are forgotten, then each line of keyLines
    // is trimmed and parsed, each valid key listing the words not listed yet under an
    // earlier one; invalid, non-empty keys are reported through showMessage and skipped.
    // After each line is parsed, a goOn that says false ends the search there. The results
    // stay until the next search.
    const SearchResults& search(const QString& rack, const QStringList& keyLines,
                                const MessageSink& showMessage,
                                const std::function<bool()>& goOn = {});
    // The same with keys judged already, each taken as it stands.
    const SearchResults& search(const QString& rack, const QList<KeyLine>& keys);

    const SearchResults& results() const { return m_results; }

private:
    struct Workspace;
    void start();
    void findWordsForKey(const QString& rack, const KeyLine& key);

    const WordIndex& m_words;
    const SelectionWalk m_walk;
    FoundWordSet m_found;
    SearchResults m_results;
    std::unique_ptr<Workspace> m_work;
};

// One search press with a search object of its own, as the result list's lines.
QStringList SearchKeys(const WordIndex& words, const QString& rack, const QStringList& keyLines,
                       const MessageSink& showMessage,
                       SelectionWalk walk = SelectionWalk::Automatic);

} // namespace lexitile
