/*
 * Holds the rack's rules as functions of their arguments alone, with no state between calls. An
 * edit is compared with the last accepted text, stripped to its tiles and split at the seventh,
 * and the caller chooses between the kept and the restored rack. Other functions turn a rack into
 * grid cells or saved slots and take a played word off it. A space is a tile throughout, so rack
 * text must not be trimmed.
 */
#include "game/rack.h"

#include "game/letters.h"

#include <QStringList>

#include <algorithm>

namespace lexitile {

// Strips the common start, then the common end; what is left of after was inserted. "ABC" to
// "ABXC" gives position 2 and "X". Among equal letters the place is the last possible one: "AAB"
// to "AAAB" gives position 2, wherever the A was typed.
TypedText InsertedText(const QString& before, const QString& after) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The bound keeps the end from overlapping the start: for "AA" to "AAA" both would otherwise
    // count 2, leaving a length of -1.
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {static_cast<int>(prefix), after.mid(prefix, after.size() - prefix - suffix)};
}

bool HoldsTile(QStringView rack) {
    return std::any_of(rack.begin(), rack.end(), IsTileChar);
}

// Goes character by character because QString::toUpper may lengthen a text: "ß" would become "SS",
// two tiles.
QString RackCapitals(const QString& text) {
    QString upper = text;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

namespace {

// The caret's place once the non-tiles are gone: caret 3 in "..AB" becomes 1.
int tilesBefore(const QString& text, int caret) {
    const QStringView head = QStringView(text).left(std::clamp<qsizetype>(caret, 0, text.size()));
    return static_cast<int>(std::count_if(head.begin(), head.end(), IsTileChar));
}

} // namespace

JudgedRackEdit JudgeRackEdit(const QString& accepted, const RackText& edited) {
    const QString text = RackCapitals(edited.text);
    const TypedText brought = InsertedText(accepted, text);
    // Characters of accepted that the edit removed. "ABC" to "A5C" brings "5" and deletes 3 - 3 +
    // 1 = 1, so it counts as a deletion and leaves "AC".
    const qsizetype deleted = accepted.size() - text.size() + brought.text.size();
    const RackText restored{accepted, brought.position};
    const bool broughtTiles = HoldsTile(brought.text);
    if (!broughtTiles && deleted == 0)
        return {restored, {}, restored}; // a digit, a dot, an accented letter: nothing changes
    const QString tiles = CleanRack(text);
    const int caret = tilesBefore(text, edited.caret);
    // An edit that brought no tile never raises the question, whatever length is left.
    if (tiles.size() <= RackSize || !broughtTiles)
        return {{tiles, caret}, {}, restored};
    // With "ABCDEFG" accepted, an X typed in front keeps "XABCDEF" and overflows "G".
    return {{tiles.left(RackSize), std::min(caret, RackSize)}, tiles.mid(RackSize), restored};
}

QString OverflowQuestion(const QString& overflow) {
    if (overflow.size() <= 1)
        return QStringLiteral("Adding this will delete the final tile ") + overflow +
               QStringLiteral(". Proceed?");
    // Several: each named, a blank in words, since a space between commas reads as nothing.
    QStringList names;
    for (const QChar tile : overflow)
        names.append(tile == QLatin1Char(' ') ? QStringLiteral("a blank") : QString(tile));
    // At least two names are here, as shorter overflows returned above.
    const QString last = names.takeLast();
    return QStringLiteral("Adding this will delete the final tiles ") +
           names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last +
           QStringLiteral(". Proceed?");
}

QString CleanRack(const QString& rack) {
    QString tiles;
    tiles.reserve(rack.size());
    for (const QChar c : rack) {
        if (IsTileChar(c))
            tiles.append(c);
    }
    return tiles;
}

std::array<QString, RackSize> RackCells(const QString& rack) {
    std::array<QString, RackSize> cells;
    for (int i = 0; i < RackSize; ++i)
        cells[static_cast<std::size_t>(i)] =
            i < rack.size() ? QString(rack.at(i)) : QStringLiteral("0");
    return cells;
}

// Characters past the seventh are dropped. Dots are stored like tiles, so only a text shorter than
// seven leaves NULs.
SavedRack SaveRack(const QString& rack) {
    SavedRack saved;
    for (int i = 0; i < RackSize; ++i)
        saved[static_cast<std::size_t>(i)] = i < rack.size() ? rack.at(i) : QChar(u'\0');
    return saved;
}

QString RestoredRackText(const SavedRack& saved) {
    QString text;
    for (const QChar slot : saved) {
        if (slot == QChar(u'\0'))
            break;
        text.append(slot);
    }
    return text;
}

QString SavedRackSlots(const SavedRack& saved) {
    return QString(saved.data(), static_cast<qsizetype>(saved.size()));
}

// A rack saved from an empty text begins with NUL, not a dot, and so starts the clock.
bool SavedRackStartsClock(const SavedRack& saved) {
    return saved[0] != QLatin1Char('.');
}

// Rack "CA D" and letters "CAT": T is missed, A and C leave, then the blank covers T and "D"
// remains.
TilesTaken TakeTilesOffRack(const QString& rack, QStringView letters) {
    TilesTaken taken{rack, true};
    int misses = 0;
    for (qsizetype i = letters.size(); i-- > 0;) {
        const qsizetype at = taken.rack.indexOf(letters[i]);
        if (at < 0)
            ++misses;
        else
            taken.rack.remove(at, 1);
    }
    for (; misses > 0; --misses) {
        const qsizetype blank = taken.rack.indexOf(u' ');
        if (blank < 0) {
            // The tiles already taken stay off the returned rack.
            taken.covered = false;
            break;
        }
        taken.rack.remove(blank, 1);
    }
    return taken;
}

int RackTileValue(QChar tile) {
    return tile == QLatin1Char(' ') ? 0 : LetterValue(tile);
}

int RackValueRightInset(int value) {
    return value < 10 ? 10 : 16;
}

} // namespace lexitile
