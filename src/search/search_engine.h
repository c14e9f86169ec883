#pragma once
// The word search: every word of the list that the rack, with a key's board letter, can
// form, in a fixed order (longer selections of rack tiles first, selections of rack
// positions in lexicographic order, the board letter from first place to last, blank
// letters AA..ZZ), each listed once per search with its raw score.

#include "search/found_word_set.h"
#include "search/search_key.h"
#include "search/word_lines.h"
#include "words/word_index.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace lexitile {

// How the selections of rack positions are walked. The shared generator Combos serves
// the racks that the rack box holds, of up to GeneratorRackLimit characters; a longer
// (pasted) rack is walked directly, in the same order, visiting only positions that can
// still lead to a word, where the generator would step through every dead position of
// every prefix. From CountUnlistedFrom characters on, the direct walk also counts the
// words below each spelling not listed yet and drops the spellings with none (see
// UnfoundWords): a long rack spells each word in a great many ways, while on a shorter one
// setting the counts up (some 10 ms on a large list) costs more than they save. The
// result is the same either way; tests choose one, and Direct counts. bench_search's
// Walk/ figures show the switch-overs.
enum class SelectionWalk { Automatic, Generator, Direct };
inline constexpr int GeneratorRackLimit = 7;
inline constexpr int CountUnlistedFrom = 16;

// Appends to out the word lines of one valid key (not its header line), recording each
// word listed in found.
void FindWordsForKey(const WordIndex& words, FoundWordSet& found, const QString& rack,
                     const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                     QStringList& out, SelectionWalk walk = SelectionWalk::Automatic);
// The same, handing the words to out as they come.
void FindWordsForKey(const WordIndex& words, FoundWordSet& found, const QString& rack,
                     const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                     ResultLines& out, SelectionWalk walk = SelectionWalk::Automatic);

// The body of a search press: found is emptied, then each line of keyLines is trimmed and
// parsed; each valid key contributes its header line and its word lines; invalid,
// non-empty keys are reported through showMessage and skipped.
QStringList SearchKeys(const WordIndex& words, FoundWordSet& found, const QString& rack,
                       const QStringList& keyLines, const MessageSink& showMessage,
                       SelectionWalk walk = SelectionWalk::Automatic);
// The same, handing the lines to out as they come, without a string for each (a batch of
// racks lists millions of words).
void SearchKeys(const WordIndex& words, FoundWordSet& found, const QString& rack,
                const QStringList& keyLines, const MessageSink& showMessage, ResultLines& out,
                SelectionWalk walk = SelectionWalk::Automatic);

} // namespace lexitile
