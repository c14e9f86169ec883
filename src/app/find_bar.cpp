/*
 * Searches the document of m_box and selects each match with the box's own text cursor, so that
 * selection is the only record of where the search stands. Typing searches again from its start,
 * while the buttons and keys step on from it through findNext. Both paths meet in findFrom, which
 * goes round the end of the list when needed, sets the status and emits told. An event filter
 * handles the keys of the find field and keeps the bar under the box.
 */
#include "app/find_bar.h"

#include "app/rack_accessible.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

namespace lexitile {

namespace {

// The description does double duty: a screen reader gets it as the description, and the mouse user
// sees it as the tooltip that names the keys.
QToolButton* barButton(QWidget* parent, const QString& text, const QString& name,
                       const QString& description) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAccessibleName(name);
    button->setAccessibleDescription(description);
    button->setToolTip(description);
    return button;
}

} // namespace

FindBar::FindBar(QPlainTextEdit* box)
    : QWidget(box->parentWidget()), m_box(box), m_field(new QLineEdit(this)),
      m_previous(barButton(this, QStringLiteral("\u25B2"), QStringLiteral("Previous match"),
                           QStringLiteral("Shift+Return or Shift+F3"))),
      m_next(barButton(this, QStringLiteral("\u25BC"), QStringLiteral("Next match"),
                       QStringLiteral("Return or F3"))),
      // The multiplication sign, which the window's own fonts have (not every desktop has
      // a font with the heavier close marks).
      m_close(barButton(this, QStringLiteral("\u00D7"), QStringLiteral("Close find"),
                        QStringLiteral("Escape"))),
      m_status(new QLabel(this)), m_findAction(new QAction(QStringLiteral("&Find…"), this)) {
    setAutoFillBackground(true);
    ReadAsOneRun(m_field); // its last letter too
    m_field->setAccessibleName(QStringLiteral("Find in the results"));
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->installEventFilter(this);
    m_status->setAccessibleName(QStringLiteral("Find status"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    grid->addWidget(m_field, 0, 0, 1, 3);
    grid->addWidget(m_previous, 1, 0);
    grid->addWidget(m_next, 1, 1);
    grid->addWidget(m_close, 1, 2);
    grid->addWidget(m_status, 2, 0, 1, 3);
    hide();

    // textEdited is sent for the user's edits only, so the clear() in forget starts no search.
    // With "CA" matched at 10, adding a T searches from 10 again and can find "CAT" in the same
    // place; starting from the selection's end would miss it.
    connect(m_field, &QLineEdit::textEdited, this, [this] {
        // As typed, the match grows from where the last one began.
        findFrom(m_box->textCursor().selectionStart(), false);
    });
    connect(m_next, &QToolButton::clicked, this, [this] { findNext(false); });
    connect(m_previous, &QToolButton::clicked, this, [this] { findNext(true); });
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);

    // The bar follows the box when the window is laid out anew for another screen.
    m_box->installEventFilter(this);

    m_findAction->setShortcut(QKeySequence::Find);
    // The action belongs to the box, so its shortcut opens the bar only while the box or a child
    // of it has the focus.
    m_findAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_findAction, &QAction::triggered, this, &FindBar::open);
    box->addAction(m_findAction);
}

// Takes the box's current font first, since the height asked of sizeHint depends on it. The bar is
// as wide as the box and is raised over any sibling it overlaps.
void FindBar::placeBesideBox() {
    setFont(m_box->font());
    const QRect box = m_box->geometry();
    const int height = sizeHint().height();
    setGeometry(box.left(), box.bottom() + 3, box.width(), height);
    raise();
}

void FindBar::open() {
    if (m_gate && !m_gate())
        return;
    placeBesideBox();
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

// The text stays in the field, so the next open offers it again, selected. The box is given the
// focus after the bar is hidden, as hiding a focused widget moves the focus elsewhere.
void FindBar::close() {
    hide();
    m_box->setFocus(Qt::OtherFocusReason);
}

// Unlike close, this leaves the focus to Qt and does not touch the box's cursor.
void FindBar::forget() {
    hide();
    m_field->clear();
    showStatus(QString());
}

QString FindBar::status() const {
    return m_status->text();
}

// Steps off the current match before searching. With a match from 10 to 13, the next search starts
// at 13 and the previous one looks before 10, so the same match is not found again at once.
// Without a selection both ends are the caret.
bool FindBar::findNext(bool backwards) {
    const QTextCursor at = m_box->textCursor();
    return findFrom(backwards ? at.selectionStart() : at.selectionEnd(), backwards);
}

bool FindBar::findFrom(int position, bool backwards) {
    const QString text = m_field->text();
    if (text.isEmpty()) {
        showStatus(QString());
        return false;
    }
    // Case sensitivity is not asked for, so "cat" also finds "CAT".
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    const QTextDocument* document = m_box->document();
    QTextCursor found = document->find(text, position, flags);
    QString status;
    // A null cursor means no match between the position and that end of the document. The second
    // search covers the whole document, so a match that is the only one is found again and
    // reported as wrapped.
    if (found.isNull()) {
        // Round the end of the list, as editors do.
        QTextCursor from(m_box->document());
        from.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
        found = document->find(text, from, flags);
        status =
            backwards ? QStringLiteral("Wrapped to the end") : QStringLiteral("Wrapped to the top");
    }
    if (found.isNull()) {
        // The box's cursor is left alone, so the last match stays selected and the next search
        // starts from there.
        showStatus(QStringLiteral("Not found: %1").arg(text));
        emit told(m_status->text());
        return false;
    }
    // This selection is where the next search starts from. It is set before the signal, so a
    // listener already finds the box on the match.
    m_box->setTextCursor(found);
    m_box->ensureCursorVisible();
    // Without a wrap the status is empty, which also removes an earlier "Not found" or wrap
    // notice.
    showStatus(status);
    emit told(status.isEmpty() ? whereFound(found)
                               : status + QStringLiteral(". ") + whereFound(found));
    return true;
}

QString FindBar::whereFound(const QTextCursor& found) const {
    const QTextDocument* document = m_box->document();
    // Every line of the list ends in a line break: the empty line after the last is none.
    int lines = document->blockCount();
    if (lines > 1 && document->lastBlock().text().isEmpty())
        --lines;
    const QTextBlock block = document->findBlock(found.selectionStart());
    return QStringLiteral("%1, line %2 of %3")
        .arg(block.text().trimmed())
        .arg(block.blockNumber() + 1)
        .arg(lines);
}

void FindBar::showStatus(const QString& text) {
    m_status->setText(text);
    m_field->setAccessibleDescription(text);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box) {
        const QEvent::Type type = event->type();
        // A font change counts too, because the bar copies the box's font and its height follows
        // from it. The box still handles the event itself.
        if (isVisible() &&
            (type == QEvent::Move || type == QEvent::Resize || type == QEvent::FontChange))
            placeBesideBox();
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool backwards = key->modifiers() & Qt::ShiftModifier;
    // These keys are used up here and do not reach the field; the rest, such as letters and
    // arrows, go on to it for normal editing. Shift turns the direction for Return, the keypad's
    // Enter and F3 alike.
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        findNext(backwards);
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace lexitile
