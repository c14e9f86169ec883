#pragma once
// The order of the result box: "As found", "Highest score first" and "A to Z", chosen from
// the box's context menu or by Ctrl+1, Ctrl+2, Ctrl+3 while the box has the focus. The box
// keeps the list as the search found it, so each order is made from that and "As found"
// gives it back exactly. The choice is kept in the player's settings file and read at the
// next start; a screen reader hears it through the box's description, which names it, and
// each choice taken is told at once ("Listed A to Z").

#include "search/result_filter.h"
#include "search/result_order.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QActionGroup;
class QPlainTextEdit;

namespace lexitile {

// lexitile.ini in the "lexitile" folder of the user's config folder (UserConfigFolder).
QString UserSettingsPath();

class ResultOrderMenu : public QObject {
    Q_OBJECT
public:
    // box: the result box, whose accessible description is already set.
    explicit ResultOrderMenu(QPlainTextEdit* box);

    ResultOrder order() const { return m_order; }
    // Re-orders the list shown at once, keeps the choice and tells it.
    void setOrder(ResultOrder order);
    // Shows a search's list in the chosen order, through the filters; the lines are made
    // from the results, which are kept for another order or filter.
    void showFound(const SearchResults& results);
    // Empties the box: a search begins.
    void clearList();
    // The list goes with its player: a re-order shows nothing of it again.
    void forgetList();
    // Shows the list's words that the filter keeps, in the order chosen, every key's line
    // kept; the list itself stays whole.
    void setFilter(const ResultFilter& filter);
    // Tells listShown() for the list on view as it stands.
    void tellShown();
    // An order is chosen only while gate() says so; otherwise the choice told stays.
    void setGate(std::function<bool()> gate) { m_gate = std::move(gate); }
    QAction* action(ResultOrder order) const;

signals:
    // The list was shown again: the words on view, of the words found.
    void listShown(int shown, int total);
    // An order chosen and shown, to be spoken: "Listed highest score first".
    void told(const QString& notice);

private:
    void showMenu(const QPoint& at);
    QStringList linesOnView() const;
    int wordsOnView() const;
    void showLines();
    void describe();
    QString listedAs() const; // "Listed A to Z": the order shown
    // What the box shows of the list: exactly its lines in the order chosen, or something
    // else (typed over, emptied).
    bool boxShowsList() const;

    QPlainTextEdit* m_box;
    QString m_baseDescription;
    // The last search's list, as found, until its player goes.
    SearchResults m_found;
    bool m_haveList = false;
    ResultFilter m_filter;
    std::function<bool()> m_gate;
    ResultOrder m_order = ResultOrder::Found;
    QActionGroup* m_group;
    std::array<QAction*, ResultOrderCount> m_actions{};
};

} // namespace lexitile
