// The rack box and the rack grid, the face-down tile pool, the players with their saved
// racks and the hand-over, and the three-minute turn clock.

#include "app/form1.h"

#include "app/controls.h"
#include "app/seams.h"
#include "game/letters.h"
#include "game/players.h"
#include "game/rack.h"
#include "game/random.h"
#include "game/tile_pool.h"
#include "game/turn_clock.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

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

QString fullTurnText() {
    return ClockText(qint64(TurnSeconds) * 1000);
}

} // namespace

// ---- Rack entry and display ----

void TForm1::MyLettersKeyUp(int /*key*/, Qt::KeyboardModifiers /*shift*/) {
    if (!Timer1->isActive())
        StartClock();
}

void TForm1::MyLettersChange(const QString& accepted, const RackText& edited) {
    const JudgedRackEdit judged = JudgeRackEdit(accepted, edited);
    RackText rack = judged.kept;
    if (!judged.overflow.isEmpty()) {
        // Behind the question the box holds every tile the edit brought, and the grid the
        // seven that "Yes" keeps.
        setRackText({judged.kept.text + judged.overflow, judged.kept.caret});
        ShowRack(judged.kept.text);
        if (!seams().confirm(this, QStringLiteral("Confirm"), OverflowQuestion(judged.overflow)))
            rack = judged.restored;
    }
    setRackText(rack);
    ShowRack(MyLetters->text());
}

void TForm1::setRackText(const RackText& rack) {
    if (rack.text == MyLetters->text())
        return;
    MyLetters->setText(rack.text);
    MyLetters->setCursorPosition(rack.caret);
}

void TForm1::ShowRack(const QString& rack) {
    const auto cells = RackCells(rack);
    for (int col = 0; col < RackSize; ++col)
        MyGrid->setCell(col, 0, cells[static_cast<std::size_t>(col)]);
}

void TForm1::MyGridDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
    paintCellBackground(canvas, *MyGrid, rect);
    const QString cell = MyGrid->cell(col, row);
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
    paintCellBackground(canvas, *TileGrid, rect);
    // Face down: a tile is a black square, whatever its letter; nothing else is drawn.
    if (!CellHoldsTile(TileGrid->cell(col, row)))
        return;
    canvas.setBrush(Qt::black);
    drawCellRectangle(canvas, rect.left() + 2, rect.top() + 2, rect.left() + rect.width() - 2,
                      rect.top() + rect.height() - 2);
}

void TForm1::TileGridMouseUp(Qt::MouseButton /*button*/, Qt::KeyboardModifiers /*shift*/,
                             QPoint pos) {
    if (const std::optional<GridCell> hit = TileGrid->cellAt(pos))
        takePoolTile(*hit);
}

void TForm1::TileGridCellActivated(int col, int row) {
    takePoolTile({col, row});
}

void TForm1::takePoolTile(GridCell cell) {
    const QString tile = TileGrid->cell(cell.col, cell.row);
    if (!CellHoldsTile(tile)) {
        announce(QStringLiteral("Taken already"));
        return;
    }
    QString rack = MyLetters->text();
    if (rack.size() >= RackSize) {
        announceRack(QStringLiteral("Rack full, no tile taken")); // and nothing else is done
        return;
    }
    rack.append(tile.at(0));
    MyLetters->setText(rack);
    ShowRack(rack);
    TileGrid->setCell(cell.col, cell.row, QString(TakenCell));
    --TilesLeft;
    announceRack(QStringLiteral("Took ") +
                 (tile.at(0) == QLatin1Char(' ') ? QStringLiteral("a blank") : tile.left(1)));
}

PoolCells TForm1::poolCells() const {
    PoolCells pool;
    for (int col = 0; col < PoolColumns; ++col)
        for (int row = 0; row < PoolRows; ++row)
            pool[static_cast<std::size_t>(PoolPosition(col, row))] = TileGrid->cell(col, row);
    return pool;
}

void TForm1::showPool(const PoolCells& pool) {
    for (int col = 0; col < PoolColumns; ++col)
        for (int row = 0; row < PoolRows; ++row)
            TileGrid->setCell(col, row, pool[static_cast<std::size_t>(PoolPosition(col, row))]);
}

void TForm1::RefillRack() {
    PoolCells pool = poolCells();
    const int tilesBefore = TilesLeft;
    const QString rack = RefillFromPool(MyLetters->text(), pool, TilesLeft, RandomBelow);
    showPool(pool);
    MyLetters->setText(rack);
    ShowRack(MyLetters->text());
    focusRack();
    const int drawn = tilesBefore - TilesLeft;
    announceRack(drawn == 1 ? QStringLiteral("Drew 1 tile")
                            : QStringLiteral("Drew %1 tiles").arg(drawn));
}

void TForm1::MyLettersDblClick() {
    RefillRack();
    if (!Timer1->isActive())
        StartClock();
}

// ---- Players and turns ----

void TForm1::NbrPlayersGrpClick() {
    const int item = NbrPlayersItems->checkedId();
    if (item < 0)
        return;
    for (int player = 1; player < MaxPlayers; ++player)
        PlayerBtns[static_cast<std::size_t>(player)]->setEnabled(PlayerButtonEnabled(player, item));
    NbrPlayers = item + 1;
    ResetBtnClick();
}

