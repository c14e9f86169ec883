#include "app/result_order_menu.h"

#include "search/word_lines.h"
#include "words/user_folders.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextCursor>

#include <memory>

namespace lexitile {

namespace {

const QString OrderSetting = QStringLiteral("results/order");

struct OrderItem {
    ResultOrder order;
    const char* caption; // in the menu, with the letter that chooses it there
    const char* spoken;  // in the box's description
    const char* shortcut;
};

constexpr std::array<OrderItem, ResultOrderCount> OrderItems{{
    {ResultOrder::Found, "&As found", "as found", "Ctrl+1"},
    {ResultOrder::Score, "&Highest score first", "highest score first", "Ctrl+2"},
    {ResultOrder::Alpha, "A to &Z", "A to Z", "Ctrl+3"},
}};
static_assert(ListsEveryOrder(OrderItems));

const OrderItem& itemOf(ResultOrder order) {
    for (const OrderItem& item : OrderItems)
        if (item.order == order)
            return item;
    return OrderItems[0];
}

// Every line of the list ends in a line break, the last one too: a click below the last
// word lands on the empty line after it and plays nothing.
QString listText(const QStringList& lines) {
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

QSettings userSettings() {
    return QSettings(UserSettingsPath(), QSettings::IniFormat);
}

ResultOrder keptOrder() {
    const std::optional<ResultOrder> kept =
        ResultOrderFromName(userSettings().value(OrderSetting).toString());
    // A missing setting reads as an empty string; whenever the stored text yields no order, the
    // found order is used.
    return kept.value_or(ResultOrder::Found);
}

} // namespace

QString UserSettingsPath() {
    return UserConfigFolder() + QStringLiteral("/lexitile/lexitile.ini");
}

ResultOrderMenu::ResultOrderMenu(QPlainTextEdit* box)
    : QObject(box), m_box(box), m_baseDescription(box->accessibleDescription()),
      m_order(keptOrder()), m_group(new QActionGroup(this)) {
    for (std::size_t i = 0; i < OrderItems.size(); ++i) {
        const OrderItem& item = OrderItems[i];
        auto* action = new QAction(QString::fromUtf8(item.caption), m_group);
        action->setCheckable(true);
        action->setChecked(item.order == m_order);
        action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, order = item.order] { setOrder(order); });
        m_box->addAction(action); // its shortcut works while the box has the focus
        m_actions[i] = action;
    }
    m_box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_box, &QWidget::customContextMenuRequested, this, &ResultOrderMenu::showMenu);
    describe();
}

QAction* ResultOrderMenu::action(ResultOrder order) const {
    for (std::size_t i = 0; i < OrderItems.size(); ++i)
        if (OrderItems[i].order == order)
            return m_actions[i];
    return nullptr;
}

void ResultOrderMenu::setOrder(ResultOrder order) {
    if (m_gate && !m_gate()) {
        action(m_order)->setChecked(true); // the order told stays the order shown
        return;
    }
    action(order)->setChecked(true);
    const bool changed = order != m_order;
    const bool listShown = boxShowsList();
    m_order = order;
    if (changed) {
        // QSettings would make the folders and the file readable by everyone; it keeps the
        // mode of a file that is there.
        MakeUserFile(UserSettingsPath());
        QSettings settings = userSettings();
        settings.setValue(OrderSetting, ResultOrderName(order));
        settings.sync();
    }
    // The order told is the order shown: a list typed over is shown afresh in it.
    if (m_haveList && (changed || !listShown))
        showLines();
    if (changed)
        describe();
    emit told(listedAs());
}

void ResultOrderMenu::showFound(const SearchResults& results) {
    m_found = results;
    m_haveList = true;
    showLines();
}

void ResultOrderMenu::clearList() {
    forgetList();
    m_box->clear();
}

void ResultOrderMenu::forgetList() {
    m_found.clear();
    m_haveList = false;
}

void ResultOrderMenu::setFilter(const ResultFilter& filter) {
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (m_haveList)
        showLines();
}

void ResultOrderMenu::tellShown() {
    emit listShown(wordsOnView(), static_cast<int>(m_found.wordCount()));
}

QStringList ResultOrderMenu::linesOnView() const {
    // Each key's header line, then the words the filters keep, in the order chosen.
    QStringList lines;
    const bool everyWord = m_filter.keepsEverything();
    for (qsizetype k = 0; k < m_found.keyCount(); ++k) {
        lines.append(HeaderLine(m_found.key(k)));
        for (const qsizetype i : OrderedWords(m_found, k, m_order)) {
            const SearchResults::Word word = m_found.word(i);
            if (everyWord || FilterKeeps(m_filter, word.text))
                lines.append(WordLine(word.text, word.score));
        }
    }
    return lines;
}

int ResultOrderMenu::wordsOnView() const {
    int words = 0;
    for (qsizetype k = 0; k < m_found.keyCount(); ++k)
        for (qsizetype i = m_found.firstWord(k); i < m_found.endWord(k); ++i)
            words += m_filter.keepsEverything() || FilterKeeps(m_filter, m_found.word(i).text);
    return words;
}

bool ResultOrderMenu::boxShowsList() const {
    return m_haveList && m_box->toPlainText() == listText(linesOnView());
}

void ResultOrderMenu::showLines() {
    const QStringList lines = linesOnView();
    m_box->setPlainText(listText(lines));
    QTextCursor cursor = m_box->textCursor();
    cursor.setPosition(0);
    m_box->setTextCursor(cursor);
    m_box->ensureCursorVisible();
    emit listShown(static_cast<int>(lines.size() - m_found.keyCount()),
                   static_cast<int>(m_found.wordCount()));
}

QString ResultOrderMenu::listedAs() const {
    return QStringLiteral("Listed ") + QString::fromUtf8(itemOf(m_order).spoken);
}

void ResultOrderMenu::describe() {
    QStringList shortcuts;
    for (const OrderItem& item : OrderItems)
        shortcuts.append(QString::fromUtf8(item.shortcut) + u' ' + QString::fromUtf8(item.spoken));
    m_box->setAccessibleDescription(
        QStringLiteral("%1. %2. Order: %3. Ctrl+F finds text in the list, Ctrl+L filters its "
                       "words.")
            .arg(listedAs(), m_baseDescription, shortcuts.join(u", ")));
}

void ResultOrderMenu::showMenu(const QPoint& at) {
    // The caller owns the standard menu, and exec blocks until it closes, so it is freed on
    // return. The added actions belong to others and outlive it.
    const std::unique_ptr<QMenu> menu(m_box->createStandardContextMenu(at));
    menu->addSeparator();
    for (QAction* action : m_actions)
        menu->addAction(action);
    // The box's other actions (finding text) after the orders.
    menu->addSeparator();
    for (QAction* action : m_box->actions())
        if (action->actionGroup() != m_group)
            menu->addAction(action);
    menu->exec(m_box->viewport()->mapToGlobal(at));
}

} // namespace lexitile
