#include "NotificationSender.h"

#include "shell/automation/AutomationProtocol.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace NotificationSender {

bool send(QDBusConnection bus, const QString &command)
{
    if (!bus.isConnected())
        return false;

    const QDBusMessage signal = AutomationProtocol::commandSignal(command);
    if (!bus.send(signal))
        return false;

    // Messages leave in order: once the bus answers a later call, the signal is on its way.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    return bus.call(ping, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
}

}
