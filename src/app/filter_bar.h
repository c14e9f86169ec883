#pragma once
// Filtering the result list, as word finders do: Ctrl+L in the list (or "Filter…" in its
// menu) opens a bar below it with four filters, applied as they are typed to the list
// shown: a pattern the word must match whole ("?" one letter, "*" any run of letters), the
// fewest and the most letters, and letters the word must hold (repeats counted). Each key's
// line stays; the list itself is never changed, only what is shown; the bar tells how many
// words are shown, in its status line and in its fields' descriptions, which a screen
// reader reads. Escape, or the close button, shows the whole list again.

#include "search/result_filter.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

namespace lexitile {

class FilterBar : public QWidget {
    Q_OBJECT
public:
    // The bar is made a sibling of box, below which it opens: below above too, when that
    // shows (the find bar), so that the two never cover each other.
    FilterBar(QPlainTextEdit* box, QWidget* above);

    void open();  // shows the bar, the pattern ready for typing
    void close(); // hides it, the whole list shown again, the box given the focus back
    // Hides the bar with its filters emptied: one player's filters are not the next one's.
    void forget();
    ResultFilter filter() const;
    // The words shown of the words found, told on the bar and to a screen reader.
    void tellCounts(int shown, int total);
    QString status() const;
    QAction* filterAction() const { return m_filterAction; }
    QLineEdit* patternField() const { return m_pattern; }
    QSpinBox* fewestField() const { return m_fewest; }
    QSpinBox* mostField() const { return m_most; }
    QLineEdit* holdingField() const { return m_holding; }
    // The bar opens only while gate() says so.
    void setGate(std::function<bool()> gate) { m_gate = std::move(gate); }

signals:
    void filterChanged(const lexitile::ResultFilter& filter);
    void opened();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearFields();
    void placeBelowBox();
    void showStatus(const QString& text);

    QPlainTextEdit* m_box;
    QWidget* m_above;
    QLineEdit* m_pattern;
    QSpinBox* m_fewest;
    QSpinBox* m_most;
    QLineEdit* m_holding;
    QToolButton* m_close;
    QLabel* m_status;
    QAction* m_filterAction;
    std::function<bool()> m_gate;
    bool m_clearing = false; // the fields are being emptied: one change told, not four
};

} // namespace lexitile
