#pragma once

#include <QDBusConnection>
#include <QString>

namespace NotificationSender {

// Broadcasts the debug notification with the command under userInfo["cmd"] and waits
// until the bus has taken it, so the process may exit right after. False when it could
// not be sent.
bool send(QDBusConnection bus, const QString &command);

}
