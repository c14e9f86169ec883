/*
 * Folds text one code point at a time into a buffer the caller supplies; the QString form
 * allocates it at the input's length, then trims it.
 */
#include "words/fold.h"

namespace lexitile {

qsizetype FoldInto(QStringView text, char16_t* out) {
    qsizetype written = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            // ASCII needs no Unicode lookup: "Q" (0x51) plus 0x20 gives "q" (0x71).
            out[written++] = unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            // Both halves are read before either is written, which folding in place relies on.
            const char32_t folded =
                QChar::toCaseFolded(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            if (QChar::requiresSurrogates(folded)) {
                out[written++] = QChar::highSurrogate(folded);
                out[written++] = QChar::lowSurrogate(folded);
            } else {
                out[written++] = static_cast<char16_t>(folded);
            }
            // Steps over the low half, which would otherwise be written again as a lone surrogate.
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            out[written++] = unit;
        } else {
            out[written++] = static_cast<char16_t>(QChar::toCaseFolded(char32_t{unit}));
        }
    }
    return written;
}

QString FoldForLookup(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    // A pair folded to one unit would leave uninitialized units at the end.
    folded.resize(FoldInto(text, reinterpret_cast<char16_t*>(folded.data())));
    return folded;
}

} // namespace lexitile
