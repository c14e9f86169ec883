#pragma once
// How a control the keyboard is on is marked, where the style marks nothing of its own (the
// text boxes, the tile pool's current cell): a frame in one strong blue, plain on white, on
// the pale help colours, on black tiles and on the brown panel alike.

#include <QColor>
#include <QPainter>
#include <QRect>

namespace lexitile {

inline QColor FocusMarkColour() {
    return {0, 102, 204};
}

// Fills a frame depth pixels deep just inside the rectangle.
inline void DrawFocusFrame(QPainter& painter, const QRect& outer, int depth) {
    const QColor colour = FocusMarkColour();
    painter.fillRect(outer.left(), outer.top(), outer.width(), depth, colour);
    painter.fillRect(outer.left(), outer.bottom() - depth + 1, outer.width(), depth, colour);
    painter.fillRect(outer.left(), outer.top(), depth, outer.height(), colour);
    painter.fillRect(outer.right() - depth + 1, outer.top(), depth, outer.height(), colour);
}

} // namespace lexitile
