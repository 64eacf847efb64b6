#include "DesktopNotifier.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// A click on the notification; where the service shows it as a button, it is "Answer now".
const QString defaultAction = QStringLiteral("default");
const QString laterAction = QStringLiteral("later");
// The service may be started on demand.
constexpr int callTimeoutMs = 3000;
// expire_timeout 0: the service leaves it until the user acts.
constexpr int neverExpires = 0;
}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void DesktopNotifier::show(const QString &summary, const QString &body)
{
    // What the service offers decides the hints; the daemon may have changed since the last one.
    const QDBusMessage capabilities =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto *asked = new QDBusPendingCallWatcher(m_bus.asyncCall(capabilities, callTimeoutMs), this);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this, summary, body](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        if (!reply.isValid() && reply.error().type() == QDBusError::ServiceUnknown) {
            Q_EMIT finished(false);
            return;
        }
        notify(summary, body, reply.isValid() ? reply.value() : QStringList());
    });
}

void DesktopNotifier::notify(const QString &summary, const QString &body, const QStringList &capabilities)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.pondly.Pondly"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    // The day's only reminder stays until it is answered: no timeout, and where the service
    // keeps notifications, kept past a click too (an action closes it itself).
    if (capabilities.contains(QLatin1String("persistence")))
        hints.insert(QStringLiteral("resident"), true);
    call << QStringLiteral("Pondly") << m_id << QStringLiteral("org.pondly.Pondly") << summary << body
         << QStringList{defaultAction, tr("Answer now"), laterAction, tr("Not now")} << hints << neverExpires;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isValid())
            m_id = reply.value();
        Q_EMIT finished(reply.isValid());
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    if (id == 0 || id != m_id || (action != defaultAction && action != laterAction))
        return;
    // Closed before the signal goes out, so a slot that calls show() starts from id 0 and asks for
    // a new notification.
    close();
    if (action == defaultAction)
        Q_EMIT openRequested();
}

void DesktopNotifier::close()
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
    call << m_id;
    m_bus.asyncCall(call, callTimeoutMs);
    m_id = 0;
}

void DesktopNotifier::onClosed(uint id, uint)
{
    // After close() the id no longer matches, so the service's echo of it changes nothing.
    if (id == m_id)
        m_id = 0;
}
