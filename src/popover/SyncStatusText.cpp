/*
 * Turns the state of folder syncing into a text for the user. Without a status, text gives a
 * refused folder's reason or nothing; with one, it reports the first problem found (missing
 * folder, unreadable files, failed write) and only without any the other machines, through
 * peersText. Stored times are turned into local ones before they are compared or shown.
 */
#include "SyncStatusText.h"

#include "engine/sync/SyncController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace SyncStatusText {

namespace {
// fromMSecsSinceEpoch yields local time, so the dates taken from it are the user's calendar days.
QDateTime local(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(ReferenceDate::toUnixMSecs(seconds));
}

QString day(const QDate &date, const QDate &today)
{
    // The year shows only when it differs from today's: on 2 Jan 2025, the day before reads "1
    // Jan" but 30 Dec 2024 reads "30 Dec 2024".
    return QLocale().toString(date, date.year() == today.year() ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy"));
}
} // namespace

QString peersText(const SyncPeers::Summary &summary, const QDateTime &now)
{
    const QDate today = now.date();
    QStringList peers;
    for (const SyncPeers::Peer &p : summary.recent) {
        const QDateTime wrote = local(p.lastWrote);
        // Calendar days are compared, not hours passed: at 00:10 a write from 23:50 the evening
        // before is shown by its date. This needs now in local time, like wrote.
        QString peer = wrote.date() == today
            ? QCoreApplication::translate("SyncStatus", "%1 · today %2")
                  .arg(p.name, QLocale().toString(wrote.time(), QStringLiteral("HH:mm")))
            : QStringLiteral("%1 · %2").arg(p.name, day(wrote.date(), today));
        // A line that wraps breaks between machines, never inside one's name and time.
        peers.append(peer.replace(QLatin1Char(' '), QChar::Nbsp));
    }
    const int n = summary.silent;
    // silentSince is read only when some machine is silent.
    const QString since = n ? day(local(summary.silentSince).date(), today) : QString();
    if (peers.isEmpty() && n == 0)
        return QCoreApplication::translate("SyncStatus", "Syncing; no other device yet");
    // Two keys each, so that English reads right without a catalogue; both carry %n for the
    // plural forms of other languages.
    if (peers.isEmpty())
        return (n == 1 ? QCoreApplication::translate("SyncStatus", "Syncing; %n other machine not seen since %1", nullptr, 1)
                       : QCoreApplication::translate("SyncStatus", "Syncing; %n other machines not seen since %1", nullptr, n))
            .arg(since);
    const QString with = QCoreApplication::translate("SyncStatus", "Synced with %1").arg(peers.join(QLatin1String(", ")));
    if (n == 0)
        return with;
    // The arg call binds to the bracketed half alone, so a %1 in a machine's name, already part of
    // with, is left as it is. One recent peer and two silent ones give "Synced with desktop · 3
    // Jan and 2 machines not seen since 2 Dec".
    return with + QLatin1Char(' ')
        + (n == 1 ? QCoreApplication::translate("SyncStatus", "and %n machine not seen since %1", nullptr, 1)
                  : QCoreApplication::translate("SyncStatus", "and %n machines not seen since %1", nullptr, n))
              .arg(since);
}

QString refusalText(SyncPlace::Refusal refusal)
{
    switch (refusal) {
    case SyncPlace::Refusal::IsDataFolder:
        return QCoreApplication::translate("SyncStatus", "That is Pondly's own data folder; pick a folder of its own for syncing");
    case SyncPlace::Refusal::InsideDataFolder:
        return QCoreApplication::translate("SyncStatus", "That folder lies inside Pondly's data folder; pick one outside it");
    case SyncPlace::Refusal::HoldsDataFolder:
        return QCoreApplication::translate("SyncStatus", "That folder holds Pondly's data folder, which must not be synced; "
                                                         "pick one beside it");
    case SyncPlace::Refusal::NotAbsolute:
        return QCoreApplication::translate("SyncStatus", "The sync folder must be given as a full path");
    case SyncPlace::Refusal::None:
        break;
    }
    // Reached for None, which has nothing to explain.
    return {};
}

QString text(const SyncController &sync)
{
    const std::optional<SyncFolder::Status> status = sync.status();
    if (!status) {
        if (sync.refused() != SyncPlace::Refusal::None)
            return QCoreApplication::translate("SyncStatus", "The sync folder in settings.ini is not used: %1")
                .arg(refusalText(sync.refused()));
        return {};
    }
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
    // A renewed id is told on a line of its own above the peers, not in place of them.
    if (sync.idRenewed())
        line = QCoreApplication::translate("SyncStatus", "Another computer used this computer's sync id; this one "
                                                         "has a new one now")
            + QLatin1Char('\n');
    // The controller's clock supplies now, and the conversion gives the local time peersText
    // needs.
    return line + peersText(status->peers, QDateTime::fromMSecsSinceEpoch(sync.nowMSecsSinceEpoch()));
}

}
