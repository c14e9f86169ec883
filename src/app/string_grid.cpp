#include "app/string_grid.h"

#include "app/focus_mark.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace lexitile {
namespace {

const QColor GridLineColour(192, 192, 192);

// One cell of a grid as assistive technology sees it: a table cell whose name is what the
// grid's owner chose to tell about it.
class GridCellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCellAccessible(TStringGrid* grid, int col, int row)
        : m_grid(grid), m_col(col), m_row(row) {}

    bool isValid() const override { return !m_grid.isNull(); }
    // A cell has no QObject of its own, which is why it is registered by hand in
    // GridAccessible::child() and not found through an object.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return m_grid ? QAccessible::queryAccessibleInterface(m_grid.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!m_grid || t != QAccessible::Name)
            return {};
        return m_grid->accessibleCellText(m_col, m_row);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_grid)
            return {};
        const QRect cell = m_grid->cellRect(m_col, m_row);
        return {m_grid->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (m_grid && m_grid->focusPolicy() != Qt::NoFocus) {
            state.focusable = true;
            // The keyboard focus belongs to the whole grid; a cell counts as focused when the grid
            // has it and the cell is the current one.
            state.focused = m_grid->hasFocus() && m_grid->currentCell() == GridCell{m_col, m_row};
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_col; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // Becomes null when the grid is destroyed. Assistive technology may still hold the cell then,
    // so the methods that need the grid test this first.
    QPointer<TStringGrid> m_grid;
    int m_col;
    int m_row;
};

// The grid as a table of cells, read row by row.
class GridAccessible final : public QAccessibleWidget {
public:
    explicit GridAccessible(TStringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}

    int childCount() const override { return grid()->colCount() * grid()->rowCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A new entry holds id 0, which means the cell has no object yet. Later calls find the id
        // and return the same object, so a cell keeps one identity. Indexes run along the rows:
        // with 5 columns, index 7 is column 2, row 1.
        auto& id = m_cellIds[index];
        if (!id) {
            const int col = index % grid()->colCount();
            const int row = index / grid()->colCount();
            id = QAccessible::registerAccessibleInterface(new GridCellAccessible(grid(), col, row));
        }
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Looks only through cells already handed out by child(); a cell not yet made has no
        // interface that a caller could pass in.
        for (auto it = m_cellIds.cbegin(); it != m_cellIds.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const auto cell = grid()->cellAt(grid()->mapFromGlobal(QPoint(x, y)));
        return cell ? child(cell->row * grid()->colCount() + cell->col) : nullptr;
    }
    ~GridAccessible() override {
        // Hand-registered interfaces are not tied to the life of a QObject, so they are released
        // here, or they would stay in Qt's registry.
        for (const QAccessible::Id id : std::as_const(m_cellIds))
            QAccessible::deleteAccessibleInterface(id);
    }

private:
    TStringGrid* grid() const { return static_cast<TStringGrid*>(widget()); }
    mutable QHash<int, QAccessible::Id> m_cellIds;
};

QAccessibleInterface* gridAccessibleFactory(const QString& className, QObject* object) {
    // Qt asks with the class name from the meta-object, namespace included; renaming or moving the
    // class without changing this string would leave the grid without its cells. Null lets Qt go
    // on to other factories.
    if (className == QLatin1String("lexitile::TStringGrid") && object && object->isWidgetType())
        return new GridAccessible(static_cast<TStringGrid*>(object));
    return nullptr;
}

} // namespace

TStringGrid::TStringGrid(int colCount, int rowCount, QWidget* parent)
    : QWidget(parent), m_cols(colCount), m_rows(rowCount),
      m_cells(static_cast<std::size_t>(colCount * rowCount)) {
    // Qt does not clear the background for this widget, so paintEvent() has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
    // The static makes this run once per process, however many grids are made; the factory serves
    // them all.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(gridAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

QString TStringGrid::accessibleCellText(int col, int row) const {
    return m_describeCell ? m_describeCell(cell(col, row), GridCell{col, row}) : QString();
}

QString TStringGrid::cell(int col, int row) const {
    // Both coordinates are tested, not just the index: in a grid 5 wide, column 5 of row 0 would
    // otherwise read column 0 of row 1.
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return {};
    return m_cells[static_cast<std::size_t>(index(col, row))];
}

void TStringGrid::setCell(int col, int row, const QString& text) {
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return;
    QString& slot = m_cells[static_cast<std::size_t>(index(col, row))];
    // The same text again causes neither a repaint nor a signal, so a cellChanged listener that
    // writes the value back does not loop.
    if (slot == text)
        return;
    slot = text;
    update(cellRect(col, row));
    emit cellChanged(col, row);
}

void TStringGrid::setCellSize(int width, int height) {
    m_cellWidth = width;
    m_cellHeight = height;
    resize(sizeHint());
    updateGeometry();
    update();
}

QRect TStringGrid::cellRect(int col, int row) const {
    // A line comes before each cell and one after the last. With cells 24 wide, column 2 starts at
    // 1 + 2 * 25 = 51 and ends at 74, between the lines at 50 and 75.
    const int left = GridLineWidth + col * (m_cellWidth + GridLineWidth);
    const int top = GridLineWidth + row * (m_cellHeight + GridLineWidth);
    return {left, top, m_cellWidth, m_cellHeight};
}

std::optional<GridCell> TStringGrid::cellAt(QPoint pos) const {
    for (int col = 0; col < m_cols; ++col) {
        for (int row = 0; row < m_rows; ++row) {
            if (cellRect(col, row).contains(pos))
                return GridCell{col, row};
        }
    }
    return std::nullopt;
}

QSize TStringGrid::sizeHint() const {
    return {GridLineWidth + m_cols * (m_cellWidth + GridLineWidth),
            GridLineWidth + m_rows * (m_cellHeight + GridLineWidth)};
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    QPainter canvas(this);
    canvas.fillRect(rect(), m_color);
    canvas.setPen(GridLineColour);
    for (int col = 0; col <= m_cols; ++col) {
        const int x = col * (m_cellWidth + GridLineWidth);
        canvas.drawLine(x, 0, x, height() - 1);
    }
    for (int row = 0; row <= m_rows; ++row) {
        const int y = row * (m_cellHeight + GridLineWidth);
        canvas.drawLine(0, y, width() - 1, y);
    }
    for (int col = 0; col < m_cols; ++col) {
        for (int row = 0; row < m_rows; ++row) {
            const QRect cellArea = cellRect(col, row);
            // Cells outside the area to repaint are skipped, which keeps a one-cell update cheap.
            // With no handler set, only background and lines appear.
            if (!event->rect().intersects(cellArea) || !m_drawCell)
                continue;
            // Whatever pen, brush or clip the handler leaves behind is undone by restore(), so it
            // cannot reach the next cell or the focus frame.
            canvas.save();
            canvas.setClipRect(cellArea);
            canvas.setPen(Qt::black); // the canvas's own pen, as the cell handlers expect
            canvas.setBrush(Qt::NoBrush);
            m_drawCell(canvas, col, row, cellArea);
            canvas.restore();
        }
    }
    // Drawn after the cells, since it covers their outermost pixels and would be painted over
    // otherwise.
    if (m_keyboardCells && hasFocus()) {
        // The current cell is framed two pixels deep: the grid lines around it and the cell's
        // outermost pixels, clear of the tile drawn inside and of the neighbouring cells.
        DrawFocusFrame(canvas, currentFrame(), GridLineWidth + 1);
    }
}

QRect TStringGrid::currentFrame() const {
    return cellRect(m_current.col, m_current.row)
        .adjusted(-GridLineWidth, -GridLineWidth, GridLineWidth, GridLineWidth);
}

void TStringGrid::setColor(const QColor& color) {
    m_color = color;
    update();
}

void TStringGrid::setKeyboardCells(bool enabled) {
    m_keyboardCells = enabled;
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

void TStringGrid::setCurrentCell(GridCell cell) {
    // Moves past an edge stop there, so callers may pass a cell outside the grid. The grid must
    // have at least one column and one row, as clamp needs its upper bound not below the lower.
    cell.col = std::clamp(cell.col, 0, m_cols - 1);
    cell.row = std::clamp(cell.row, 0, m_rows - 1);
    if (cell == m_current)
        return;
    // Asked for before the change, because currentFrame() follows m_current: this clears the old
    // frame, and the second call draws the new one.
    update(currentFrame());
    m_current = cell;
    update(currentFrame());
    // Without the focus nothing is told now; focusInEvent() tells the cell when the focus arrives.
    if (hasFocus())
        tellCurrentCellFocused();
}

void TStringGrid::tellCurrentCellFocused() {
    // With no assistive technology listening, the cell objects are not even made.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* gridInterface = QAccessible::queryAccessibleInterface(this);
    if (QAccessibleInterface* cellInterface =
            gridInterface ? gridInterface->child(index(m_current.col, m_current.row)) : nullptr) {
        QAccessibleEvent focused(cellInterface, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    if (!m_keyboardCells) {
        QWidget::keyPressEvent(event);
        return;
    }
    // May step off the grid, to column -1 for instance; setCurrentCell() brings it back, so Left
    // in column 0 stays put and does not wrap to the row above.
    GridCell next = m_current;
    switch (event->key()) {
    case Qt::Key_Left:
        --next.col;
        break;
    case Qt::Key_Right:
        ++next.col;
        break;
    case Qt::Key_Up:
        --next.row;
        break;
    case Qt::Key_Down:
        ++next.row;
        break;
    case Qt::Key_Home:
        next = {0, m_current.row};
        break;
    case Qt::Key_End:
        next = {m_cols - 1, m_current.row};
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key activates once. Its repeats are still swallowed by the return below, not
        // passed on to the parent.
        if (!event->isAutoRepeat())
            emit cellActivated(m_current.col, m_current.row);
        return;
    default:
        // Keys the grid has no use for go to the base class, which lets the parent widget have
        // them.
        QWidget::keyPressEvent(event);
        return;
    }
    setCurrentCell(next);
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update(currentFrame());
    // Follows the base class so that the reader's focus ends on the current cell and not on the
    // grid as a whole.
    tellCurrentCellFocused();
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update(currentFrame());
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    if (m_keyboardCells) {
        if (const auto hit = cellAt(event->position().toPoint()))
            setCurrentCell(*hit);
    }
    QWidget::mousePressEvent(event);
}

void TStringGrid::changeEvent(QEvent* event) {
    // Switched off, the grid sees no release of a button pressed before.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_pressed = false;
    QWidget::changeEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    // A release whose press went elsewhere (or came while the grid was switched off) is
    // no click.
    if (std::exchange(m_pressed, false))
        emit mouseReleased(event->button(), event->modifiers(), event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}

} // namespace lexitile
