#pragma once

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QDBusMessage;
class QTimer;
class Session;

// Lets another program of the same user drive the running app: listens on the session
// bus for the debug notification, runs its command on the session as a separate step of the
// main thread, and answers "state", "status" and "answer:" through a snapshot file.
//
// Replies go out in the order their commands ran. Those to "state" and "answer:" wait for
// the writes of the changes before them, for a bound at most: a write that hangs holds up no
// reply for longer, and "status" (at once) then tells whether the answer is on disk yet.
// Nothing ever waits on the disk.
//
// The hook can listen before the session exists: commands only run once one is attached.
class AutomationHook : public QObject
{
    Q_OBJECT

public:
    // A write of the state file takes milliseconds; one that takes this long is stuck.
    static constexpr int defaultSaveWaitMs = 2000;

    explicit AutomationHook(QObject *parent = nullptr);
    void attach(Session &session) { m_session = &session; }

    QString snapshotPath() const { return m_snapshotPath; }
    void setSnapshotPath(const QString &path) { m_snapshotPath = path; }
    void setSaveWaitMs(int ms) { m_saveWaitMs = ms; }

    // Subscribes to the notification on the session bus (or the given connection).
    // False, silently, when there is no bus; the app runs on without the hook.
    bool start();
    bool start(QDBusConnection bus);
    bool isListening() const { return m_listening; }

public Q_SLOTS:
    // Every Post signal arrives here; the command runs later, queued on this thread.
    void handleNotification(const QDBusMessage &message);

public:
    // Runs one command at once (the queued step); its reply may come later (see above).
    void runCommand(const QString &command);

private:
    struct Reply
    {
        quint64 id = 0;
        std::function<QJsonObject()> snapshot; // made as it goes out
        bool ready = true;
        QDeadlineTimer deadline; // goes out by then, ready or not
    };
    // Ready once every change made so far has been written, or its write failed.
    void replyOnceSaved(const QJsonObject &snapshot);
    quint64 queueReply(std::function<QJsonObject()> snapshot, bool ready);
    void markReady(quint64 id);
    void sendDueReplies();
    void writeSnapshot(const QJsonObject &snapshot) const;

    Session *m_session = nullptr;
    QString m_snapshotPath;
    bool m_listening = false;
    int m_saveWaitMs = defaultSaveWaitMs;
    std::deque<Reply> m_replies;
    quint64 m_lastReplyId = 0;
    QTimer *m_replyTimer = nullptr;
};
