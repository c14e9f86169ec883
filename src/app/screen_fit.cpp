/*
 * Works out, from sizes alone, how far a window must shrink and where it goes; no state is kept.
 */
#include "app/screen_fit.h"

#include <algorithm>

namespace lexitile {

double FitFactor(QSize window, QSize frame, QSize available) {
    if (window.isEmpty() || available.isEmpty())
        return 1.0;
    // The frame does not shrink, so it comes off the area first: 816 free less 16, for a 1000 wide
    // window, gives 0.8.
    const double width = double(available.width() - frame.width()) / window.width();
    const double height = double(available.height() - frame.height()) / window.height();
    return std::clamp(std::min(width, height), 0.1, 1.0);
}

QPoint PlaceOnArea(QSize window, QSize frame, const QRect& available) {
    const QSize outer = window + frame;
    int x = available.left() + (available.width() - window.width()) / 2;
    int y = available.top() + (available.height() - window.height()) / 2;
    x = std::min(x, available.left() + available.width() - outer.width());
    y = std::min(y, available.top() + available.height() - outer.height());
    // Applied last, so the top left edge wins when the window is too big.
    return {std::max(x, available.left()), std::max(y, available.top())};
}

} // namespace lexitile