void TForm1::RadioButtonClick(QRadioButton* sender) {
    StopClock();
    PrevPlayer = CurPlayer;
    CurPlayer = sender->property("Tag").toInt();
    Memo2->clear();
    Label1->show(); // still showing the time the clock stopped at
    // When the hand-over itself checks the next player's button, the rack on screen is the
    // hidden one and belongs to nobody: saving it would wipe the next player's tiles.
    if (PrevPlayer >= 0 && !m_handingOver)
        saveShownRack(PrevPlayer);
    if (CurPlayer < 0) {
        // The wait runs on without blocking; its end checks the next player's button, which
        // comes back here for that player and finishes the switch.
        beginHandOver();
        return;
    }
    showClockText(fullTurnText());
    if (SavedRackStartsClock(PlayerTiles[static_cast<std::size_t>(CurPlayer)]))
        StartClock();
    restoreRack(CurPlayer);
    focusRack();
}

void TForm1::checkFirstPlayerAfterReset() {
    // After a reset the rack on screen is player 1's: another player's button left checked
    // would have the next switch save player 1's tiles as that player's. The reset has done
    // what the switch would, and leaves the clock alone, so the button is checked quietly.
    // Start-up's reset leaves "Select next player" checked for the first activation.
    const bool otherPlayerChecked =
        std::any_of(PlayerBtns.begin() + 1, PlayerBtns.end(), [](const QRadioButton* button) {
            return button != nullptr && button->isChecked();
        });
    if (!otherPlayerChecked)
        return;
    const QSignalBlocker quiet(Player1Btn);
    Player1Btn->setChecked(true);
}

void TForm1::focusRack() {
    static_cast<TRackEdit*>(MyLetters)->focusForTyping();
}

void TForm1::beginHandOver() {
    MyLetters->setText(QString(EmptyRackText));
    for (int col = 0; col < RackSize; ++col)
        MyGrid->setCell(col, 0, QStringLiteral("."));
    holdInputDuringHandOver(true);
    WaitBox->show();
    announce(QStringLiteral("Rack hidden. Please wait %1 seconds while the turn is handed on")
                 .arg(HandOverSeconds));
    // Once, so the box and the hidden rack are painted before the first second counts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_handOverSeconds = 0;
    waitOneHandOverSecond();
}

void TForm1::waitOneHandOverSecond() {
    seams().wait(this, 1000, [this] {
        ++m_handOverSeconds;
        ProgressBar1->setValue(HandOverSeconds - m_handOverSeconds);
        if (m_handOverSeconds < HandOverSeconds)
            waitOneHandOverSecond();
        else
            endHandOver();
    });
}

void TForm1::endHandOver() {
    WaitBox->hide();
    holdInputDuringHandOver(false);
    const int next = NextPlayer(PrevPlayer, NbrPlayers);
    CurPlayer = next;
    // Checking the button runs RadioButtonClick for it at once, nested.
    m_handingOver = true;
    PlayerBtns[static_cast<std::size_t>(next)]->setChecked(true);
    m_handingOver = false;
    announceRack(PlayerBtns[static_cast<std::size_t>(next)]->text()); // whose turn, and the rack
}

void TForm1::holdInputDuringHandOver(bool hold) {
    // Every control but the wait box and the boxes that hold it is switched off, so keys,
    // clicks, drops and a screen reader's actions made during the wait reach nothing and
    // are dropped, not kept for the next player. Controls that were off stay off after.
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
    for (QWidget* box = WaitBox; box != this && box->parentWidget(); box = box->parentWidget()) {
        const QList<QWidget*> siblings =
            box->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* control : siblings) {
            if (control == box || !control->isEnabledTo(this))
                continue;
            m_heldControls.append(control);
            control->setEnabled(false);
        }
    }
}

void TForm1::saveShownRack(int player) {
    PlayerTiles[static_cast<std::size_t>(player)] = SaveRack(MyLetters->text());
}

void TForm1::restoreRack(int player) {
    const SavedRack& saved = PlayerTiles[static_cast<std::size_t>(player)];
    MyLetters->setText(RestoredRackText(saved));
    ShowRack(SavedRackSlots(saved));
}

// ---- Turn clock ----

void TForm1::StartClock() {
    TurnEnd = TurnEndFrom(seams().currentDateTime());
    showClockText(fullTurnText());
    Label1->show();
    Timer1->start();
}

void TForm1::showClockText(const QString& text) {
    Label1->setText(text);
    Label1->setAccessibleName(QStringLiteral("Turn clock ") + text);
}

void TForm1::StopClock() {
    Timer1->stop();
    Label1->hide();
}

void TForm1::Timer1Timer() {
    const ClockReading reading = ReadClock(TurnEnd, seams().currentDateTime());
    if (!reading.expired) {
        showClockText(reading.text);
        return;
    }
    StopClock();
    seams().beep();
    announce(QStringLiteral("Time is up"));
}

} // namespace lexitile
