#include "SyncStatusText.h"

#include "engine/sync/SyncController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace SyncStatusText {

QString text(const SyncController &sync)
{
    const std::optional<SyncFolder::Status> status = sync.status();
    if (!status)
        return {};
    // What is wrong first: it is what the user can act on.
    if (status->missing)
        return QCoreApplication::translate("SyncStatus", "The sync folder is missing");
    if (!status->unreadable.isEmpty())
        return QCoreApplication::translate("SyncStatus", "A file in the sync folder can't be read: %1")
            .arg(status->unreadable.join(QLatin1String(", ")));
    if (!status->writeError.isEmpty())
        return QCoreApplication::translate("SyncStatus", "This computer's file can't be written to the sync folder: %1")
            .arg(status->writeError);
    QString line;
    if (sync.idRenewed())
        line = QCoreApplication::translate("SyncStatus", "Another computer used this computer's sync id; this one "
                                                         "has a new one now")
            + QLatin1Char('\n');
    const int n = status->otherDevices;
    if (n == 0)
        return line + QCoreApplication::translate("SyncStatus", "Syncing; no other device yet");
    // Two keys, so that English reads right without a catalogue; both carry %n for the plural
    // forms of other languages.
    if (status->lastChange <= 0)
        return line + (n == 1 ? QCoreApplication::translate("SyncStatus", "Synced with %n other device", nullptr, 1)
                              : QCoreApplication::translate("SyncStatus", "Synced with %n other devices", nullptr, n));
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(ReferenceDate::toUnixMSecs(status->lastChange));
    const QString time = QLocale().toString(last.time(), QStringLiteral("HH:mm"));
    return line
        + (n == 1 ? QCoreApplication::translate("SyncStatus", "Synced with %n other device · last change %1", nullptr, 1)
                  : QCoreApplication::translate("SyncStatus", "Synced with %n other devices · last change %1", nullptr, n))
              .arg(time);
}

}
