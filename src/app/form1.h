#pragma once
// The main window: it shows the game (src/game/game.h) and hands every gesture, shortcut,
// menu item and screen reader's action to one of the game's operations; the game keeps
// every rule and every tile, and the window draws it again after each operation. What one
// player sees beyond the game (the result list, the find bar, the list's undo history) is
// the window's, and goes with that player.
//
// form1.cpp          building the window, start-up, drawing the game, the board reset
// form1_screen.cpp   fitting the window to its screen, and again when the screen changes
// form1_search.cpp   the key box, "Search for words" and playing a found word
// form1_players.cpp  the rack, the tile pool, players and hand-over, the turn clock
// form1_speech.cpp   the keys that draw tiles, tell the time and open menus, and what screen
//                    readers hear
// form1_kept.cpp     the game kept for the next start, and the bar that offers it again

#include "game/game.h"
#include "game/rack.h"
#include "search/search_engine.h"
#include "words/word_index.h"
#include "words/word_list_loader.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <future>
#include <map>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScreen;
class QTimer;
class QWidget;

namespace lexitile {

class FilterBar;
class FindBar;
class GameKeeper;
class ResumeBar;
class ResultOrderMenu;
class TAnnouncer;
class TForm1Inspector; // tests' window onto the controls and the game
class TLinkLabel;
class TMemo;
class TRackEdit;
class TStringGrid;
struct GridCell;

class TForm1 : public QMainWindow {
    Q_OBJECT
    friend class TForm1Inspector;

public:
    // Builds the window and runs FormCreate; the word list is read from wordListPath.
    explicit TForm1(const QString& wordListPath, QWidget* parent = nullptr);
    ~TForm1() override;

    // True when start-up found the tile set broken and the program must end at once.
    bool startupAborted() const { return m_startupAborted; }
    // Design coordinates (120 pixels per inch) scaled to the screen's logical density.
    int scaled(int designPixels) const;
    // A font size of the design, in points, shrunk with the layout where the window had to
    // shrink to fit the screen.
    qreal fontPoints(int designPoints) const;

    // Handlers (form1.cpp)
    void FormCreate();
    void FormActivate();
    void StaticText1Click();
    void ResetBtnClick();

    // Handlers (form1_search.cpp)
    void SearchBtnClick();
    void Memo2Click();
    // Returns the character the key box takes in place of the typed one.
    QChar Memo3KeyPress(QChar key);

    // Handlers (form1_players.cpp)
    void MyLettersKeyUp(int key, Qt::KeyboardModifiers shift);
    // Any edit of the rack box by the player: the text and caret it left.
    void MyLettersChange(const RackText& edited);
    void MyLettersDblClick();
    void MyGridDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
    void TileGridDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
    void TileGridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    // Space or Return on the pool's current cell takes its tile, as a click on it does.
    void TileGridCellActivated(int col, int row);
    void NbrPlayersGrpClick();
    // A player's button checked (player 0..3), or "Select next player" (-1).
    void RadioButtonClick(int player);
    void Timer1Timer();

    // The link line's caption and address, as the build set them.
    static QString linkCaption();
    static QUrl linkUrl();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // form1_screen.cpp: the window fitted to its screen
    // How far the design scales on this screen: its density, shrunk where the window with
    // its frame would not fit the free area.
    void fitToScreen(const QScreen* screen);
    // The window at the design's size for that scale.
    void sizeToDesign();
    // Fitted again when its screen changes, or its size, free area or density, and once the
    // real frame is known: laid out anew where the scale changed, and moved back inside the
    // free area where the frame is not inside it.
    void refitToScreen();
    void watchScreens(); // follows the window's screen, and the changes of that screen
    void watchScreen(QScreen* screen);
    void refitSoon();
    QSize frameSize() const; // the frame around the client area, or its allowance

    // form1.cpp
    void buildControls();
    void placeControls(); // every control's place and font, from the design and the scale
    void applyHelpTexts();
    void nameControls();
    void connectHandlers();
    void orderTabs();
    // The set of radio buttons that button is one of (empty for anything else), and its
    // checked one.
    QList<QAbstractButton*> radioSetOf(QObject* button) const;
    QList<QAbstractButton*> playerRadios() const; // "Select next player", then players 1..4
    QAbstractButton* checkedRadioBeside(QObject* button) const;
    // Of button's set, only the checked button (or the first enabled one) is reached by Tab.
    void updateRadioTabStop(QObject* button);
    // An arrow key on a radio button: the focus goes to the next enabled one that way.
    bool moveAmongRadios(QObject* button, int key);
    void layoutClient(QSize clientSize);
    void layoutPanel();
    void startLoadingWordList();
    WordIndexLoad finishLoadingWordList(); // shows a slow load's progress while it waits
    // Draws the game: every control that shows part of it, from the game alone.
    void showGame();
    void showPlayerButtons();
    void showClock();
    // What one player saw goes: the result list with its undo history and order, the find
    // bar with its text.
    void forgetPlayerView();
    void connectFilterBar();
    // A gesture that acts on the release of a mouse button counts only when its press came
    // in the same turn, on the same control.
    void notePress(QObject* control);
    bool pressedThisTurn(QObject* control) const;

