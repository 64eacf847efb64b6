#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;
class QScreen;

// Whether a tray host is there to show the tray item, watched for the whole session without
// polling: a StatusNotifierWatcher with a host on the session bus, or on X11 an XEmbed tray
// (the selection owner the xcb platform reports). A host may come late, go and come back.
//
// Qt picks a tray item's protocol once per process, when the first item is made: the D-Bus
// one when a StatusNotifier host is there at that moment, else XEmbed on X11. From then on
// only that protocol can show Qt's item, so commit() narrows the watch to it; where Qt settled
// on D-Bus, an XEmbed tray still counts, as the item's own XEmbed icon stands in there.
class TrayHostWatcher : public QObject
{
    Q_OBJECT

public:
    enum class Protocol { Any, StatusNotifier, XEmbed };

    explicit TrayHostWatcher(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~TrayHostWatcher() override;

    bool statusNotifierHost() const { return m_statusNotifier; }
    bool xembedTray() const { return m_xembed; }
    // A host that can show our item is there.
    bool isAvailable() const;
    // Qt's item speaks StatusNotifierItem and no such host is there, but an XEmbed tray is: the
    // item's own XEmbed icon stands in for it there.
    bool needsXEmbedStandIn() const;

    // Call right before the first tray item is made; fixes the protocol Qt will use.
    void commit();
    Protocol protocol() const { return m_protocol; }

Q_SIGNALS:
    void availableChanged(bool available);
    void xembedStandInChanged(bool needed);

private Q_SLOTS:
    void systemTrayWindowChanged(QScreen *screen);
    void hostRegistered();

private:
    // At once, waiting for the watcher's answer; askStatusNotifier() lets it come later.
    void checkStatusNotifier();
    void askStatusNotifier();
    void checkXEmbed();
    void update();

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_statusNotifier = false;
    bool m_xembed = false;
    bool m_available = false;
    bool m_standIn = false;
    quint64 m_query = 0; // only the latest question's answer counts
    Protocol m_protocol = Protocol::Any;
};
