#pragma once

// sync/: the sync folder: this device's files in it and the merge of the others' files.

#include "engine/Environment.h"
#include "engine/history/History.h"
#include "engine/sync/SyncFolder.h"
#include "model/DeviceFile.h"
#include "model/FolderLedger.h"
#include "model/StateCodec.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class StatePersistence;
template <typename T>
class QFutureWatcher;

// Syncing through a folder that a sync tool (Syncthing, Nextcloud, Dropbox, a share) keeps
// alike on several machines: each writes its own files there, every record it holds in them,
// and merges the others'. This device's files are written only from StatePersistence::saved(),
// so they never hold a state that is not on disk here yet. The others' files are merged into the history and the
// day off the GUI thread. The folder is kept in the settings as "sync/folder", this device's
// id as "sync/device".
class SyncController : public QObject
{
    Q_OBJECT

public:
    // The day as the sync folder shares it, seen without the day's own part.
    struct DayLink
    {
        // The day this device shows now.
        std::function<SharedDay::Day()> current;
        // A merge's outcome: the day it began from, the day the folder shares, every id
        // answered when the merge changed the history.
        std::function<void(const SharedDay::Day &began, const SharedDay::Day &shared,
                           const std::optional<QSet<QString>> &answeredEver)> take;
    };
    struct Options
    {
        std::shared_ptr<Clock> clock;
        std::shared_ptr<RandomSource> random; // makes a new device id
        QString settingsPath;                 // none: no syncing
        QString hostName;                     // this machine's name as the folder shows it
        QString dataFolder;                   // the state file's: never the sync folder
    };

    SyncController(Options options, History &history, StatePersistence &persistence, DayLink day,
                   QObject *parent = nullptr);
    ~SyncController() override;

    // Starts syncing through the folder the settings named at start (folder, device), if any.
    void start(const QString &folder, const QString &device);

    // The folder synced through; empty while off.
    QString folder() const { return m_sync ? m_sync->folder() : QString(); }
    // Starts syncing through `folder` and keeps it; an empty one stops syncing. A folder that
    // is, holds or lies inside the data folder is refused (and nothing changes).
    SyncPlace::Refusal setFolder(const QString &folder);
    SyncPlace::Refusal refusal(const QString &folder) const;
    // Why the folder the settings named at start is not synced through; None when it is.
    SyncPlace::Refusal refused() const { return m_refused; }
    // This device's id in the folder; empty while off.
    QString device() const { return m_sync ? m_sync->device() : QString(); }
    // Where syncing stands; nothing while off.
    std::optional<SyncFolder::Status> status() const;
    // Another machine wrote this device's file (a copied home folder): this one took a new id.
    bool idRenewed() const { return m_idRenewed; }
    // Reads the folder now, as the minute's check does (else at a change in it and after a save).
    void syncNow();

    // The clock's now, for what is said of when the other machines wrote.
    qint64 nowMSecsSinceEpoch() const { return m_options.clock->nowMSecsSinceEpoch(); }

    static QString folderKey();
    static QString deviceKey();

Q_SIGNALS:
    // folder(), status() or idRenewed() changed.
    void statusChanged();
    // A reading of the sync folder has been merged into the history and the day (changed or not).
    void synced();

private:
    friend struct SyncControllerProbe; // tests wait for the folder's worker and watch the merge

    struct Pass;
    void startSync(const QString &folder, QString device);
    void stopSync();
    void takeScan(const FolderLedger::Scan &scan);
    void startMerge();
    void finishMerge(Pass &pass);
    void publish(const StoredState &state);
    void renewDevice();

    Options m_options;
    History &m_history;
    StatePersistence &m_persistence;
    DayLink m_day;
    // The folder's reader and writer, the newest reading not yet merged, the merge on its way.
    SyncFolder *m_sync = nullptr;
    std::optional<FolderLedger::Scan> m_nextScan;
    SyncPlace::Refusal m_refused = SyncPlace::Refusal::None;
    std::unique_ptr<QFutureWatcher<std::shared_ptr<Pass>>> m_merge;
    bool m_waitingForHistory = false;
    // This device's file is due at the next saved(): the folder is new, or was gone.
    bool m_publishPending = false;
    bool m_idRenewed = false;
    QStringList m_reportedFiles; // said once
    QStringList m_heldCopies; // this device's conflict copies, merged, to go once its file is written
};
