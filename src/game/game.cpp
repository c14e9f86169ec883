#include "game/game.h"

#include "game/turn_clock.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace lexitile {

int TileKind(QChar c) {
    if (c == QLatin1Char(' '))
        return 0;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return c.unicode() - 'A' + 1;
    return -1;
}

TileTally TallyTiles(QStringView text) {
    TileTally tally{};
    for (const QChar c : text) {
        if (const int kind = TileKind(c); kind >= 0)
            ++tally[static_cast<std::size_t>(kind)];
    }
    return tally;
}

namespace {

QString kindName(std::size_t kind) {
    return kind == 0 ? QStringLiteral("blank") : QString(QChar(char16_t(u'A' + kind - 1)));
}

} // namespace

Game::Game(GameSeams seams, QObject* parent) : QObject(parent), m_seams(std::move(seams)) {
    const TileSetBuild build = BuildTileSet();
    m_tileSet = build.tiles;
    m_tileTotal = build.total;
    m_rackCells.fill(QString());
}

const SavedRack& Game::savedRack(int player) const {
    return m_saved[static_cast<std::size_t>(std::clamp(player, 0, MaxPlayers - 1))];
}

const TileTally& Game::tilesFromPool(int player) const {
    return m_fromPool[static_cast<std::size_t>(std::clamp(player, 0, MaxPlayers - 1))];
}

// ---- the common steps of every operation ----

bool Game::refuse() {
    emit changed(); // the window draws the state again over what the gesture did
    return false;
}

void Game::accept() {
    // Every operation on the rack, the pool or the players counts one.
    ++m_revision;
    m_question.reset(); // an edit whose question is still open is void from now on
}

QString Game::rackOf(int player) const {
    if (m_phase == GamePhase::Turn && player == m_curPlayer)
        return m_rack.text;
    return RestoredRackText(m_saved[static_cast<std::size_t>(player)]);
}

void Game::setRack(const RackText& rack) {
    m_rack = rack;
    m_rackCells = RackCells(rack.text);
    if (m_curPlayer < 0)
        return;
    // Which tile of a kind went cannot be told apart from the rest: the tiles from the pool
    // stay as long as the rack holds as many of their kind.
    TileTally& fromPool = m_fromPool[static_cast<std::size_t>(m_curPlayer)];
    const TileTally held = TallyTiles(rack.text);
    for (std::size_t kind = 0; kind < held.size(); ++kind) {
        if (fromPool[kind] > held[kind]) {
            m_played[kind] += fromPool[kind] - held[kind];
            fromPool[kind] = held[kind];
        }
    }
}

// ---- the rack ----

bool Game::editRack(const RackText& edited, const Asker& ask) {
    if (m_phase != GamePhase::Turn)
        return refuse();
    accept();
    const JudgedRackEdit judged = JudgeRackEdit(m_rack.text, edited);
    RackText rack = judged.kept;
    if (!judged.overflow.isEmpty()) {
        // Behind the question the box holds every tile the edit brought, and the grid the
        // seven that "Yes" keeps.
        m_question = RackText{judged.kept.text + judged.overflow, judged.kept.caret};
        m_rackCells = RackCells(judged.kept.text);
        const quint64 asked = m_revision;
        emit changed();
        const bool yes = ask(OverflowQuestion(judged.overflow));
        if (m_revision != asked) {
            emit changed();
            return false; // another operation came while the box was open
        }
        m_question.reset();
        if (!yes)
            rack = judged.restored;
    }
    setRack(rack);
    emit changed();
    return true;
}

bool Game::keyReleasedInRack() {
    if (m_phase != GamePhase::Turn)
        return refuse();
    // The clock alone: the key of an edit whose question is open comes up meanwhile, and
    // the edit stands.
    if (!m_clock.running)
        startClock();
    emit changed();
    return true;
}

Game::PoolTake Game::takePoolTile(int position) {
    if (m_phase != GamePhase::Turn || position < 0 || position >= PoolSize) {
        refuse();
        return PoolTake::Refused;
    }
    accept();
    QString& cell = m_pool[static_cast<std::size_t>(position)];
    PoolTake outcome = PoolTake::Taken;
    if (!CellHoldsTile(cell)) {
        outcome = PoolTake::NoTile;
    } else if (m_rack.text.size() >= RackSize) {
        outcome = PoolTake::RackFull; // the dots of empty slots count: the tile stays
    } else {
        const QChar tile = cell.at(0);
        const QString rack = m_rack.text + tile;
        setRack({rack, static_cast<int>(rack.size())});
        ++m_fromPool[static_cast<std::size_t>(m_curPlayer)]
                    [static_cast<std::size_t>(TileKind(tile))];
        cell = QString(TakenCell);
        --m_tilesLeft;
    }
    emit changed();
    return outcome;
}

