#include "AutomationHook.h"

#include "AutomationCommand.h"
#include "AutomationProtocol.h"
#include "Snapshot.h"
#include "SnapshotFile.h"
#include "engine/Session.h"
#include "engine/day/DaySession.h"
#include "engine/persist/StatePersistence.h"

#include <QDBusMessage>
#include <QJsonObject>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>

AutomationHook::AutomationHook(QObject *parent)
    : QObject(parent)
    , m_snapshotPath(QString::fromLatin1(AutomationProtocol::defaultSnapshotPath))
    , m_replyTimer(new QTimer(this))
{
    m_replyTimer->setSingleShot(true);
    connect(m_replyTimer, &QTimer::timeout, this, &AutomationHook::sendDueReplies);
}

bool AutomationHook::start()
{
    return start(QDBusConnection::sessionBus());
}

bool AutomationHook::start(QDBusConnection bus)
{
    if (m_listening)
        return true;
    if (!bus.isConnected())
        return false;
    // Empty service and path: any sender, any object path. The slot takes the whole
    // message, so signals of every signature reach it and are checked there.
    m_listening = bus.connect(QString(), QString(),
                              QString::fromLatin1(AutomationProtocol::interfaceName),
                              QString::fromLatin1(AutomationProtocol::memberName),
                              this, SLOT(handleNotification(QDBusMessage)));
    return m_listening;
}

void AutomationHook::handleNotification(const QDBusMessage &message)
{
    const std::optional<QString> command = AutomationProtocol::commandFromMessage(message);
    if (!command)
        return;
    QMetaObject::invokeMethod(
        this, [this, command = *command] { runCommand(command); }, Qt::QueuedConnection);
}

void AutomationHook::runCommand(const QString &text)
{
    const AutomationCommand command = AutomationCommand::parse(text);
    if (command.kind == AutomationCommand::Kind::None || !m_session)
        return;

    Session &session = *m_session;
    switch (command.kind) {
    case AutomationCommand::Kind::State:
        // After the writes before it too, so that a script that has its reply finds the file
        // as the commands before it left it; a write that hangs holds it up to a bound.
        replyOnceSaved(Snapshot::full(session));
        break;
    case AutomationCommand::Kind::Status:
        // What is known when it goes out, after the replies before it.
        queueReply([this] { return Snapshot::saveStatus(m_session->persistence()); }, true);
        break;
    case AutomationCommand::Kind::Skip:
        // The panel's text stays in its editor, but the draft goes with the question skipped.
        session.day().skipQuestion();
        break;
    case AutomationCommand::Kind::Answer: {
        // The address is only reported, never opened.
        const QUrl address = session.day().submitAnswer(command.answer);
        // Once the write holding the answer has finished, whoever reads the snapshot may stop
        // the app and find the answer on disk.
        replyOnceSaved(Snapshot::answer(session.day().statusText(), address));
        break;
    }
    case AutomationCommand::Kind::None:
        break;
    }
}

void AutomationHook::replyOnceSaved(const QJsonObject &snapshot)
{
    const quint64 id = queueReply([snapshot] { return snapshot; }, false);
    m_session->persistence().saves().whenSaved(this, [this, id] { markReady(id); });
}

quint64 AutomationHook::queueReply(std::function<QJsonObject()> snapshot, bool ready)
{
    const quint64 id = ++m_lastReplyId;
    m_replies.push_back({id, std::move(snapshot), ready, QDeadlineTimer(ready ? 0 : m_saveWaitMs)});
    sendDueReplies();
    return id;
}

void AutomationHook::markReady(quint64 id)
{
    const auto it = std::find_if(m_replies.begin(), m_replies.end(), [id](const Reply &r) { return r.id == id; });
    if (it == m_replies.end())
        return; // it went out at its deadline
    it->ready = true;
    sendDueReplies();
}

void AutomationHook::sendDueReplies()
{
    while (!m_replies.empty() && (m_replies.front().ready || m_replies.front().deadline.hasExpired())) {
        const Reply reply = std::move(m_replies.front());
        m_replies.pop_front();
        writeSnapshot(reply.snapshot());
    }
    if (m_replies.empty())
        m_replyTimer->stop();
    else
        m_replyTimer->start(int(std::max<qint64>(0, m_replies.front().deadline.remainingTime())));
}

void AutomationHook::writeSnapshot(const QJsonObject &snapshot) const
{
    const QByteArray json = Snapshot::toJson(snapshot);
    if (json.isEmpty())
        return;
    SnapshotFile::replace(m_snapshotPath, json);
}
