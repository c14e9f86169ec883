#pragma once
// Finding text in the result box, as editors do: Ctrl+F in the box opens a small bar just
// below it (over the top of the help beside it, so no line of the list is hidden), where
// typing finds as it goes; Return or F3 finds the next match, Shift with them the one
// before, both wrapping round the list; Escape closes the bar and leaves the caret on the
// match, so Return there plays its line. The list itself is never changed. The bar says
// when the search wrapped or found nothing, in its status line and in the find field's
// description, which a screen reader reads out.

#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextCursor;
class QToolButton;

namespace lexitile {

class FindBar : public QWidget {
    Q_OBJECT
public:
    // The bar is made a sibling of box, beside which it opens.
    explicit FindBar(QPlainTextEdit* box);

    void open();  // shows the bar with its text selected, ready for typing
    void close(); // hides it and gives the box the focus back
    // Hides the bar and empties its text and status: what one player looked for is not
    // the next one's.
    void forget();
    // The bar opens only while gate() says so.
    void setGate(std::function<bool()> gate) { m_gate = std::move(gate); }
    // Moves to the next (or previous) match; false when there is none.
    bool findNext(bool backwards = false);
    QString status() const;
    QLineEdit* field() const { return m_field; }
    QAction* findAction() const { return m_findAction; }

signals:
    // What a find came to, to be spoken: "CAT (5), line 3 of 8", with "Wrapped to the
    // top. " before it after a wrap, or "Not found: QQ".
    void told(const QString& notice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool findFrom(int position, bool backwards);
    void showStatus(const QString& text);
    // The line the match is on, and where it stands in the list.
    QString whereFound(const QTextCursor& found) const;
    void placeBesideBox();

    QPlainTextEdit* m_box;
    QLineEdit* m_field;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_close;
    QLabel* m_status;
    QAction* m_findAction;
    std::function<bool()> m_gate;
};

} // namespace lexitile
