#pragma once
// The model of one whole game: every player's saved rack, the rack being edited, who plays
// and who played before, the number of players, the pool, whether a word of the current
// list was played, the turn clock, and the phase. Its operations are the only writers of
// that state, and each one checks the phase first: while the computer is handed on, every
// operation but the hand-over's own seconds is refused, whoever asks (a key, a shortcut, a
// menu, the mouse, a screen reader), and the state stays as it was.
//
// The window shows this state and turns every gesture into one operation; it keeps no
// game state of its own. After every call, refused or not, changed() tells it to draw the
// state again, which also undoes whatever a refused gesture did to a control.
//
// Every tile of the set is accounted for at every moment: it lies in the pool, in the rack
// of the player who took it from the pool, or it has been played (taken from the pool and
// off the rack since, by a word played or by the player's own editing of the rack). Tiles
// typed into a rack are the table's own and come from nowhere the program knows; they are
// not counted (the pool's tiles are not checked against what is typed).

#include "game/letters.h"
#include "game/players.h"
#include "game/rack.h"
#include "game/tile_pool.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace lexitile {

enum class GamePhase {
    NoPlayer, // the window is up, no player's rack has been shown yet
    Turn,     // the current player's rack is shown and may be worked on
    HandOver, // the rack is hidden while the computer passes to the next player
};

// Tiles of each kind: index 0 the blank, 1 to 26 the letters A to Z.
using TileTally = std::array<int, 27>;
// The kind of a tile character (0 for a blank), or -1 for a character that is no tile.
int TileKind(QChar c);
// The tiles a text holds, by kind; characters that are no tiles are not counted.
TileTally TallyTiles(QStringView text);

// What a game needs from outside: the time of day and the random draw of a refill.
struct GameSeams {
    std::function<QDateTime()> now;
    RandomBelowFn randomBelow;
};

// What of a game outlives the window: every player's rack, the pool, the number of players
// and whose turn it is, with the tiles' account. The window adds the search keys.
struct GameRecord {
    int playerCount = 0;
    int player = 0; // whose turn a resumed game begins with
    std::array<QString, MaxPlayers> racks;
    PoolCells pool{};
    std::array<TileTally, MaxPlayers> fromPool{};
    TileTally played{};
    QString keys;
    friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

// The turn clock as the window shows it.
struct TurnClock {
    bool running = false;
    bool shown = false;
    QString text = QStringLiteral("Label1"); // the design's caption, never shown
    QDateTime turnEnd;
    int starts = 0; // how many times it was started: a restart restarts the ticks too
};

class Game : public QObject {
    Q_OBJECT
public:
    static constexpr int HandOverSeconds = 10;

    // The state before start-up's first reset: no players, an empty pool, no rack saved.
    explicit Game(GameSeams seams, QObject* parent = nullptr);

    // ---- reading ----
    GamePhase phase() const { return m_phase; }
    // False while the computer is handed on: the window takes no gesture then.
    bool takesInput() const { return m_phase != GamePhase::HandOver; }
    int currentPlayer() const { return m_curPlayer; }   // -1: none (during a hand-over)
    int previousPlayer() const { return m_prevPlayer; } // -1: none
    int playerCount() const { return m_playerCount; }   // 0 until start-up sets 2
    bool playerInPlay(int player) const { return player >= 0 && player < m_playerCount; }
    const SavedRack& savedRack(int player) const;
    // The rack shown, as the rules last accepted it, with where its caret goes.
    const RackText& rack() const { return m_rack; }
    // What the rack box shows: the rack, or, while the player is asked whether tiles past
    // the seventh may go, every tile the edit brought.
    const RackText& rackBoxText() const { return m_question ? *m_question : m_rack; }
    const std::array<QString, RackSize>& rackCells() const { return m_rackCells; }
    const PoolCells& pool() const { return m_pool; }
    int tilesLeft() const { return m_tilesLeft; }
    int tileTotal() const { return m_tileTotal; }
    bool wordPlayed() const { return m_wordPlayed; }
    const TurnClock& clock() const { return m_clock; }
    int waitBar() const { return m_waitBar; } // the hand-over's bar, 10 down to 0
    // Changes at every change of the player shown (a switch, a hand-over's start and end, a
    // reset): what one player saw goes with it.
    quint64 turn() const { return m_turn; }