std::optional<int> Game::drawTiles() {
    if (m_phase != GamePhase::Turn) {
        refuse();
        return std::nullopt;
    }
    accept();
    const QString kept = CleanRack(m_rack.text);
    const int before = m_tilesLeft;
    const QString rack = RefillFromPool(m_rack.text, m_pool, m_tilesLeft, m_seams.randomBelow);
    setRack({rack, static_cast<int>(rack.size())});
    TileTally& fromPool = m_fromPool[static_cast<std::size_t>(m_curPlayer)];
    const TileTally drawn = TallyTiles(QStringView(rack).mid(kept.size()));
    for (std::size_t kind = 0; kind < drawn.size(); ++kind)
        fromPool[kind] += drawn[kind];
    if (!m_clock.running)
        startClock();
    emit changed();
    return before - m_tilesLeft;
}

// ---- the search and playing a word ----

Game::SearchStart Game::beginSearch() {
    if (m_phase == GamePhase::HandOver) {
        refuse();
        return SearchStart::Refused;
    }
    if (m_phase == GamePhase::NoPlayer || m_curPlayer < 0) {
        emit changed();
        return SearchStart::NoPlayer;
    }
    m_wordPlayed = false; // the rack is not touched: a question open on it stands
    emit changed();
    return SearchStart::Started;
}

Game::Play Game::playWord(const std::optional<QString>& rackLetters) {
    if (m_phase != GamePhase::Turn) {
        refuse();
        return Play::Refused;
    }
    if (m_wordPlayed) {
        emit changed();
        return Play::AlreadyPlayed;
    }
    if (!rackLetters || !std::all_of(rackLetters->begin(), rackLetters->end(), IsTileChar)) {
        emit changed();
        return Play::Nothing; // no word: empty slots' dots never leave the rack
    }
    accept();
    const TilesTaken taken = TakeTilesOffRack(m_rack.text, *rackLetters);
    setRack({taken.rack, 0});
    m_wordPlayed = true;
    emit changed();
    return taken.covered ? Play::Played : Play::MissingBlank;
}

// ---- players and the hand-over ----

bool Game::selectPlayer(int player) {
    if (m_phase == GamePhase::HandOver || player < -1 || (player >= 0 && !playerInPlay(player)))
        return refuse();
    if (m_phase == GamePhase::Turn && player == m_curPlayer)
        return refuse(); // the button already checked: nothing happens
    accept();
    switchTo(player, true);
    emit changed();
    return true;
}

void Game::switchTo(int player, bool saveShown) {
    stopClock();
    m_prevPlayer = m_curPlayer;
    m_curPlayer = player;
    ++m_turn;
    m_clock.shown = true; // still showing the time the clock stopped at
    if (m_prevPlayer >= 0 && saveShown)
        m_saved[static_cast<std::size_t>(m_prevPlayer)] = SaveRack(m_rack.text);
    if (m_curPlayer < 0) {
        beginHandOver();
        return;
    }
    m_phase = GamePhase::Turn;
    m_clock.text = ClockText(qint64(TurnSeconds) * 1000);
    const SavedRack& saved = m_saved[static_cast<std::size_t>(m_curPlayer)];
    if (SavedRackStartsClock(saved))
        startClock();
    const QString restored = RestoredRackText(saved);
    m_rack = {restored, static_cast<int>(restored.size())};
    for (int i = 0; i < RackSize; ++i)
        m_rackCells[static_cast<std::size_t>(i)] = QString(saved[static_cast<std::size_t>(i)]);
}

void Game::beginHandOver() {
    // The rack on screen is hidden: it was saved as its player's, and the hidden one belongs
    // to nobody.
    m_phase = GamePhase::HandOver;
    m_rack = {QString(EmptyRackText), 0};
    m_rackCells.fill(QStringLiteral("."));
    m_handOverSecondsGone = 0;
}

