#pragma once
// Small subclasses of Qt's editors that report the events the window's handlers need
// after the control has applied the event itself, as the handlers expect.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

namespace lexitile {

// A multi-line text box that reports a click (a mouse release in its text area, also the
// click that gives it the focus) and can replace a typed character before taking it.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    using KeyPressFilter = std::function<QChar(QChar typed)>;
    explicit TMemo(QWidget* parent = nullptr);
    void setKeyPressFilter(KeyPressFilter filter) { m_keyPressFilter = std::move(filter); }

signals:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KeyPressFilter m_keyPressFilter;
};

// The one-line rack box: every letter that reaches it, typed or pasted, becomes a capital;
// it reports key releases and double-clicks once it has handled them.
class TRackEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TRackEdit(QWidget* parent = nullptr);

signals:
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void doubleClicked();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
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
};

} // namespace lexitile
