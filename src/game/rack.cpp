#include "rack.h"

#include "letters.h"

#include <Qt>

namespace lexitile {

bool IsTileKey(int key) {
    return key == Qt::Key_Space || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

QString DeleteRackChar(const QString& text, int position) {
    if (position < 1 || position > text.size())
        return text;
    QString shortened = text;
    shortened.remove(position - 1, 1);
    return shortened;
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
