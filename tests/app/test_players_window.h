#pragma once
// A started window for the rack, pool, players and clock tests: fake seams installed, the
// window shown and activated (so player 1 is selected), and small helpers to type into the
// rack, click pool cells and read the pool.

#include "app/form1.h"
#include "fake_seams.h"
#include "form1_inspector.h"
#include "game/letters.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>

namespace lexitile::testing {

struct StartedWindow {
    FakeSeams fake;
    TForm1 form{smallWordList()};

    StartedWindow() {
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the window did not become active");
    }

    // Puts text into the rack box as a paste over all of it would, with the caret at the
    // given place (-1: at the end); the game judges it as any edit.
    void setRack(const QString& text, int caret = -1) {
        TForm1Inspector::editRack(form, text, caret < 0 ? int(text.size()) : caret);
    }

    QString rackGrid() const {
        QString cells;
        for (int col = 0; col < 7; ++col)
            cells += ui(form).rackGrid->cell(col, 0);
        return cells;
    }

    // Clicks the middle of a pool cell, as the user would.
    void clickPoolCell(int col, int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(ui(form).poolGrid, button, {},
                          ui(form).poolGrid->cellRect(col, row).center());
    }

    int poolTiles() const {
        int count = 0;
        for (int col = 0; col < 10; ++col)
            for (int row = 0; row < 10; ++row)
                count += IsTileCharCell(ui(form).poolGrid->cell(col, row)) ? 1 : 0;
        return count;
    }

    // All pool cells column by column, as one string.
    QString poolLayout() const {
        QString layout;
        for (int col = 0; col < 10; ++col)
            for (int row = 0; row < 10; ++row)
                layout += ui(form).poolGrid->cell(col, row);
        return layout;
    }

    void selectPlayerCount(int players) { ui(form).playerCountItems->button(players - 1)->click(); }

    bool clockRunning() const { return ui(form).clockTimer->isActive(); }
    QString clockLabel() const { return ui(form).clockLabel->text(); }
    bool clockShown() const { return ui(form).clockLabel->isVisibleTo(&form); }

    // Ends the held waits one by one, with the events between them handled, until none is
    // left: the hand-over's seconds as they pass.
    void endHeldWaitsUntilDone() {
        while (fake.endHeldWait())
            QCoreApplication::processEvents();
    }

    // One tick of the timer after the fake clock has moved on.
    void tickAfter(int milliseconds) {
        fake.now = fake.now.addMSecs(milliseconds);
        form.Timer1Timer();
    }

    static bool IsTileCharCell(const QString& cell) {
        return !cell.isEmpty() && IsTileChar(cell.at(0));
    }
};

// The character of code 0 that fills a saved rack's slots past its end.
inline QString nul(int count = 1) {
    return QString(count, QChar(u'\0'));
}

} // namespace lexitile::testing