bool Game::passHandOverSecond() {
    if (m_phase != GamePhase::HandOver) {
        refuse();
        return false;
    }
    accept();
    ++m_handOverSecondsGone;
    m_waitBar = HandOverSeconds - m_handOverSecondsGone;
    const bool goesOn = m_handOverSecondsGone < HandOverSeconds;
    if (!goesOn)
        endHandOver();
    emit changed();
    return goesOn;
}

void Game::endHandOver() {
    const int next = NextPlayer(m_prevPlayer, m_playerCount);
    // As a click on the next player's button would, but the rack on screen is the hidden
    // one, which is nobody's to save.
    m_curPlayer = next;
    switchTo(next, false);
}

bool Game::firstActivation() {
    if (m_phase != GamePhase::NoPlayer)
        return refuse(); // a player is shown already: nothing of theirs may be dropped
    accept();
    m_prevPlayer = -1;
    m_curPlayer = -1;
    switchTo(0, false);
    emit changed();
    return true;
}

// ---- the board ----

bool Game::reset() {
    if (m_phase == GamePhase::HandOver)
        return refuse();
    accept();
    resetBoard();
    emit changed();
    return true;
}

void Game::resetBoard() {
    for (int player = 0; player < m_playerCount && player < MaxPlayers; ++player)
        m_saved[static_cast<std::size_t>(player)].fill(QLatin1Char('.'));
    m_curPlayer = 0;
    m_prevPlayer = -1;
    ++m_turn;
    m_rack = {QString(EmptyRackText), 0};
    m_rackCells.fill(QStringLiteral("."));
    m_pool = DealPool(m_tileSet);
    m_tilesLeft = TileSetSize;
    m_dealt = true;
    // Every tile is back in the pool; a rack of a player out of play keeps its letters,
    // none of which is the pool's any more.
    for (TileTally& fromPool : m_fromPool)
        fromPool.fill(0);
    m_played.fill(0);
}

bool Game::setPlayerCount(int count) {
    if (m_phase == GamePhase::HandOver || count < 1 || count > MaxPlayers)
        return refuse();
    accept();
    m_playerCount = count;
    resetBoard();
    emit changed();
    return true;
}

// ---- a game kept ----

std::optional<GameRecord> Game::record() const {
    if (m_phase == GamePhase::NoPlayer)
        return std::nullopt;
    GameRecord record;
    record.playerCount = m_playerCount;
    // A hand-over goes on, when the game is taken up again, with the turn it was handing on.
    record.player =
        m_phase == GamePhase::Turn ? m_curPlayer : NextPlayer(m_prevPlayer, m_playerCount);
    for (int player = 0; player < MaxPlayers; ++player)
        record.racks[static_cast<std::size_t>(player)] = rackOf(player);
    record.pool = m_pool;
    record.fromPool = m_fromPool;
    record.played = m_played;
    return record;
}

void Game::takeRecord(const GameRecord& record) {
    m_playerCount = record.playerCount;
    for (int player = 0; player < MaxPlayers; ++player)
        m_saved[static_cast<std::size_t>(player)] =
            SaveRack(record.racks[static_cast<std::size_t>(player)]);
    m_pool = record.pool;
    m_tilesLeft = CountTilesInPool(m_pool);
    m_fromPool = record.fromPool;
    m_played = record.played;
    m_dealt = true;
    m_question.reset();
    stopClock();
    // As a switch to the player would: the player shown before is nobody.
    m_curPlayer = -1;
    m_phase = GamePhase::NoPlayer;
    switchTo(record.player, false);
    m_prevPlayer = -1;
    // The clock waits for the player's first key, at a full turn.
    stopClock();
    m_clock.shown = true;
}

