#pragma once
// The four help texts of the window, line for line; each line ends in a line break.

#include <QStringList>

namespace lexitile {

QStringList GeneralHelpLines();   // the general help, beside the player controls
QStringList PlayerHelpLines();    // above the rack
QStringList SearchKeyHelpLines(); // above the key box
QStringList ResultsHelpLines();   // below the result list

// The lines joined as the memo holds them: every line followed by a line break.
QString MemoText(const QStringList& lines);

} // namespace lexitile
