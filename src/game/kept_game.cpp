/*
 * Turns a game record into an indented JSON text and back. Reading checks in order the size, the
 * JSON and format name, the version, the hash, the form of each value and last the rules of the
 * game; the first check that fails sets the problem and leaves the record empty. Writer and reader
 * share the member names, the hash function and the way tiles are spelled as characters, so a
 * change to the layout on one side needs the same change on the other.
 */
#include "game/kept_game.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace lexitile {
namespace {

const QString FormatName = QStringLiteral("lexitile-game");

// A tally of tiles as the tiles themselves, a blank as a space: "  AEE".
QString tilesText(const TileTally& tally) {
    QString text;
    // Kind 5 becomes 'A' + 5 - 1, an E; a count of zero adds an empty text.
    for (std::size_t kind = 0; kind < tally.size(); ++kind)
        text += QString(tally[kind], kind == 0 ? QChar(u' ') : QChar(char16_t(u'A' + kind - 1)));
    return text;
}

// Reverses tilesText, though the order of the tiles does not matter. An empty string is a valid
// tally of no tiles; a missing member is no string and gives nullopt.
std::optional<TileTally> tallyOf(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() > TileSetSize)
        return std::nullopt;
    // TallyTiles skips what is no tile, so without this loop "AB?" would pass as two tiles.
    for (const QChar c : text)
        if (!IsTileChar(c))
            return std::nullopt;
    return TallyTiles(text);
}

QJsonObject gameObject(const GameRecord& record) {
    QJsonArray racks, fromPool;
    for (int player = 0; player < MaxPlayers; ++player) {
        racks.append(record.racks[static_cast<std::size_t>(player)]);
        fromPool.append(tilesText(record.fromPool[static_cast<std::size_t>(player)]));
    }
    // The cells are joined without separators and cut apart again one character each, so the pool
    // reads back only if every cell holds exactly one character.
    QString pool;
    for (const QString& cell : record.pool)
        pool += cell;
    return QJsonObject{{QStringLiteral("players"), record.playerCount},
                       {QStringLiteral("player"), record.player},
                       {QStringLiteral("racks"), racks},
                       {QStringLiteral("pool"), pool},
                       {QStringLiteral("fromPool"), fromPool},
                       {QStringLiteral("played"), tilesText(record.played)},
                       {QStringLiteral("keys"), record.keys}};
}

// Hashes the compact form, so the indentation of the stored document does not matter. QJsonObject
// keeps its keys sorted, so neither does the order in which members were inserted.
QString hashOf(const QJsonObject& game) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QJsonDocument(game).toJson(QJsonDocument::Compact),
                                 QCryptographicHash::Sha256)
            .toHex());
}

// A whole number from -1000 to 1000: 2 is taken, 2.5 and 1001 are not. Whether the number suits a
// game is left to Game::recordProblems.
std::optional<int> smallInt(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != static_cast<int>(number) || number < -1000 || number > 1000)
        return std::nullopt;
    return static_cast<int>(number);
}

// The game of the document's "game" object, as far as its form goes.
std::optional<GameRecord> recordOf(const QJsonObject& game) {
    GameRecord record;
    const std::optional<int> players = smallInt(game.value(QStringLiteral("players")));
    const std::optional<int> player = smallInt(game.value(QStringLiteral("player")));
    const QJsonArray racks = game.value(QStringLiteral("racks")).toArray();
    const QJsonArray fromPool = game.value(QStringLiteral("fromPool")).toArray();
    const QJsonValue pool = game.value(QStringLiteral("pool"));
    const QJsonValue keys = game.value(QStringLiteral("keys"));
    // toArray() gives an empty array for a missing or mistyped member, so the size tests catch
    // those too. They must come before the loops below, which index by MaxPlayers and PoolSize.
    if (!players || !player || racks.size() != MaxPlayers || fromPool.size() != MaxPlayers ||
        !pool.isString() || pool.toString().size() != PoolSize || !keys.isString())
        return std::nullopt;
    record.playerCount = *players;
    record.player = *player;
    for (int p = 0; p < MaxPlayers; ++p) {
        const QJsonValue rack = racks.at(p);
        const std::optional<TileTally> tiles = tallyOf(fromPool.at(p));
        if (!rack.isString() || !tiles)
            return std::nullopt;
        record.racks[static_cast<std::size_t>(p)] = rack.toString();
        record.fromPool[static_cast<std::size_t>(p)] = *tiles;
    }
    const QString cells = pool.toString();
    for (int position = 0; position < PoolSize; ++position)
        record.pool[static_cast<std::size_t>(position)] = cells.mid(position, 1);
    const std::optional<TileTally> played = tallyOf(game.value(QStringLiteral("played")));
    if (!played)
        return std::nullopt;
    record.played = *played;
    record.keys = keys.toString();
    return record;
}

} // namespace

// The hash is of the game object alone, so one game kept at two times has the same hash. ISODate
// writes whole seconds; milliseconds are lost.
QByteArray KeptGameText(const GameRecord& record, const QDateTime& kept) {
    const QJsonObject game = gameObject(record);
    const QJsonObject document{{QStringLiteral("format"), FormatName},
                               {QStringLiteral("version"), KeptGameVersion},
                               {QStringLiteral("kept"), kept.toString(Qt::ISODate)},
                               {QStringLiteral("game"), game},
                               {QStringLiteral("sha256"), hashOf(game)}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

KeptGameRead ReadKeptGameText(const QByteArray& text) {
    KeptGameRead read;
    // Tested before parsing, so an oversized text costs no parse; exactly KeptGameMaxBytes still
    // passes.
    if (text.size() > KeptGameMaxBytes) {
        read.problem = QStringLiteral("it is far too large for a kept game");
        return read;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // After a failed parse, or for a top-level array, this is an empty object, so it may be taken
    // before the error is looked at.
    const QJsonObject object = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        object.value(QStringLiteral("format")).toString() != FormatName) {
        read.problem = QStringLiteral("it is not a kept game");
        return read;
    }
    // A missing or non-numeric version becomes -1 and never matches. Tested before the hash, so a
    // different layout is reported as a version and not as damage.
    if (object.value(QStringLiteral("version")).toInt(-1) != KeptGameVersion) {
        read.problem = QStringLiteral("it was kept by another version of the program");
        return read;
    }
    const QJsonObject game = object.value(QStringLiteral("game")).toObject();
    if (object.value(QStringLiteral("sha256")).toString() != hashOf(game)) {
        read.problem = QStringLiteral("it is damaged");
        return read;
    }
    std::optional<GameRecord> record = recordOf(game);
    // The rules are asked only about a complete record; when recordOf gives none, "its form"
    // stands as the single problem.
    const QStringList problems =
        record ? Game::recordProblems(*record) : QStringList{QStringLiteral("its form")};
    if (!problems.isEmpty()) {
        read.problem = QStringLiteral("it holds no game the rules allow (%1)")
                           .arg(problems.join(QStringLiteral("; ")));
        return read;
    }
    read.record = std::move(record);
    // A time that does not parse leaves kept invalid, while the record still stands.
    read.kept = QDateTime::fromString(object.value(QStringLiteral("kept")).toString(), Qt::ISODate);
    return read;
}

} // namespace lexitile
