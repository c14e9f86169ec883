// The rack box and the rack grid, the face-down tile pool, the players with their saved
// racks and the hand-over, and the three-minute turn clock.

#include "app/form1.h"

#include "app/controls.h"
#include "app/seams.h"
#include "app/string_grid.h"
#include "game/letters.h"
#include "game/rack.h"
#include "game/tile_pool.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>

namespace lexitile {
namespace {

// Fills and outlines the rectangle that covers the pixels from (left, top) up to, not
// including, (right, bottom), with the painter's brush and pen as they stand.
void drawCellRectangle(QPainter& canvas, int left, int top, int right, int bottom) {
    canvas.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

// The cell's own background: the grid's colour, outlined with the pen the grid handed us.
void paintCellBackground(QPainter& canvas, const TStringGrid& grid, const QRect& rect) {
    canvas.setBrush(grid.color());
    drawCellRectangle(canvas, rect.left(), rect.top(), rect.left() + rect.width(),
                      rect.top() + rect.height());
}

void setFontPointSize(QPainter& canvas, qreal points) {
    QFont font = canvas.font();
    font.setPointSizeF(points);
    canvas.setFont(font);
}

// Writes text with its top left corner at the point, on the painter's background.
void writeText(QPainter& canvas, QPoint topLeft, const QString& text) {
    const QRect box(topLeft, QSize(canvas.fontMetrics().horizontalAdvance(text) + 1,
                                   canvas.fontMetrics().height()));
    canvas.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

} // namespace

// ---- Rack entry and display ----

void TForm1::MyLettersKeyUp(int /*key*/, Qt::KeyboardModifiers /*shift*/) {
    m_game.keyReleasedInRack(); // the first key of a turn starts the clock
}

void TForm1::MyLettersChange(const RackText& edited) {
    m_game.editRack(edited, [this](const QString& question) {
        return seams().confirm(this, QStringLiteral("Confirm"), question);
    });
}

void TForm1::showRackText(const RackText& rack) {
    if (rack.text == m_rackBox->text())
        return;
    m_rackBox->setText(rack.text);
    m_rackBox->setCursorPosition(rack.caret);
}

void TForm1::MyGridDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
    paintCellBackground(canvas, *m_rackGrid, rect);
    const QString cell = m_rackGrid->cell(col, row);
    if (cell.isEmpty() || !IsTileChar(cell.at(0)))
        return; // ".", "0" and NUL are empty slots
    const QChar tile = cell.at(0);
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();

    canvas.setBrush(Qt::black);
    drawCellRectangle(canvas, left + 1, top + 1, right - 1, bottom - 1);

    // Text goes yellow on the black brush.
    canvas.setPen(Qt::yellow);
    canvas.setBackgroundMode(Qt::OpaqueMode);
    canvas.setBackground(Qt::black);
    setFontPointSize(canvas, fontPoints(12));
    writeText(canvas, QPoint(left + scaled(6), top + scaled(8)), QString(tile));

    setFontPointSize(canvas, fontPoints(8));
    const int value = RackTileValue(tile);
    writeText(canvas, QPoint(right - scaled(RackValueRightInset(value)), top + scaled(2)),
              QString::number(value));
}

// ---- Tile pool ----

void TForm1::TileGridDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
    paintCellBackground(canvas, *m_poolGrid, rect);
    // Face down: a tile is a black square, whatever its letter; nothing else is drawn.
    if (!CellHoldsTile(m_poolGrid->cell(col, row)))
        return;
    canvas.setBrush(Qt::black);
    drawCellRectangle(canvas, rect.left() + 2, rect.top() + 2, rect.left() + rect.width() - 2,
                      rect.top() + rect.height() - 2);
}

void TForm1::TileGridMouseUp(Qt::MouseButton /*button*/, Qt::KeyboardModifiers /*shift*/,
                             QPoint pos) {
    if (!pressedThisTurn(m_poolGrid))
        return; // pressed in a turn that is over, or during the wait
    if (const std::optional<GridCell> hit = m_poolGrid->cellAt(pos))
        takePoolTile(*hit);
}

void TForm1::TileGridCellActivated(int col, int row) {
    takePoolTile({col, row});
}

void TForm1::takePoolTile(GridCell cell) {
    const int position = PoolPosition(cell.col, cell.row);
    const QString tile = m_game.pool()[static_cast<std::size_t>(position)];
    switch (m_game.takePoolTile(position)) {
    case Game::PoolTake::Refused:
        return;
    case Game::PoolTake::NoTile:
        announce(QStringLiteral("Taken already"));
        return;
    case Game::PoolTake::RackFull:
        announceRack(QStringLiteral("Rack full, no tile taken"));
        return;
    case Game::PoolTake::Taken:
        announceRack(QStringLiteral("Took ") +
                     (tile.at(0) == QLatin1Char(' ') ? QStringLiteral("a blank") : tile.left(1)));
        return;
    }
}

void TForm1::MyLettersDblClick() {
    const std::optional<int> drawn = m_game.drawTiles();
    if (!drawn)
        return;
    focusRack();
    announceRack(*drawn == 1 ? QStringLiteral("Drew 1 tile")
                             : QStringLiteral("Drew %1 tiles").arg(*drawn));
}

// ---- Players and turns ----

void TForm1::NbrPlayersGrpClick() {
    const int item = m_playerCountItems->checkedId();
    if (item >= 0 && m_game.setPlayerCount(item + 1))
        announceNewGame();
}

void TForm1::RadioButtonClick(int player) {
    if (!m_game.selectPlayer(player))
        return;
    if (m_game.phase() != GamePhase::HandOver) {
        focusRack();
        return;
    }
    announce(QStringLiteral("Rack hidden. Please wait %1 seconds while the turn is handed on")
                 .arg(Game::HandOverSeconds));
    // Once, so the box and the hidden rack are painted before the first second counts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    waitOneHandOverSecond();
}

void TForm1::focusRack() {
    m_rackBox->focusForTyping();
}

void TForm1::waitOneHandOverSecond() {
    // The wait runs on without blocking: the window paints and answers screen readers, and
    // the game refuses whatever is asked of it meanwhile.
    seams().wait(this, 1000, [this] {
        if (m_game.passHandOverSecond()) {
            waitOneHandOverSecond();
            return;
        }
        if (m_game.phase() != GamePhase::Turn)
            return;
        focusRack();
        announceRack(m_playerButtons[static_cast<std::size_t>(m_game.currentPlayer())]
                         ->text()); // whose turn, and the rack
    });
}

void TForm1::holdInputDuringHandOver(bool hold) {
    // Every control but the wait box and the boxes that hold it is switched off, so that a
    // screen reader tells them off and the pointer and keys reach none of them. The game
    // refuses what comes anyway. Controls that were off stay off after.
    if (!hold) {
        for (const QPointer<QWidget>& control : std::as_const(m_heldControls))
            if (control)
                control->setEnabled(true);
        m_heldControls.clear();
        return;
    }
    // The focus goes first: switched off under it, it would hop from control to control,
    // each read out by a screen reader, and come to rest on one that takes no keys.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    for (QWidget* box = m_waitBox; box != this && box->parentWidget(); box = box->parentWidget()) {
        const QList<QWidget*> siblings =
            box->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* control : siblings) {
            // A hidden control takes no input; switched off, it would only swamp a screen
            // reader with changes that tell nothing (the closed find and filter bars).
            if (control == box || control->isHidden() || !control->isEnabledTo(this))
                continue;
            m_heldControls.append(control);
            control->setEnabled(false);
        }
    }
}

// ---- Turn clock ----

void TForm1::Timer1Timer() {
    if (m_game.tickClock() != Game::ClockTick::Expired)
        return;
    seams().beep();
    announce(QStringLiteral("Time is up"));
}

} // namespace lexitile
