#pragma once
// What screen readers read of the rack box. Qt's own interface for a line edit reports an
// empty run of text attributes at every offset, and a screen reader that reads a line run
// by run then drops the last character ("RETAIN" for RETAINS); this one reports the whole
// text as one run.

namespace lexitile {

// Installs the rack box's accessible interface for every TRackEdit; once is enough.
void InstallRackAccessible();

} // namespace lexitile
