#pragma once
// The lines a search writes: a header line for each key, a line for each word found.

#include <QString>
#include <QStringView>

namespace lexitile {

QString HeaderLine(const QString& key); // "== " + key + " =="
int WordScore(QStringView word);        // sum of letter values; other characters 0
QString WordLine(QStringView word);     // "%s (%d)" with the word and its score
// The word line of word into line, which keeps its memory from one line to the next.
void WordLineInto(QStringView word, QString& line);

// Where a search puts its lines as it makes them: each valid key's header line, then the
// words that key lists, in the order of the result list, each to be shown as its word line.
class ResultLines {
public:
    virtual void headerLine(const QString& line) = 0;
    virtual void wordLine(QStringView word) = 0;

protected:
    ~ResultLines() = default;
};

} // namespace lexitile
