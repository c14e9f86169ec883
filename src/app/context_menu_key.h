#pragma once
// Shift+F10 opens the focused control's context menu, as the Menu key does: many laptop
// keyboards have no Menu key, and Shift+F10 is the other key desktops give for it. A menu
// opened by either key opens on its first item, which a screen reader then says.

class QWidget;

namespace lexitile {

// Makes Shift+F10 open the context menu of whichever control of window has the focus, and
// every context menu opened from the keyboard open on its first item that can be chosen.
void OpenContextMenusWithShiftF10(QWidget* window);

} // namespace lexitile
