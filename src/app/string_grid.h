#pragma once
// An owner-drawn grid of one-character cells: the widget keeps the cells' strings, lays the
// cells out with one-pixel grid lines between them, and hands the painting of every cell
// and every mouse release to its owner.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace lexitile {

struct GridCell {
    int col = 0;
    int row = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

class TStringGrid : public QWidget {
    Q_OBJECT
public:
    using DrawCellHandler =
        std::function<void(QPainter& canvas, int col, int row, const QRect& rect)>;

    TStringGrid(int colCount, int rowCount, QWidget* parent = nullptr);

    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    // Cell size in device-independent pixels; the widget's size follows from it.
    void setCellSize(int width, int height);
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    static constexpr int GridLineWidth = 1;

    QRect cellRect(int col, int row) const;
    // The cell under a point of the widget, if any (grid lines and the margin hold none).
    std::optional<GridCell> cellAt(QPoint pos) const;

    // The grid's own colour, behind its cells: white, as a window's background.
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void setDrawCellHandler(DrawCellHandler handler) { m_drawCell = std::move(handler); }

    // What assistive technology reads for a cell. The grid itself exposes no cell text:
    // without a describer a cell reads as empty, so a face-down grid stays face down.
    using CellDescriber = std::function<QString(const QString& cellText, GridCell cell)>;
    void setCellDescriber(CellDescriber describer) { m_describeCell = std::move(describer); }
    QString accessibleCellText(int col, int row) const;

    // Lets the keyboard walk the grid: it then takes the focus by Tab and by click, the arrow
    // keys move a marked current cell, and Space or Return activates that cell.
    void setKeyboardCells(bool enabled);
    GridCell currentCell() const { return m_current; }
    void setCurrentCell(GridCell cell);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // A mouse button released whose press the grid saw.
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void cellChanged(int col, int row);
    void cellActivated(int col, int row); // Space or Return on the current cell

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void tellCurrentCellFocused();
    // The current cell with the grid lines around it: where its focus frame is drawn.
    QRect currentFrame() const;
    int index(int col, int row) const { return row * m_cols + col; }

    int m_cols;
    int m_rows;
    int m_cellWidth = 24;
    int m_cellHeight = 24;
    std::vector<QString> m_cells;
    QColor m_color{255, 255, 255};
    bool m_keyboardCells = false;
    bool m_pressed = false; // a mouse button went down on the grid and is not up yet
    GridCell m_current;
    DrawCellHandler m_drawCell;
    CellDescriber m_describeCell;
};

} // namespace lexitile