    // Tiles taken from the pool and still in a player's rack, by kind.
    const TileTally& tilesFromPool(int player) const;
    const TileTally& tilesPlayed() const { return m_played; }
    // Every rule of the state that holds at all times, checked: empty when all hold, else
    // one line for each that does not.
    QStringList auditProblems() const;
    // The game as it stands, to be kept; nothing before the first player is shown.
    std::optional<GameRecord> record() const;
    // What is wrong with a record, were it resumed: empty when it is a game these rules
    // could have made.
    static QStringList recordProblems(const GameRecord& record);

    // ---- operations ----
    // Each returns whether it was taken; a refused one changes nothing.

    // An edit of the rack box by the player, whatever made it: the text and caret it left.
    // Past seven tiles ask() is asked whether the tiles past the seventh may go (true: they
    // go; false: the rack stays as it was). An operation that comes while the question is
    // open (a timer's, a screen reader's) wins, and the edit is dropped.
    using Asker = std::function<bool(const QString& question)>;
    bool editRack(const RackText& edited, const Asker& ask);
    // A key released in the rack box: the first of a turn starts the clock.
    bool keyReleasedInRack();
    // A pool tile into the rack, if the rack has room.
    enum class PoolTake { Refused, NoTile, RackFull, Taken };
    PoolTake takePoolTile(int position);
    // The rack cleaned of empty slots and refilled to seven at random from the pool; the
    // clock starts if it is stopped. The number of tiles drawn, or nullopt when refused.
    std::optional<int> drawTiles();
    // "Search for words": a new list begins, of which one word may be played.
    enum class SearchStart { Refused, NoPlayer, Started };
    SearchStart beginSearch();
    // A word of the result list played: rackLetters are the word's letters without its
    // key's board letter, nullopt for a line that holds no word. A blank covers each
    // letter the rack lacks.
    enum class Play { Refused, AlreadyPlayed, Nothing, Played, MissingBlank };
    Play playWord(const std::optional<QString>& rackLetters);
    // A player button checked (0..3), or "Select next player" (-1), which hides the rack and
    // begins the hand-over.
    bool selectPlayer(int player);
    // One second of the hand-over's wait has passed; after the last the next player's turn
    // begins. Returns whether the wait goes on.
    bool passHandOverSecond();
    // The window activated for the first time: player 1's rack is shown.
    bool firstActivation();
    // "Reset the board": a fresh pool, every rack of the players in play emptied, player 1.
    bool reset();
    // The number of players (1..4) chosen; the board is reset for them.
    bool setPlayerCount(int count);
    // A kept game taken up again: every rack and the pool as they were, and the turn of the
    // player whose it was, with the clock stopped at a full turn. Refused, and nothing
    // changed, for a record that no game could have left (see recordProblems).
    bool resume(const GameRecord& record);
    // A tick of the clock's timer.
    enum class ClockTick { Stopped, Counting, Expired };
    ClockTick tickClock();

signals:
    void changed();

private:
    bool refuse();
    // An operation on the rack, the pool or the players is taken.
    void accept();
    void resetBoard();
    void switchTo(int player, bool saveShown);
    void beginHandOver();
    void endHandOver();
    void startClock();
    void stopClock();
    // The current player's rack becomes rack; tiles from the pool it no longer holds are
    // played.
    void setRack(const RackText& rack);
    QString rackOf(int player) const;
    void takeRecord(const GameRecord& record);

    GameSeams m_seams;
    GamePhase m_phase = GamePhase::NoPlayer;
    int m_curPlayer = 0;
    int m_prevPlayer = 0;
    int m_playerCount = 0;
    std::array<SavedRack, MaxPlayers> m_saved{};
    RackText m_rack{QString(EmptyRackText), 0};
    std::optional<RackText> m_question;
    std::array<QString, RackSize> m_rackCells{};
    std::array<char, TileSetSize> m_tileSet{};
    int m_tileTotal = 0;
    PoolCells m_pool{};
    int m_tilesLeft = 0;
    bool m_dealt = false; // the pool has been dealt once: from then on every tile counts
    bool m_wordPlayed = false;
    TurnClock m_clock;
    int m_waitBar = HandOverSeconds;
    int m_handOverSecondsGone = 0;
    quint64 m_turn = 0;
    quint64 m_revision = 0; // operations taken on the rack, the pool or the players
    std::array<TileTally, MaxPlayers> m_fromPool{};
    TileTally m_played{};
};

} // namespace lexitile
