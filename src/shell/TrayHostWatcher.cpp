#include "TrayHostWatcher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// A watcher that hangs gets this long, not D-Bus's default of 25 s.
constexpr int hostQueryMs = 2000;

bool isXcb()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QDBusMessage hostQuery()
{
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({watcherService, QStringLiteral("IsStatusNotifierHostRegistered")});
    return get;
}

bool hostRegisteredIn(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

}

TrayHostWatcher::TrayHostWatcher(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (m_bus.isConnected()) {
        m_watcher = new QDBusServiceWatcher(watcherService, m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayHostWatcher::askStatusNotifier);
        // A watcher often starts before its host (a desktop's daemon before its panel).
        m_bus.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"),
                      this, SLOT(hostRegistered()));
    }
    if (isXcb()) {
        // The signal Qt's own XEmbed tray code listens to; it comes when a tray takes the
        // selection and when its window goes.
        if (QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface())
            connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(systemTrayWindowChanged(QScreen*)));
    }
    checkStatusNotifier();
    checkXEmbed();
    m_available = isAvailable();
}

TrayHostWatcher::~TrayHostWatcher() = default;

bool TrayHostWatcher::isAvailable() const
{
    switch (m_protocol) {
    case Protocol::StatusNotifier:
        return m_statusNotifier || m_xembed;
    case Protocol::XEmbed:
        return m_xembed;
    case Protocol::Any:
        break;
    }
    return m_statusNotifier || m_xembed;
}

bool TrayHostWatcher::needsXEmbedStandIn() const
{
    return m_protocol == Protocol::StatusNotifier && !m_statusNotifier && m_xembed;
}

void TrayHostWatcher::commit()
{
    if (m_protocol != Protocol::Any)
        return;
    // The same question Qt asks when it makes its first tray item.
    checkStatusNotifier();
    m_protocol = m_statusNotifier ? Protocol::StatusNotifier : Protocol::XEmbed;
    update();
}

void TrayHostWatcher::systemTrayWindowChanged(QScreen *)
{
    checkXEmbed();
    update();
}

void TrayHostWatcher::hostRegistered()
{
    askStatusNotifier();
}

void TrayHostWatcher::checkStatusNotifier()
{
    // Any answer still on its way is older than this one.
    ++m_query;
    m_statusNotifier = false;
    if (!m_bus.isConnected() || !m_bus.interface()->isServiceRegistered(watcherService))
        return;
    // Needed at once (the start decides between tray and window, and commit() asks what Qt is
    // about to ask), so the GUI thread waits, for hostQueryMs at most.
    m_statusNotifier = hostRegisteredIn(m_bus.call(hostQuery(), QDBus::Block, hostQueryMs));
}

void TrayHostWatcher::askStatusNotifier()
{
    const quint64 query = ++m_query;
    if (!m_bus.isConnected() || !m_bus.interface()->isServiceRegistered(watcherService)) {
        m_statusNotifier = false;
        update();
        return;
    }
    // A host came or went while the panel may be open: the answer comes back by itself, so
    // a watcher that hangs never stalls the panel.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(hostQuery(), hostQueryMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, query] {
        pending->deleteLater();
        if (query != m_query)
            return;
        m_statusNotifier = hostRegisteredIn(pending->reply());
        update();
    });
}

void TrayHostWatcher::checkXEmbed()
{
    m_xembed = false;
    if (!isXcb())
        return;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (native && screen)
        m_xembed = native->nativeResourceForScreen(QByteArrayLiteral("traywindow"), screen) != nullptr;
}

void TrayHostWatcher::update()
{
    // The stand-in first, so that the item is whole by the time it is shown.
    if (const bool standIn = needsXEmbedStandIn(); standIn != m_standIn) {
        m_standIn = standIn;
        Q_EMIT xembedStandInChanged(standIn);
    }
    const bool available = isAvailable();
    if (available == m_available)
        return;
    m_available = available;
    Q_EMIT availableChanged(available);
}
