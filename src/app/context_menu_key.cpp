#include "app/context_menu_key.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QShortcut>
#include <QWidget>

namespace lexitile {

void OpenContextMenusWithShiftF10(QWidget* window) {
    auto* key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [window] {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || !focused->isEnabled() || focused->window() != window)
            return;
        // The event the Menu key makes: from the keyboard, at the caret (or the control's
        // middle, where it has none), so the menu opens where the player is working.
        const QRect caret = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint at = caret.isValid() ? caret.center() : focused->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at),
                                QApplication::keyboardModifiers());
        QApplication::sendEvent(focused, &event);
    });
}

} // namespace lexitile
