#pragma once
// Text from outside the program (a key, a file name) as a terminal may be given it.

#include <QString>

namespace lexitile {

// text with every control character and every invisible format character (such as a
// right-to-left override) written as an escape, "\x1B" or "\u{202E}", so that it can
// neither move the cursor nor recolour, retitle or reorder what is shown.
QString ShownOnTerminal(const QString& text);

} // namespace lexitile
