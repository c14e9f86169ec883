#pragma once
// Hostile inputs for the word list loader and the search: each case makes its input in a
// scratch folder, runs it, and says how it ended and what, if anything, went wrong.

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lexitile::hostile {

struct Outcome {
    QString summary;      // how the case ended, in a few words
    QStringList problems; // every way the outcome differs from what it must be; empty: good
    QString skipped;      // set when the case cannot be run here, with the reason
};

enum class Group { WordList, Search };

struct Case {
    QString name;
    QString description;
    Group group;
    std::function<void(const QDir& scratch)> prepare; // writes the input files
    std::function<Outcome(const QDir& scratch)> run;  // loads or searches them
};

const std::vector<Case>& cases();
const Case* findCase(const QString& name);

// The default word list, shared by the search cases.
QString defaultWordListPath();

} // namespace lexitile::hostile
