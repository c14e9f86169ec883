#pragma once
// Fitting the window's design to the screen it opens on: how far the whole layout must
// shrink so that the window, frame and all, lies inside the screen's free area, and where
// the window goes on that area.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace lexitile {

// The window's design: its client area in pixels at 120 pixels per inch.
inline constexpr int DesignDpi = 120;
inline constexpr int DesignClientWidth = 1148;
inline constexpr int DesignClientHeight = 756;

// What a window manager adds around the client area before the window is shown and its
// real frame is known: a title bar and thin borders, in pixels at 96 pixels per inch.
inline constexpr QSize FrameAllowanceAt96Dpi{16, 40};

// The factor (at most 1) by which a window of the given size, with the given frame around
// it, must shrink to fit inside the available area. A window that fits keeps its size.
double FitFactor(QSize window, QSize frame, QSize available);

// The top left corner for a window of the given size: centred on the available area, then
// moved in so that its frame ends inside the area, and never above or left of the area's
// top left corner, so that the title bar stays reachable.
QPoint PlaceOnArea(QSize window, QSize frame, const QRect& available);

} // namespace lexitile
