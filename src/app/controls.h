#pragma once
// Small subclasses of Qt's editors that report the events the window's handlers need
// after the control has applied the event itself, as the handlers expect.

#include "game/rack.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <optional>

namespace lexitile {

// A multi-line text box that reports a click (a mouse release in its text area, also the
// click that gives it the focus) and can replace a typed character before taking it. Tab
// moves the focus on, as in every other control, instead of typing a tab.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    using KeyPressFilter = std::function<QChar(QChar typed)>;
    explicit TMemo(QWidget* parent = nullptr);
    void setKeyPressFilter(KeyPressFilter filter) { m_keyPressFilter = std::move(filter); }
    // Return and Enter, with any modifier, report activated() and type no line break.
    void setReturnActivates(bool activates) { m_returnActivates = activates; }

signals:
    void clicked();
    void activated();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override; // the text, framed while it has the focus
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    KeyPressFilter m_keyPressFilter;
    bool m_returnActivates = false;
};

// The one-line rack box: every letter that reaches it, typed or pasted, becomes a capital.
// It reports each key it took when the key is released, with what the key's press typed; a
// key whose press went elsewhere (to a message box, to the control the focus came from) is
// not reported. A held key's repeats are reported one by one, as separate keys.
class TRackEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TRackEdit(QWidget* parent = nullptr);

    // Gives the box the focus ready for typing: a rack without tiles (dots only, or nothing)
    // is selected, so the first letter replaces it; a rack with tiles gets the caret at its
    // end, so typing adds to it.
    void focusForTyping();

signals:
    void keyReleased(int key, Qt::KeyboardModifiers modifiers, const lexitile::TypedText& typed);
    // The mouse changed the text: a paste from the menu or the selection, or a drop.
    void editedByMouse(const lexitile::TypedText& typed);
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct PressedKey {
        int key = 0;
        quint32 scanCode = 0; // 0 where the platform gives none
        Qt::KeyboardModifiers modifiers;
        TypedText typed;
    };
    void readyForTyping();
    void reportPressedKey();
    template <typename Edit> void reportMouseEdit(Edit&& edit);

    std::optional<PressedKey> m_pressed; // taken by this box, not yet reported
};

// A line of text that acts as a link: a hand cursor, and a click when the button is
// released over it.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override; // the text, framed while it has the focus
};

} // namespace lexitile
