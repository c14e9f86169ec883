#include "app/context_menu_key.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

namespace lexitile {
namespace {

// A context menu opened from the keyboard (Shift+F10 or the Menu key) opens on its first
// item that can be chosen, so that a screen reader says it at once; one opened by the mouse
// opens with none, as menus do.
class KeyboardMenuStart final : public QObject {
public:
    explicit KeyboardMenuStart(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            // The menu shows while the event is handled; what shows later is another's.
            m_pending = true;
            QTimer::singleShot(0, this, [this] { m_pending = false; });
        } else if (event->type() == QEvent::Show && m_pending) {
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                m_pending = false;
                m_opened = menu;
                // Once the menu is up and the main window has been told active again (the
                // menu's grab of the keyboard does that, within a few milliseconds): a screen
                // reader that heard of the window after the item would take the focus for
                // the window's, and say nothing as the menu closes.
                QTimer::singleShot(FirstItemDelayMs, menu, [menu] { activateFirstItem(menu); });
            }
        } else if (event->type() == QEvent::Hide && watched == m_opened) {
            m_opened = nullptr;
            // The focus never left the control the menu was opened on, and the main window
            // is told active again as the menu closes: the control is told focused anew
            // once that is heard, so a screen reader says where the player is.
            QTimer::singleShot(FirstItemDelayMs, this, [] {
                if (QWidget* focused = QApplication::focusWidget()) {
                    QAccessibleEvent focus(focused, QAccessible::Focus);
                    QAccessible::updateAccessibility(&focus);
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int FirstItemDelayMs = 150;

    static void activateFirstItem(QMenu* menu) {
        if (!menu->isVisible() || menu->activeAction())
            return; // closed, or the player has moved in it already
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled() && action->isVisible()) {
                menu->setActiveAction(action);
                return;
            }
        }
    }

    bool m_pending = false;
    QPointer<QMenu> m_opened; // the menu opened from the keyboard, while it is open
};

} // namespace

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
    qApp->installEventFilter(new KeyboardMenuStart(window));
}

} // namespace lexitile
