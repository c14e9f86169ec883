#include "game/rack.h"

#include "game/letters.h"

#include <algorithm>

namespace lexitile {

TypedText InsertedText(const QString& before, const QString& after) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {static_cast<int>(prefix), after.mid(prefix, after.size() - prefix - suffix)};
}

bool IsTileKey(const TypedText& typed) {
    return std::any_of(typed.text.begin(), typed.text.end(), IsTileChar);
}

bool HoldsTile(QStringView rack) {
    return std::any_of(rack.begin(), rack.end(), IsTileChar);
}

RackText DeleteRackChar(const RackText& rack, int position) {
    if (position < 1 || position > rack.text.size())
        return rack;
    RackText shortened = rack;
    shortened.text.remove(position - 1, 1);
    if (shortened.caret > position - 1)
        --shortened.caret;
    return shortened;
}

RackText DropTypedNonTiles(const RackText& rack, const TypedText& typed) {
    // Only when the typed characters still stand where the edit put them.
    if (typed.text.isEmpty() || rack.text.mid(typed.position, typed.text.size()) != typed.text)
        return rack;
    RackText kept = rack;
    for (int i = static_cast<int>(typed.text.size()); i-- > 0;) {
        if (!IsTileChar(typed.text[i]))
            kept = DeleteRackChar(kept, typed.position + i + 1);
    }
    return kept;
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

QString EighthTileQuestion(const QString& rack) {
    const QString eighth = rack.size() > RackSize ? QString(rack.at(RackSize)) : QString();
    return QStringLiteral("Adding this will delete the final tile ") + eighth +
           QStringLiteral(". Proceed?");
}

std::array<QString, RackSize> RackCells(const QString& rack) {
    std::array<QString, RackSize> cells;
    for (int i = 0; i < RackSize; ++i)
        cells[static_cast<std::size_t>(i)] =
            i < rack.size() ? QString(rack.at(i)) : QStringLiteral("0");
    return cells;
}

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

bool SavedRackStartsClock(const SavedRack& saved) {
    return saved[0] != QLatin1Char('.');
}

int RackTileValue(QChar tile) {
    return tile == QLatin1Char(' ') ? 0 : LetterValue(tile);
}

int RackValueRightInset(int value) {
    return value < 10 ? 10 : 16;
}

} // namespace lexitile
