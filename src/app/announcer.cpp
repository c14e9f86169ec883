/*
 * Speaks notices through a tiny widget that is exposed as a notification, and puts the rack into
 * words. The constructor registers the factory that supplies this role before the widget can first
 * be shown. Each notice is stored as the accessible name before the widget is shown again, so the
 * new text is in place when it appears.
 */
#include "app/announcer.h"

#include "game/letters.h"
#include "game/rack.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace lexitile {
namespace {

class AnnouncerAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Notification) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = false;
        return state;
    }
};

QAccessibleInterface* announcerFactory(const QString& className, QObject* object) {
    // Qt passes the class name from the meta-object, which includes the namespace, so renaming
    // either one must be matched here.
    if (className == QLatin1String("lexitile::TAnnouncer") && object && object->isWidgetType())
        return new AnnouncerAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

TAnnouncer::TAnnouncer(QWidget* parent) : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(announcerFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // One pixel, so that it counts as on the screen, in the window's top left corner.
    setGeometry(0, 0, 1, 1);
    hide();
}

void TAnnouncer::announce(const QString& text) {
    m_last = text;
    setAccessibleName(text);
    // Hidden and shown again: each notice becomes showing, even the same notice twice.
    hide();
    show();
}

QString SpokenRack(const QString& rack) {
    QStringList tiles;
    int empty = 0;
    // Characters beyond RackSize are ignored, and one that is neither a space nor a tile counts as
    // an empty slot.
    for (const QChar c : rack.left(RackSize)) {
        if (c == QLatin1Char(' '))
            tiles.append(QStringLiteral("blank"));
        else if (IsTileChar(c))
            tiles.append(QString(c));
        else
            ++empty;
    }
    // A short rack lacks its last slots: "CAT" with a space after it adds RackSize - 4 to the
    // count.
    empty += qMax(0, RackSize - int(rack.left(RackSize).size()));
    if (tiles.isEmpty())
        return QStringLiteral("Rack empty");
    QString spoken = QStringLiteral("Rack: ") + tiles.join(QLatin1Char(' '));
    if (empty == 1)
        spoken += QStringLiteral(", 1 empty slot");
    else if (empty > 1)
        spoken += QStringLiteral(", %1 empty slots").arg(empty);
    return spoken;
}

} // namespace lexitile
