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

#include <cstddef>

namespace lexitile {

// How the selections of rack positions are walked. The shared generator Combos serves
// racks of up to GeneratorRackLimit characters; a longer (pasted) rack is walked directly,
// in the same order, visiting only positions that can still lead to a word. The result
// is the same either way; tests choose one.
enum class SelectionWalk { Automatic, Generator, Direct };
inline constexpr int GeneratorRackLimit = 15;
// From this many characters on, a rack the generator finds heavy (long racks of common
// letters and blanks under "000") is walked directly instead: the direct walk costs some
// 10 ms to set up on a large list, and then walks fewer dead positions. The generator goes
// first and gives up after GeneratorBudget choices of a position (some 150 ns each on the
// default list), about as long as that set-up takes; bench_search's Walk/ figures show
// the switch-over.
inline constexpr int DirectRackFrom = 12;
inline constexpr std::size_t GeneratorBudget = 60'000;

// Appends to out the word lines of one valid key (not its header line), recording each
// word listed in found.
void FindWordsForKey(const WordIndex& words, FoundWordSet& found, const QString& rack,
                     const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                     QStringList& out, SelectionWalk walk = SelectionWalk::Automatic);

// The body of a search press: found is emptied, then each line of keyLines is trimmed and
// parsed; each valid key contributes its header line and its word lines; invalid,
// non-empty keys are reported through showMessage and skipped.
QStringList SearchKeys(const WordIndex& words, FoundWordSet& found, const QString& rack,
                       const QStringList& keyLines, const MessageSink& showMessage,
                       SelectionWalk walk = SelectionWalk::Automatic);

} // namespace lexitile
