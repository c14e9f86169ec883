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
// click that gives it the focus; a double-click is one click) and can replace a typed character
// before taking it. Tab moves the focus on, as in every other control, instead of typing a tab.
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
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override; // the text, framed while it has the focus
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    KeyPressFilter m_keyPressFilter;
    bool m_returnActivates = false;
    bool m_releaseEndsDoubleClick = false;
};

// The one-line rack box: every letter that reaches it, typed or pasted, becomes a capital.
// Every edit that the player makes, whatever makes it (keys, a paste by keys, menu or middle
// button, a drop, an input method or a dead key, cut, undo), is reported once it is done,
// with the rack it found, so that the window can hold the rack's rules on the state itself.
// Text the program sets is the rack from then on and is not reported. Each key the box took
// is also reported when the key is released; a key whose press went elsewhere (to a message
// box, to the control the focus came from) is not. A held key's repeats are reported one by
// one, as separate keys.
class TRackEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TRackEdit(QWidget* parent = nullptr);

    // Gives the box the focus ready for typing: a rack without tiles (dots only, or nothing)
    // is selected, so the first letter replaces it; a rack with tiles gets the caret at its
    // end, so typing adds to it.
    void focusForTyping();
    // A key pressed before now is not reported when it is released: it belonged to a turn
    // that is over.
    void forgetPressedKey() { m_pressed.reset(); }

signals:
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    // accepted: the rack before the edit; edited: the text and caret the edit left. What the
    // handler leaves in the box is the rack the next edit is judged against.
    void edited(const QString& accepted, const lexitile::RackText& edited);
    void doubleClicked(); // with the left button only

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void deselectQuietly(); // no selection change told to screen readers
    struct PressedKey {
        int key = 0;
        quint32 scanCode = 0; // 0 where the platform gives none
        Qt::KeyboardModifiers modifiers;
    };
    void readyForTyping();
    void reportPressedKey();
    void noteTextChange(bool byEdit);
    void reportEdit();

    std::optional<PressedKey> m_pressed; // taken by this box, not yet reported
    QString m_accepted;                  // the rack before the edit not yet reported
    bool m_editPending = false;          // the player changed the text since the last report
    bool m_changeIsEdit = false;         // the change being announced is the player's
    int m_eventDepth = 0;                // events of this box being handled, nested
    bool m_dragOpen = false;             // a drop came from a drag of ours, not yet over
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