    // form1_speech.cpp: the keys that draw tiles and tell the time, and what is spoken
    void connectSpokenKeys();
    void announce(const QString& text);
    void announceClock();
    void announceLoaded(); // the word list loaded, with its number of words
    // What just happened, if anything to say, then the rack's tiles.
    void announceRack(const QString& what = QString());
    // A board reset: for how many players, whose turn it is and the (empty) rack.
    void announceNewGame();
    // The rack box's description: its tiles one by one, as the notices tell them, then its
    // use. Read on focus after the box's text, which a screen reader says as one word.
    void describeRack();

    // form1_kept.cpp
    void connectKeeper();
    // Reads the game kept from the last time, and offers it (or tells why not).
    void offerKeptGame();
    // The game as it stands is kept, once it is no longer the fresh one start-up made.
    void keepGame();
    std::optional<GameRecord> gameToKeep() const;
    void resumeKeptGame();

    // form1_players.cpp
    void focusRack(); // the program hands the rack box the focus, ready for typing
    void takePoolTile(GridCell cell);
    void showRackText(const RackText& rack);
    // The hand-over's wait: a second at a time, the controls switched off meanwhile.
    void waitOneHandOverSecond();
    void holdInputDuringHandOver(bool hold);

    // Controls, in the order of the window's design.
    TLinkLabel* m_linkLine = nullptr;
    QWidget* m_panel = nullptr;
    TMemo* m_generalHelp = nullptr;
    QPushButton* m_searchButton = nullptr;
    TMemo* m_resultBox = nullptr;
    QGroupBox* m_playerControls = nullptr;
    QLabel* m_clockLabel = nullptr;
    std::array<QRadioButton*, MaxPlayers> m_playerButtons{}; // player 1's at 0
    QRadioButton* m_nextPlayerButton = nullptr;
    TRackEdit* m_rackBox = nullptr;
    TMemo* m_playerHelp = nullptr;
    TStringGrid* m_rackGrid = nullptr;
    QGroupBox* m_waitBox = nullptr;
    QProgressBar* m_waitBar = nullptr;
    QGroupBox* m_keyGroup = nullptr;
    TMemo* m_keyBox = nullptr;
    TMemo* m_keyHelp = nullptr;
    TStringGrid* m_poolGrid = nullptr;
    QPushButton* m_resetButton = nullptr;
    TMemo* m_resultsHelp = nullptr;
    QGroupBox* m_playerCountBox = nullptr;
    QButtonGroup* m_playerCountItems = nullptr; // its items "1".."4" numbered 0..3
    QTimer* m_clockTimer = nullptr;
    TAnnouncer* m_announcer = nullptr;        // speaks what changes without the focus moving
    ResultOrderMenu* m_resultOrder = nullptr; // the result box's order, and the list as found
    FindBar* m_findBar = nullptr;             // finding text in the result box
    FilterBar* m_filterBar = nullptr;         // which of the list's words are on view
    QTimer* m_filterTold = nullptr;           // tells the words on view once typing pauses
    ResumeBar* m_resumeBar = nullptr;         // the kept game offered again

    Game m_game;
    WordIndex m_words;            // the word list's index
    WordSearch m_search{m_words}; // its search, with what the last one found

    QString m_wordListPath;
    std::atomic<double> m_loadDone{0.0}; // how far the pending load has come
    // Declared after what the load writes, so that a window closed while it still loads
    // waits for it (in the future's end) before any of that is gone.
    std::future<WordIndexLoad> m_pendingLoad;
    std::future<void> m_keeping;             // a new index being written to the cache folder
    GameKeeper* m_keeper = nullptr;          // writes the game as it changes
    std::optional<GameRecord> m_offeredGame; // the game kept from the last time
    std::optional<GameRecord> m_freshGame;   // the game as start-up left it
    std::optional<GameRecord> m_keptGame;    // the game last handed to the keeper
    bool m_keepingGame = false;              // the new game has changed: it is kept
    bool m_resuming = false;
    bool m_keepFailing = false; // the last write failed, and the bar said so
    bool m_startupAborted = false;
    bool m_activatedOnce = false;
    bool m_loadWasShown = false; // the load took long enough to show its progress
    // What the window last drew of the game, to tell what changed.
    quint64 m_shownTurn = 0;
    GamePhase m_shownPhase = GamePhase::NoPlayer;
    int m_shownClockStarts = 0;
    // Where and in which turn the last mouse button went down.
    QPointer<QObject> m_pressedControl;
    quint64 m_pressTurn = 0;
    QList<QPointer<QWidget>> m_heldControls;   // switched off for the wait
    double m_scale = 1.0;                      // design pixels to screen pixels
    double m_fit = 1.0;                        // how far the design shrank to fit the screen
    mutable std::map<int, qreal> m_fontPoints; // fontPoints' answers, by design size
    QSize m_frameAllowance;                    // a window frame's size before the real one is known
    bool m_frameKnown = false;                 // shown and framed: frameGeometry() is the real one
    QPointer<QScreen> m_watchedScreen;
};

} // namespace lexitile
