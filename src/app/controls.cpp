#include "app/controls.h"

#include "app/focus_mark.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QValidator>

namespace lexitile {

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    if (m_returnActivates && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        emit activated();
        return;
    }
    if (m_keyPressFilter && event->text().size() == 1) {
        const QChar typed = event->text().at(0);
        const QChar taken = m_keyPressFilter(typed);
        if (taken != typed) {
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(taken),
                               event->isAutoRepeat(), static_cast<ushort>(event->count()));
            QPlainTextEdit::keyPressEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    DrawFocusFrame(painter, viewport()->rect(), 2);
}

void TMemo::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    viewport()->update();
}

void TMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}

void TMemo::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

namespace {

// Turns every letter of the edited text into its capital, one character for one, so that
// the caret keeps its place. Text the program sets is not passed through a validator.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override {
        for (QChar& c : input)
            c = c.toUpper();
        return Acceptable;
    }
};

} // namespace

TRackEdit::TRackEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new UpperCaseValidator(this));
}

void TRackEdit::focusForTyping() {
    setFocus(Qt::OtherFocusReason);
    readyForTyping();
}

void TRackEdit::readyForTyping() {
    if (!HoldsTile(text())) {
        selectAll();
    } else {
        deselect();
        setCursorPosition(static_cast<int>(text().size()));
    }
}

void TRackEdit::keyPressEvent(QKeyEvent* event) {
    // A key still held when the next press comes (a repeat that brought no release of its
    // own, or a second key pressed over the first) counts as released first, so that every
    // character is judged on its own and against the text it was typed into.
    if (m_pressed)
        reportPressedKey();
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    m_pressed = PressedKey{event->key(), event->nativeScanCode(), event->modifiers(),
                           InsertedText(before, text())};
}

void TRackEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (!m_pressed)
        return; // pressed somewhere else: in a message box, or before the focus came here
    const bool sameKey = m_pressed->scanCode != 0 && event->nativeScanCode() != 0
                             ? m_pressed->scanCode == event->nativeScanCode()
                             : m_pressed->key == event->key();
    if (!sameKey)
        return;
    m_pressed->modifiers = event->modifiers();
    reportPressedKey();
}

void TRackEdit::reportPressedKey() {
    const PressedKey pressed = *m_pressed;
    m_pressed.reset(); // before reporting: the report may ask a question in a box of its own
    emit keyReleased(pressed.key, pressed.modifiers, pressed.typed);
}

void TRackEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Tabbing in selects the whole text only when there is no tile to lose by typing over it.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        readyForTyping();
}

void TRackEdit::focusOutEvent(QFocusEvent* event) {
    // A key whose release will land elsewhere is judged now, so what it typed never stays.
    if (m_pressed && event->reason() != Qt::PopupFocusReason)
        reportPressedKey();
    QLineEdit::focusOutEvent(event);
}

template <typename Edit> void TRackEdit::reportMouseEdit(Edit&& edit) {
    const QString before = text();
    edit();
    if (text() != before)
        emit editedByMouse(InsertedText(before, text()));
}

void TRackEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void TRackEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection on X11.
    reportMouseEdit([&] { QLineEdit::mouseReleaseEvent(event); });
}

void TRackEdit::contextMenuEvent(QContextMenuEvent* event) {
    reportMouseEdit([&] { QLineEdit::contextMenuEvent(event); });
}

void TRackEdit::dropEvent(QDropEvent* event) {
    reportMouseEdit([&] { QLineEdit::dropEvent(event); });
}

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TLinkLabel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TLinkLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    const QRect text =
        fontMetrics().boundingRect(contentsRect(), static_cast<int>(alignment()), this->text());
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.drawRect(text.adjusted(-3, -1, 2, 0).intersected(rect().adjusted(0, 0, -1, -1)));
}

} // namespace lexitile
