/*
 * Gathers four fields into one ResultFilter and emits it through filterChanged at each change; it
 * hides no words itself. Whoever applies the filter reports back through tellCounts, which words
 * the status line. Closing goes through forget, which hides the bar, empties the fields and emits
 * at most one last change. An event filter catches Escape in the fields and keeps the bar in place
 * when the widget above it shows, hides, moves or changes size.
 */
#include "app/filter_bar.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolButton>

namespace lexitile {
namespace {

constexpr int MostLetters = 99;

QLineEdit* lettersField(QWidget* parent, const QString& name, const QString& pattern,
                        const QString& hint) {
    auto* field = new QLineEdit(parent);
    field->setAccessibleName(name);
    field->setPlaceholderText(hint);
    // The validator holds for what the user enters and belongs to the field, which deletes it.
    // Both patterns end in a star, so an empty field is valid and means no restriction.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    return field;
}

QSpinBox* lengthField(QWidget* parent, const QString& name) {
    auto* field = new QSpinBox(parent);
    field->setAccessibleName(name);
    // Zero is the lowest value, the one a spin box shows as its special text, so a length of 0
    // reads as "any".
    field->setRange(0, MostLetters);
    field->setSpecialValueText(QStringLiteral("any"));
    return field;
}

QLabel* caption(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The fields are created in the order of this list, which is also the order in which Tab visits
// them: pattern, fewest, most, holding, then the close button.
FilterBar::FilterBar(QPlainTextEdit* box, QWidget* above)
    : QWidget(box->parentWidget()), m_box(box), m_above(above),
      m_pattern(lettersField(this, QStringLiteral("Pattern"), QStringLiteral("[\\p{L}?*]*"),
                             QStringLiteral("C?T*"))),
      m_fewest(lengthField(this, QStringLiteral("Fewest letters"))),
      m_most(lengthField(this, QStringLiteral("Most letters"))),
      m_holding(lettersField(this, QStringLiteral("Letters it holds"), QStringLiteral("\\p{L}*"),
                             QStringLiteral("EE"))),
      m_close(new QToolButton(this)), m_status(new QLabel(this)),
      m_filterAction(new QAction(QStringLiteral("Fi&lter…"), this)) {
    setAutoFillBackground(true);
    setFont(box->font());
    setAccessibleName(QStringLiteral("Filters"));
    m_close->setText(QStringLiteral("\u00D7"));
    m_close->setAccessibleName(QStringLiteral("Close the filters"));
    m_close->setToolTip(QStringLiteral("Escape: the whole list again"));
    m_status->setAccessibleName(QStringLiteral("Filter status"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 2, 2, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    grid->addWidget(caption(this, QStringLiteral("&Pattern"), m_pattern), 0, 0);
    grid->addWidget(m_pattern, 0, 1, 1, 3);
    grid->addWidget(m_close, 0, 4);
    grid->addWidget(caption(this, QStringLiteral("Letters"), m_fewest), 1, 0);
    grid->addWidget(m_fewest, 1, 1);
    grid->addWidget(caption(this, QStringLiteral("to"), m_most), 1, 2);
    grid->addWidget(m_most, 1, 3);
    grid->addWidget(caption(this, QStringLiteral("&Holding"), m_holding), 2, 0);
    grid->addWidget(m_holding, 2, 1, 1, 3);
    grid->addWidget(m_status, 3, 0, 1, 5);
    hide();

    // One handler serves all four fields and sends the complete filter, not just the part that
    // changed. It stays silent while clearFields empties them one after another.
    const auto changed = [this] {
        if (!m_clearing)
            emit filterChanged(filter());
    };
    connect(m_pattern, &QLineEdit::textChanged, this, changed);
    connect(m_holding, &QLineEdit::textChanged, this, changed);
    connect(m_fewest, &QSpinBox::valueChanged, this, changed);
    connect(m_most, &QSpinBox::valueChanged, this, changed);
    // A character that no pattern holds is kept out, and the bar says why.
    connect(m_pattern, &QLineEdit::inputRejected, this,
            [this] { showStatus(QStringLiteral("A pattern holds letters, ? and * only")); });
    connect(m_holding, &QLineEdit::inputRejected, this,
            [this] { showStatus(QStringLiteral("Letters only")); });
    connect(m_close, &QToolButton::clicked, this, &FilterBar::close);
    // Key presses go to the field with the focus, not to the bar, so each field is watched for
    // Escape.
    for (QWidget* field : {static_cast<QWidget*>(m_pattern), static_cast<QWidget*>(m_fewest),
                           static_cast<QWidget*>(m_most), static_cast<QWidget*>(m_holding)})
        field->installEventFilter(this);
    if (m_above)
        m_above->installEventFilter(this);

    m_filterAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // The action is added to the box, so with this context its shortcut works only while the box
    // or a child of it has the focus.
    m_filterAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_filterAction, &QAction::triggered, this, &FilterBar::open);
    box->addAction(m_filterAction);
}

ResultFilter FilterBar::filter() const {
    return {m_pattern->text(), m_fewest->value(), m_most->value(), m_holding->text()};
}

void FilterBar::placeBelowBox() {
    setFont(m_box->font()); // as the list's, whatever the window's scale now
    // Below the list, and below the find bar when it shows; as wide as the help below.
    const QRect box = m_box->geometry();
    // bottom() is the last row inside a rectangle, so adding 3 leaves two rows free between it and
    // the bar.
    const int top =
        m_above && m_above->isVisible() ? m_above->geometry().bottom() + 3 : box.bottom() + 3;
    const int width = qMax(box.width(), sizeHint().width());
    // The right edges are aligned, and a bar wider than the box sticks out to the left. With a box
    // at x 200 and 180 wide, right() is 379; a bar 220 wide then starts at 160 and also ends at
    // 379.
    setGeometry(box.right() + 1 - width, top, width, sizeHint().height());
    raise();
}

// Without a gate the bar may open at any time. Called on a bar already open, this selects the
// pattern again, so that typing replaces it.
void FilterBar::open() {
    if (m_gate && !m_gate())
        return;
    placeBelowBox();
    show();
    m_pattern->setFocus(Qt::ShortcutFocusReason);
    m_pattern->selectAll();
    emit opened();
}

// The focus is set after hiding, because hiding the widget that holds it makes Qt pass it to the
// next control in the tab order.
void FilterBar::close() {
    forget();
    m_box->setFocus(Qt::OtherFocusReason);
}

// The order matters: clearFields may emit filterChanged, and a handler that answers with
// tellCounts then finds the bar hidden and writes nothing. The status, emptied last, stays empty.
void FilterBar::forget() {
    hide();
    clearFields();
    showStatus(QString());
}

void FilterBar::clearFields() {
    // Taken before the fields are emptied, to tell whether the list was filtered at all. If it was
    // not, nothing changes for the listeners and no signal is sent.
    const ResultFilter before = filter();
    m_clearing = true;
    m_pattern->clear();
    m_fewest->setValue(0);
    m_most->setValue(0);
    m_holding->clear();
    m_clearing = false;
    if (!before.keepsEverything())
        emit filterChanged(filter());
}

void FilterBar::tellCounts(int shown, int total) {
    // isHidden asks whether the bar itself was hidden, not whether it can be seen now, so the
    // counts are kept up to date even while the window around it is not shown.
    if (isHidden())
        return;
    // The noun follows the total, not the number shown: "Showing 0 of 1 word", "Showing 1 of 12
    // words".
    const QString words = total == 1 ? QStringLiteral("word") : QStringLiteral("words");
    showStatus(filter().keepsEverything()
                   ? QStringLiteral("Showing all %1 %2").arg(total).arg(words)
                   : QStringLiteral("Showing %1 of %2 %3").arg(shown).arg(total).arg(words));
}

QString FilterBar::status() const {
    return m_status->text();
}

void FilterBar::showStatus(const QString& text) {
    // Told to screen readers only when it changes: a notice given meanwhile is not drowned.
    if (text == m_status->text())
        return;
    m_status->setText(text);
    for (QWidget* field : {static_cast<QWidget*>(m_pattern), static_cast<QWidget*>(m_fewest),
                           static_cast<QWidget*>(m_most), static_cast<QWidget*>(m_holding)})
        field->setAccessibleDescription(text);
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_above) {
        const QEvent::Type type = event->type();
        // A hidden bar needs no moving, since open places it anew. The event itself is passed on,
        // so the widget above still handles it.
        if (isVisible() && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move ||
                            type == QEvent::Resize))
            placeBelowBox();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        // Returning true ends the key press here, so neither the field nor the window acts on the
        // same Escape.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lexitile
