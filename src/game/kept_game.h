#pragma once
// A game as it is kept on disk, as text: a small JSON document that names itself, tells
// when it was kept, holds the game (GameRecord) and a SHA-256 of it, so that a file cut
// short, changed by hand or left by anything else is told from a game of ours. Nothing read
// is trusted: a game whose hash holds is still checked against the rules every game keeps
// (Game::recordProblems) before it may be taken up.

#include "game/game.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace lexitile {

inline constexpr int KeptGameVersion = 1;
// No kept game is anywhere near this large; a larger file is none of ours.
inline constexpr qint64 KeptGameMaxBytes = 4 << 20;

QByteArray KeptGameText(const GameRecord& record, const QDateTime& kept);

struct KeptGameRead {
    std::optional<GameRecord> record; // set when the text is a game that may be taken up
    QDateTime kept;                   // when it was kept
    QString problem;                  // why it may not, otherwise
};
KeptGameRead ReadKeptGameText(const QByteArray& text);

} // namespace lexitile
