#include "app/controls.h"

#include "app/focus_mark.h"

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QValidator>

#include <utility>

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
    if (event->button() != Qt::LeftButton)
        return;
    // The second click of a double-click belongs to the gesture the first one reported.
    if (!std::exchange(m_releaseEndsDoubleClick, false))
        emit clicked();
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        m_releaseEndsDoubleClick = true;
}

namespace {

// Turns every letter of the edited text into its capital, one character for one, so that
// the caret keeps its place. Text the program sets is not passed through a validator.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override {
        input = RackCapitals(input);
        return Acceptable;
    }
};

} // namespace

TRackEdit::TRackEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new UpperCaseValidator(this));
    // An edit announces itself with textEdited and then textChanged; the program's own
    // setText only with textChanged.
    connect(this, &QLineEdit::textEdited, this, [this] { m_changeIsEdit = true; });
    connect(this, &QLineEdit::textChanged, this,
            [this] { noteTextChange(std::exchange(m_changeIsEdit, false)); });
}

void TRackEdit::noteTextChange(bool byEdit) {
    if (!byEdit) {
        m_accepted = text();
        return;
    }
    m_editPending = true;
    // An edit made outside the box's own events (the context menu's Paste, Cut, Delete) is
    // reported once the menu is done; the box's own events report at their end.
    QMetaObject::invokeMethod(this, &TRackEdit::reportEdit, Qt::QueuedConnection);
}

bool TRackEdit::event(QEvent* event) {
    // A key press, an input method's text, a middle click or a drop may change the text
    // several times (a drag within the box inserts, then removes): the rules judge the text
    // the whole event leaves.
    ++m_eventDepth;
    const bool handled = QLineEdit::event(event);
    --m_eventDepth;
    reportEdit();
    return handled;
}

void TRackEdit::dropEvent(QDropEvent* event) {
    QLineEdit::dropEvent(event);
    // A drag that started in this program holds the pointer and the keys until its drop is
    // over: a question asked before then could not be answered. The edit is reported when
    // the drag ends.
    QObject* source = event->source();
    QDrag* drag =
        source ? source->findChild<QDrag*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (drag == nullptr || m_dragOpen)
        return;
    m_dragOpen = true;
    connect(drag, &QObject::destroyed, this, [this] {
        m_dragOpen = false;
        reportEdit();
    });
}

void TRackEdit::reportEdit() {
    if (!m_editPending || m_eventDepth > 0 || m_dragOpen)
        return;
    m_editPending = false;
    emit edited(m_accepted, RackText{text(), cursorPosition()});
    m_accepted = text();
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
    // own, or a second key pressed over the first) counts as released first.
    if (m_pressed)
        reportPressedKey();
    QLineEdit::keyPressEvent(event);
    m_pressed = PressedKey{event->key(), event->nativeScanCode(), event->modifiers()};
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
    m_pressed.reset();
    emit keyReleased(pressed.key, pressed.modifiers);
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
    // A key whose release will land elsewhere counts as released now.
    if (m_pressed && event->reason() != Qt::PopupFocusReason)
        reportPressedKey();
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
        !hasSelectedText()) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    // The box lets its selection go as the focus leaves, as every line edit does, but
    // quietly: told to a screen reader after the focus has moved on, it would be read as
    // "text unselected" over the control the player has just reached.
    deselectQuietly();
    QFocusEvent selectionKept(event->type(), Qt::PopupFocusReason);
    QLineEdit::focusOutEvent(&selectionKept);
}

void TRackEdit::deselectQuietly() {
    // The line edit tells screen readers of a selection change when its text control
    // signals one; the control alone is kept quiet, and the box repainted by hand.
    QObject* control = nullptr;
    for (QObject* child : children()) {
        if (child->inherits("QWidgetLineControl"))
            control = child;
    }
    const QSignalBlocker quiet(control);
    deselect();
    update();
}

void TRackEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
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
