#pragma once
// The tests' window onto the main window: its controls by their roles, the game it shows,
// and the few gestures a test makes without an event (an edit of the rack box as a paste
// would make it, a double click).

#include "app/controls.h"
#include "app/form1.h"
#include "app/string_grid.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTimer>

namespace lexitile {

class TForm1Inspector {
public:
    // The controls, named by their roles.
    struct Ui {
        TLinkLabel* linkLine;
        QWidget* panel;
        TMemo* generalHelp;
        QPushButton* searchButton;
        TMemo* resultBox;
        QGroupBox* playerControls;
        QLabel* clockLabel;
        std::array<QRadioButton*, MaxPlayers> playerButtons;
        QRadioButton* nextPlayerButton;
        TRackEdit* rackBox;
        TMemo* playerHelp;
        TStringGrid* rackGrid;
        QGroupBox* waitBox;
        QProgressBar* waitBar;
        QGroupBox* keyGroup;
        TMemo* keyBox;
        TMemo* keyHelp;
        TStringGrid* poolGrid;
        QPushButton* resetButton;
        TMemo* resultsHelp;
        QGroupBox* playerCountBox;
        QButtonGroup* playerCountItems;
        QTimer* clockTimer;
        TAnnouncer* announcer;
    };
    static Ui ui(const TForm1& f) {
        return {f.m_linkLine,         f.m_panel,         f.m_generalHelp,
                f.m_searchButton,     f.m_resultBox,     f.m_playerControls,
                f.m_clockLabel,       f.m_playerButtons, f.m_nextPlayerButton,
                f.m_rackBox,          f.m_playerHelp,    f.m_rackGrid,
                f.m_waitBox,          f.m_waitBar,       f.m_keyGroup,
                f.m_keyBox,           f.m_keyHelp,       f.m_poolGrid,
                f.m_resetButton,      f.m_resultsHelp,   f.m_playerCountBox,
                f.m_playerCountItems, f.m_clockTimer,    f.m_announcer};
    }

    static const Game& game(const TForm1& f) { return f.m_game; }
    static int curPlayer(const TForm1& f) { return f.m_game.currentPlayer(); }
    static int prevPlayer(const TForm1& f) { return f.m_game.previousPlayer(); }
    static int nbrPlayers(const TForm1& f) { return f.m_game.playerCount(); }
    static int tilesLeft(const TForm1& f) { return f.m_game.tilesLeft(); }
    static int tileTotal(const TForm1& f) { return f.m_game.tileTotal(); }
    static bool wordPlayed(const TForm1& f) { return f.m_game.wordPlayed(); }
    static const WordIndex& wordList(const TForm1& f) { return f.m_words; }
    static QDateTime turnEnd(const TForm1& f) { return f.m_game.clock().turnEnd; }
    static bool activatedOnce(const TForm1& f) { return f.m_activatedOnce; }

    // A saved rack's seven slots as a string, NUL slots included.
    static QString savedRack(const TForm1& f, int player) {
        const SavedRack& saved = f.m_game.savedRack(player);
        return QString(saved.data(), static_cast<qsizetype>(saved.size()));
    }

    // The rack box edited as a paste over its whole text would: the text and the caret (-1:
    // at the end) are the box's, and the game judges the edit as it judges every other.
    static void editRack(TForm1& f, const QString& text, int caret) {
        if (caret < 0)
            caret = static_cast<int>(text.size());
        f.m_rackBox->setText(text);
        f.m_rackBox->setCursorPosition(caret);
        f.MyLettersChange(RackText{text, caret});
    }
    static void drawTiles(TForm1& f) { f.MyLettersDblClick(); }
    // The rack grid's cells set straight from a text, as the game would show a rack, for the
    // tests of how a cell is painted and read.
    static void paintRackGrid(TForm1& f, const QString& rack) {
        const auto cells = RackCells(rack);
        for (int col = 0; col < RackSize; ++col)
            f.m_rackGrid->setCell(col, 0, cells[static_cast<std::size_t>(col)]);
    }
};

inline TForm1Inspector::Ui ui(const TForm1& f) {
    return TForm1Inspector::ui(f);
}

} // namespace lexitile
