#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

// One desktop notification at a time through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus), with "Answer now" and "Not now". Either
// closes it, as does a click on it.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // Asks for the notification, replacing the one shown before, without waiting for the
    // service: `finished` tells how it went.
    void show(const QString &summary, const QString &body);
    uint lastId() const { return m_id; }

Q_SIGNALS:
    // The user chose "Answer now" (or clicked the notification itself).
    void openRequested();
    // The service's answer to show(): false when none answered or it refused.
    void finished(bool shown);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    void notify(const QString &summary, const QString &body, const QStringList &capabilities);
    void close();

    QDBusConnection m_bus;
    uint m_id = 0;
};
