/*
 * Presents a line edit to assistive technology as one editable text, for TRackEdit and for boxes
 * marked by ReadAsOneRun(). RackAccessible keeps no copy of the text: its answers are taken from
 * the box at the time of the call. Positions on screen start from the caret's rectangle, from
 * which characterRect() measures and which offsetAtPoint() searches through it. The factory must
 * be installed and the mark set before Qt first builds an interface for the box, since Qt keeps
 * the one it has.
 */
#include "app/rack_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

namespace lexitile {
namespace {

// Read-only through this interface: the rack's rule for its content is kept by the box's
// own edit paths, and a screen reader needs none to change it.
class RackAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit RackAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !edit()->isReadOnly();
        state.readOnly = edit()->isReadOnly();
        state.selectableText = true;
        state.focusable = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The text base lies at another address than the object's start, and the caller casts the
        // void pointer straight back to it, so this cast is needed.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + int(edit()->selectedText().size());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        // The box wants a start and a length: offsets 2 to 5 become start 2, length 3.
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    // A negative end means the end of the text, and both offsets are held inside it: in a text of
    // 7, 5 to 20 gives the last two characters and 4 to 2 gives none.
    QString text(int startOffset, int endOffset) const override {
        const QString all = edit()->text();
        startOffset = qBound(0, startOffset, int(all.size()));
        endOffset =
            endOffset < 0 ? int(all.size()) : qBound(startOffset, endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    // A character's box: measured from the caret's, whose place the box knows.
    QRect characterRect(int offset) const override {
        const QString all = edit()->text();
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics metrics(edit()->font());
        // With the caret centred at x 50 after 20 pixels of text, a character that starts after 30
        // pixels lies at 60. Going from the caret takes in the box's margins and scrolling.
        const int left = caret.center().x() - cursorX(edit()->cursorPosition()) + cursorX(offset);
        // The place after the last character has nothing to measure, so it gets a width of 1.
        const int width = offset < all.size() ? metrics.horizontalAdvance(all.at(offset)) : 1;
        return {edit()->mapToGlobal(QPoint(left, caret.top())), QSize(width, caret.height())};
    }
    int offsetAtPoint(const QPoint& point) const override {
        for (int offset = 0; offset < characterCount(); ++offset) {
            const QRect box = characterRect(offset);
            // QRect::right() is the last pixel inside: a box from 10, 8 wide, takes x up to 17.
            // Height is ignored, and a point left of the first character gives 0.
            if (point.x() < box.right() + 1)
                return offset;
        }
        return -1;
    }
    // The box scrolls to keep its caret in view, so the user's caret moves too.
    void scrollToSubstring(int startIndex, int) override { edit()->setCursorPosition(startIndex); }
    // One run of no particular attributes covers the whole text, wherever the offset.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const int length = characterCount();
        if (offset < 0 || offset > length) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = length;
        return {};
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    int cursorX(int offset) const {
        return QFontMetrics(edit()->font()).horizontalAdvance(edit()->text().left(offset));
    }
};

const char* const OneRunProperty = "lexitileReadAsOneRun";

QAccessibleInterface* rackFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    // ReadAsOneRun() takes only a QLineEdit, which is what makes the cast below hold for a marked
    // object.
    if (className == QLatin1String("lexitile::TRackEdit") ||
        object->property(OneRunProperty).toBool())
        return new RackAccessible(static_cast<QLineEdit*>(object));
    return nullptr;
}

} // namespace

void InstallRackAccessible() {
    // The initialiser of the static runs once, so later calls install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(rackFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void ReadAsOneRun(QLineEdit* edit) {
    InstallRackAccessible();
    edit->setProperty(OneRunProperty, true);
}

} // namespace lexitile
