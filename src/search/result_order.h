#pragma once
// The orders a list of results can be shown in. A list is the search's lines: each key's
// header line, then its word lines. Every order keeps the header lines where they are and
// orders only the word lines under each, so a word stays under the key that found it.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace lexitile {

enum class ResultOrder {
    Found, // as the search found them
    Score, // highest score first; equal scores as found
    Alpha, // A to Z by the words' folded text
};

// "found", "score", "alpha": the names the command line and the settings use.
QString ResultOrderName(ResultOrder order);
std::optional<ResultOrder> ResultOrderFromName(QStringView name);

bool IsHeaderLine(QStringView line);       // "== KEY ==" as HeaderLine makes it
QStringView KeyOfHeader(QStringView line); // the KEY of a header line
QStringView WordOfLine(QStringView line);  // the word of a "WORD (SCORE)" line

// The lines in the given order; lines above the first header line stay as they are.
QStringList OrderedResultLines(const QStringList& lines, ResultOrder order);

} // namespace lexitile
