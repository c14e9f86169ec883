#pragma once
// Shift+F10 opens the focused control's context menu, as the Menu key does: many laptop
// keyboards have no Menu key, and Shift+F10 is the other key desktops give for it.

class QWidget;

namespace lexitile {

// Makes Shift+F10 open the context menu of whichever control of window has the focus.
void OpenContextMenusWithShiftF10(QWidget* window);

} // namespace lexitile
