#pragma once
// Case folding: the form under which candidates and entries are compared, locale-independent
// Unicode case folding, so that the I tile matches "i" whatever the user's locale.

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace lexitile {

QString FoldForLookup(QStringView text);

// Writes the folded form of text to out, which has room for text.size() units (folding
// never lengthens a text), and returns the units written; out may be text itself. Code
// point by code point, so that a surrogate without its partner stays as it is wherever it
// stands (QString::toCaseFolded() turns some into U+FFFD, depending on what precedes
// them); on well-formed text the result is that of QString::toCaseFolded().
qsizetype FoldInto(QStringView text, char16_t* out);

// One unit as FoldForLookup folds it; a surrogate stays as it is, to be folded together
// with its partner.
inline char16_t FoldUnit(char16_t unit) {
    if (QChar::isSurrogate(unit))
        return unit;
    return static_cast<char16_t>(QChar::toCaseFolded(char32_t{unit}));
}

// The folded letters "a".."z", for which the index keeps one bit each in a mask, "a" the
// lowest.
constexpr bool IsFoldedLetter(char16_t unit) {
    return unit >= u'a' && unit <= u'z';
}
constexpr std::uint32_t FoldedLetterBit(char16_t letter) {
    return 1u << (letter - u'a');
}
constexpr std::uint32_t AllFoldedLetters = 0x3FFFFFFu;

} // namespace lexitile
