/*
 * Registers a Qt accessibility factory that gives question cards the static text role.
 */
#include "popover/Accessibility.h"

#include "popover/screens/QuestionCard.h"

#include <QAccessibleWidget>

namespace Accessibility {
namespace {

QAccessibleInterface *roleFor(const QString &className, QObject *object)
{
    if (className == QLatin1String("QuestionCard") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::StaticText);
    // Null passes the object on to the other factories and Qt's own defaults.
    return nullptr;
}

}

void installRoles()
{
    static const bool installed = [] {
        QAccessible::installFactory(roleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

}
