#include "AutomationHook.h"

#include "AutomationCommand.h"
#include "AutomationProtocol.h"
#include "Snapshot.h"
#include "SnapshotFile.h"
#include "engine/Store.h"

#include <QDBusMessage>
#include <QJsonObject>
#include <QMetaObject>

AutomationHook::AutomationHook(QObject *parent)
    : QObject(parent)
    , m_snapshotPath(QString::fromLatin1(AutomationProtocol::defaultSnapshotPath))
{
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
    if (command.kind == AutomationCommand::Kind::None || !m_store)
        return;

    Store &store = *m_store;
    switch (command.kind) {
    case AutomationCommand::Kind::State:
        // After the writes before it, so snapshots arrive in the order their commands ran.
        store.whenSaved(this, [this, snapshot = Snapshot::full(store)] { writeSnapshot(snapshot); });
        break;
    case AutomationCommand::Kind::Skip:
        store.skipQuestion();
        break;
    case AutomationCommand::Kind::Answer: {
        // The address is only reported, never opened.
        const QUrl address = store.submitAnswer(command.answer);
        // Only once the write holding the answer has finished: whoever reads the snapshot
        // may then stop the app and find the answer on disk.
        store.whenSaved(this, [this, snapshot = Snapshot::answer(store.statusText(), address)] {
            writeSnapshot(snapshot);
        });
        break;
    }
    case AutomationCommand::Kind::None:
        break;
    }
}

void AutomationHook::writeSnapshot(const QJsonObject &snapshot) const
{
    const QByteArray json = Snapshot::toJson(snapshot);
    if (json.isEmpty())
        return;
    SnapshotFile::replace(m_snapshotPath, json);
}
