#pragma once
// The lines a search writes: a header line for each key, a line for each word found.

#include <QString>
#include <QStringView>

namespace lexitile {

QString HeaderLine(const QString& key); // "== " + key + " =="
int WordScore(QStringView word);        // sum of letter values; other characters 0
QString WordLine(QStringView word);     // "%s (%d)" with the word and its score

} // namespace lexitile
