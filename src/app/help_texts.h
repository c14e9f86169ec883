#pragma once
// The four help texts of the window, line for line; each line ends in a line break.

#include <QStringList>

namespace lexitile {

QStringList GeneralHelpLines();   // Memo1
QStringList PlayerHelpLines();    // Memo5
QStringList SearchKeyHelpLines(); // Memo4
QStringList ResultsHelpLines();   // Memo6

// The lines joined as the memo holds them: every line followed by a line break.
QString MemoText(const QStringList& lines);

} // namespace lexitile
