#include "string_grid.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

namespace lexitile {

TStringGrid::TStringGrid(int colCount, int rowCount, QWidget* parent)
    : QWidget(parent), m_cols(colCount), m_rows(rowCount),
      m_cells(static_cast<std::size_t>(colCount * rowCount)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    resize(sizeHint());
}

QString TStringGrid::cell(int col, int row) const {
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return {};
    return m_cells[static_cast<std::size_t>(index(col, row))];
}

void TStringGrid::setCell(int col, int row, const QString& text) {
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return;
    QString& slot = m_cells[static_cast<std::size_t>(index(col, row))];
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
    canvas.fillRect(rect(), palette().color(QPalette::Window));
    canvas.setPen(palette().color(QPalette::Mid));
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
            if (!event->rect().intersects(cellArea) || !m_drawCell)
                continue;
            canvas.save();
            canvas.setClipRect(cellArea);
            canvas.setPen(Qt::black); // the canvas's own pen, as the cell handlers expect
            canvas.setBrush(Qt::NoBrush);
            m_drawCell(canvas, col, row, cellArea);
            canvas.restore();
        }
    }
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event->button(), event->modifiers(), event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}

} // namespace lexitile
