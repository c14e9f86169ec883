#pragma once
// What screen readers read of the rack box and the other one-line fields. Qt's own
// interface for a line edit reports an empty run of text attributes at every offset, and a
// screen reader that reads a line run by run then drops the last character ("RETAIN" for
// RETAINS); this one reports the whole text as one run.

class QLineEdit;

namespace lexitile {

// Installs the rack box's accessible interface for every TRackEdit; once is enough.
void InstallRackAccessible();
// Gives one more line edit the same interface; before its interface is first asked for.
void ReadAsOneRun(QLineEdit* edit);

} // namespace lexitile
