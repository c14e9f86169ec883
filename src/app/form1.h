#pragma once
// The main window: every control of the program as a named member, the game state, and
// one handler per user action. Handlers stay thin: they read controls, call the logic of
// src/search and src/game, and write controls back.
//
// form1.cpp          building the window, start-up, the board reset, the link line
// form1_search.cpp   the key box, "Search for words" and playing a found word
// form1_players.cpp  the rack, the tile pool, players and hand-over, the turn clock
// form1_speech.cpp   the keys that draw tiles and tell the time, and what screen readers hear

#include "app/string_grid.h"
#include "game/rack.h"
#include "game/tile_pool.h"
#include "search/found_word_set.h"
#include "words/word_index.h"
#include "words/word_list_loader.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <future>
#include <map>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScreen;
class QTimer;
class QWidget;

namespace lexitile {

class FindBar;
class ResultOrderMenu;
class TAnnouncer;
class TForm1Inspector; // tests' window onto the private game state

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

    // Controls, in the order of the window's design.
    QLabel* StaticText1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* SearchBtn = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* Player1Btn = nullptr;
    QRadioButton* Player2btn = nullptr;
    QRadioButton* Player3Btn = nullptr;
    QRadioButton* Player4Btn = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QLineEdit* MyLetters = nullptr;
    QPlainTextEdit* Memo5 = nullptr;
    TStringGrid* MyGrid = nullptr;
    QGroupBox* WaitBox = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPlainTextEdit* Memo3 = nullptr;
    QPlainTextEdit* Memo4 = nullptr;
    TStringGrid* TileGrid = nullptr;
    QPushButton* ResetBtn = nullptr;
    QPlainTextEdit* Memo6 = nullptr;
    QGroupBox* NbrPlayersGrp = nullptr;
    QTimer* Timer1 = nullptr;
    // Speaks to screen readers what changes without the focus moving.
    TAnnouncer* Announcer = nullptr;

    // The radio buttons of NbrPlayersGrp ("1".."4") and the group that numbers them 0..3.
    QButtonGroup* NbrPlayersItems = nullptr;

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
    // Any edit of the rack box by the player: the rack's rules applied to what it left.
    void MyLettersChange(const QString& accepted, const RackText& edited);
    void MyLettersDblClick();
    void MyGridDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
    void TileGridDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
    void TileGridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    // Space or Return on the pool's current cell takes its tile, as a click on it does.
    void TileGridCellActivated(int col, int row);
    void NbrPlayersGrpClick();
    void RadioButtonClick(QRadioButton* sender);
    void Timer1Timer();

    // The link line's caption and address, as the build set them.
    static QString linkCaption();
    static QUrl linkUrl();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // form1.cpp
    void fitToScreen(const QScreen* screen);
    void buildControls();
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
    void ResetBoard();

    // form1_speech.cpp: the keys that draw tiles and tell the time, and what is spoken
    void connectSpokenKeys();
    void announce(const QString& text);
    void announceClock();
    // What just happened, if anything to say, then the rack's tiles.
    void announceRack(const QString& what = QString());

    // form1_search.cpp
    void FindWordsForKey(const QString& key, int leftLimit, int rightLimit, QChar boardLetter,
                         QStringList& out);

    // form1_players.cpp
    void ShowRack(const QString& rack);
    void setRackText(const RackText& rack);
    void checkFirstPlayerAfterReset();
    void focusRack(); // the program hands the rack box the focus, ready for typing
    void RefillRack();
    PoolCells poolCells() const;          // the pool grid's cells, by pool position
    void showPool(const PoolCells& pool); // the cells into the pool grid
    void takePoolTile(GridCell cell);
    void StartClock();
    void StopClock();
    void showClockText(const QString& text); // the label, and what a screen reader reads
    void saveShownRack(int player);
    void restoreRack(int player);
    // The hand-over: the rack hidden, ten seconds counted down on the wait box while the
    // controls take no input, then the next player's button checked.
    void beginHandOver();
    void waitOneHandOverSecond();
    void endHandOver();
    void holdInputDuringHandOver(bool hold);

    // Game state.
    int CurPlayer = 0;
    int PrevPlayer = 0;
    std::array<std::array<QChar, 7>, 4> PlayerTiles{};
    WordIndex WordList;
    FoundWordSet FoundWords;
    int TileTotal = 0;
    int TilesLeft = 0;
    bool WordPlayed = false;
    int NbrPlayers = 0;
    std::array<QRadioButton*, 4> PlayerBtns{};
    QDateTime TurnEnd;

    QString m_wordListPath;
    std::atomic<double> m_loadDone{0.0}; // how far the pending load has come
    // Declared after what the load writes, so that a window closed while it still loads
    // waits for it (in the future's end) before any of that is gone.
    std::future<WordIndexLoad> m_pendingLoad;
    std::future<void> m_keeping; // a new index being written to the cache folder
    bool m_startupAborted = false;
    bool m_activatedOnce = false;
    bool m_handingOver = false; // a hand-over is checking the next player's button
    static constexpr int HandOverSeconds = 10;
    int m_handOverSeconds = 0;                 // seconds of the hand-over's wait gone by
    QList<QPointer<QWidget>> m_heldControls;   // switched off for the wait
    double m_scale = 1.0;                      // design pixels to screen pixels
    double m_fit = 1.0;                        // how far the design shrank to fit the screen
    mutable std::map<int, qreal> m_fontPoints; // fontPoints' answers, by design size
    QSize m_frameAllowance;                    // a window frame's size before the real one is known

    ResultOrderMenu* m_resultOrder = nullptr; // the result box's order, and the list as found
    FindBar* m_findBar = nullptr;             // finding text in the result box
};

} // namespace lexitile
