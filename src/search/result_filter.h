#pragma once
// Filters over a list of results, which keep only some of its words on view: a pattern the
// word must match whole, bounds on its number of letters, and letters it must hold. Those
// who show a list keep every key's header line, so each word kept stays under the key that
// found it, in the list's own order. Words are compared as the search compares them, in any
// case (FoldForLookup).

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace lexitile {

struct ResultFilter {
    // "?" stands for one letter, "*" for any run of letters (none too), and any other
    // character, which must be a letter, for itself. Empty: every word matches.
    QString pattern;
    int minLength = 0; // the fewest letters a word may have; 0: no bound
    int maxLength = 0; // the most; 0: no bound
    // Letters the word must hold, each as many times as it stands here ("EE": two E).
    QString contains;

    bool keepsEverything() const {
        return pattern.isEmpty() && minLength <= 0 && maxLength <= 0 && contains.isEmpty();
    }
    friend bool operator==(const ResultFilter&, const ResultFilter&) = default;
};

// The first character of a pattern that is none of a letter, "?" and "*", if any.
std::optional<QString> BadPatternCharacter(QStringView pattern);
// The first character of a set of letters that is no letter, if any.
std::optional<QString> BadLetter(QStringView letters);

// The number of letters of a word: each character once, whatever its UTF-16 length.
int LetterCount(QStringView word);

// Whether the filter keeps a word of the list.
bool FilterKeeps(const ResultFilter& filter, QStringView word);

} // namespace lexitile
