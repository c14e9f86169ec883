/*
 * Gives chosen widgets another accessible role by storing it in a dynamic property, which a
 * factory reads when Qt asks for the widget's interface. For an object without the property the
 * factory returns null, and Qt goes on to its other ways of making one. Qt keeps an interface once
 * made, so the role has to be set before the first request.
 */
#include "app/accessible_roles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace lexitile {
namespace {

const char* const RoleProperty = "lexitileAccessibleRole";

class RoleAccessible final : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    QString text(QAccessible::Text t) const override {
        // A link without a name of its own is named by its caption.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                return label->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    // The widget test above is what makes this cast valid.
    return new RoleAccessible(static_cast<QWidget*>(object),
                              static_cast<QAccessible::Role>(role.toInt()));
}

void exposeAs(QWidget* widget, QAccessible::Role role) {
    // The static's initializer runs on the first call alone, so marking more widgets does not
    // register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(RoleProperty, int(role));
}

} // namespace

TRadioSetBox::TRadioSetBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    exposeAs(this, QAccessible::Client); // a filler to screen readers
}

void ExposeAsLink(QLabel* label) {
    exposeAs(label, QAccessible::Link);
}

} // namespace lexitile