QStringList Game::recordProblems(const GameRecord& record) {
    QStringList problems;
    if (record.playerCount < 1 || record.playerCount > MaxPlayers)
        problems << QStringLiteral("%1 players").arg(record.playerCount);
    else if (record.player < 0 || record.player >= record.playerCount)
        problems << QStringLiteral("the turn of player %1 of %2")
                        .arg(record.player + 1)
                        .arg(record.playerCount);
    for (const QString& rack : record.racks) {
        const bool slotsOnly = std::all_of(rack.begin(), rack.end(), [](QChar c) {
            return IsTileChar(c) || c == QLatin1Char('.');
        });
        if (rack.size() > RackSize || !slotsOnly)
            problems << QStringLiteral("a rack %1").arg(rack);
    }
    const auto poolCell = [](const QString& cell) {
        return cell.size() == 1 && (CellHoldsTile(cell) || cell == TakenCell);
    };
    if (!std::all_of(record.pool.begin(), record.pool.end(), poolCell))
        problems << QStringLiteral("a pool cell that is neither a tile nor taken");
    const auto negative = [](const TileTally& tally) {
        return std::any_of(tally.begin(), tally.end(), [](int n) { return n < 0; });
    };
    if (negative(record.played) ||
        std::any_of(record.fromPool.begin(), record.fromPool.end(), negative))
        problems << QStringLiteral("a count below zero");
    if (!problems.isEmpty())
        return problems;
    // The rest are the rules every game keeps: checked on the game the record would make.
    Game candidate(GameSeams{[] { return QDateTime(); }, [](int) { return 0; }});
    candidate.takeRecord(record);
    return candidate.auditProblems();
}

bool Game::resume(const GameRecord& record) {
    if (m_phase == GamePhase::HandOver || !recordProblems(record).isEmpty())
        return refuse();
    accept();
    takeRecord(record);
    m_wordPlayed = false;
    emit changed();
    return true;
}

// ---- the turn clock ----

void Game::startClock() {
    m_clock.turnEnd = TurnEndFrom(m_seams.now());
    m_clock.text = ClockText(qint64(TurnSeconds) * 1000);
    m_clock.shown = true;
    m_clock.running = true;
    ++m_clock.starts;
}

void Game::stopClock() {
    m_clock.running = false;
    m_clock.shown = false;
}

Game::ClockTick Game::tickClock() {
    if (!m_clock.running)
        return ClockTick::Stopped; // a tick that was on its way as the clock stopped
    const ClockReading reading = ReadClock(m_clock.turnEnd, m_seams.now());
    ClockTick outcome = ClockTick::Counting;
    if (!reading.expired) {
        m_clock.text = reading.text;
    } else {
        stopClock();
        outcome = ClockTick::Expired;
    }
    emit changed();
    return outcome;
}

// ---- the rules that hold at all times ----

QStringList Game::auditProblems() const {
    QStringList problems;
    const TileTally inPool = TallyTiles([this] {
        QString tiles;
        for (const QString& cell : m_pool)
            if (CellHoldsTile(cell))
                tiles.append(cell.at(0));
        return tiles;
    }());
    const int poolCount = std::accumulate(inPool.begin(), inPool.end(), 0);
    if (m_tilesLeft != poolCount)
        problems << QStringLiteral("tiles left %1, pool holds %2").arg(m_tilesLeft).arg(poolCount);
    for (std::size_t kind = 0; m_dealt && kind < inPool.size(); ++kind) {
        int total = inPool[kind] + m_played[kind];
        for (const TileTally& fromPool : m_fromPool)
            total += fromPool[kind];
        if (total != TileCounts[kind])
            problems << QStringLiteral("%1: %2 accounted for, the set has %3")
                            .arg(kindName(kind))
                            .arg(total)
                            .arg(TileCounts[kind]);
    }
    for (int player = 0; player < MaxPlayers; ++player) {
        const QString rack = rackOf(player);
        const TileTally held = TallyTiles(rack);
        if (rack.size() > RackSize)
            problems << QStringLiteral("player %1's rack is longer than seven: %2")
                            .arg(player + 1)
                            .arg(rack);
        if (std::accumulate(held.begin(), held.end(), 0) > RackSize)
            problems << QStringLiteral("player %1 holds more than seven tiles: %2")
                            .arg(player + 1)
                            .arg(rack);
        const TileTally& fromPool = m_fromPool[static_cast<std::size_t>(player)];
        for (std::size_t kind = 0; kind < held.size(); ++kind) {
            if (fromPool[kind] > held[kind])
                problems << QStringLiteral("player %1 has %2 %3 from the pool in the rack %4")
                                .arg(player + 1)
                                .arg(fromPool[kind])
                                .arg(kindName(kind), rack);
        }
    }
    if ((m_phase == GamePhase::HandOver) != (m_curPlayer < 0))
        problems << QStringLiteral("a player is shown during the hand-over, or none outside it");
    if (m_phase == GamePhase::HandOver && (m_rack.text != EmptyRackText || m_clock.running))
        problems << QStringLiteral("the hand-over shows a rack or runs the clock");
    return problems;
}

} // namespace lexitile
