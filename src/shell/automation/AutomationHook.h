#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;
class QJsonObject;
class Store;

// Lets another program of the same user drive the running app: listens on the session
// bus for the debug notification, runs its command on the Store as a separate step of the
// main thread, and answers "state" and "answer:" through a snapshot file.
//
// The hook can listen before the Store exists: commands only run once a Store is attached.
class AutomationHook : public QObject
{
    Q_OBJECT

public:
    explicit AutomationHook(QObject *parent = nullptr);
    void attach(Store &store) { m_store = &store; }

    QString snapshotPath() const { return m_snapshotPath; }
    void setSnapshotPath(const QString &path) { m_snapshotPath = path; }

    // Subscribes to the notification on the session bus (or the given connection).
    // False, silently, when there is no bus; the app runs on without the hook.
    bool start();
    bool start(QDBusConnection bus);
    bool isListening() const { return m_listening; }

public Q_SLOTS:
    // Every Post signal arrives here; the command runs later, queued on this thread.
    void handleNotification(const QDBusMessage &message);

public:
    // Runs one command at once (the queued step).
    void runCommand(const QString &command);

private:
    void writeSnapshot(const QJsonObject &snapshot) const;

    Store *m_store = nullptr;
    QString m_snapshotPath;
    bool m_listening = false;
};
