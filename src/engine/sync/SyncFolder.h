#pragma once

#include "model/FolderLedger.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QThreadPool;
class QTimer;

// A folder that a sync tool (Syncthing, Nextcloud, Dropbox, a network share) keeps alike on
// several machines. Reads the files in it and writes this device's own, both off the GUI thread
// and one at a time, through one FolderLedger, so that a reading takes in only what changed and
// a write puts down only what differs; what it read comes back as scanned() on this thread.
// Pondly syncs nothing itself: the tool moves the files, this only makes each machine's files
// its own. The folder, its parent and this device's files are watched: a file of its own gone
// or changed is noticed within the debounce, and a folder made again is watched again at once.
class SyncFolder : public QObject
{
    Q_OBJECT

public:
    struct Status
    {
        bool missing = false;    // the folder is not there (unmounted, removed)
        int otherDevices = 0;    // other machines, an id left behind by a renewal counted once
        SyncPeers::Summary peers;
        QStringList unreadable;  // other devices' files that could not be read
        QString writeError;      // why this device's files could not be written, if they could not
        friend bool operator==(const Status &, const Status &) = default;
    };
    struct Options
    {
        QString hostName;               // this machine's name in its head
        QStringList replaced;           // the ids this machine had before
        std::function<double()> now;    // seconds since 2001
    };

    SyncFolder(QString folder, QString device, Options options, QObject *parent = nullptr);
    ~SyncFolder() override;

    const QString &folder() const { return m_folder; }
    const QString &device() const { return m_device; }
    const Status &status() const { return m_status; }

    // Writes what of this device's files differs from `whole` (every record it holds, its
    // day); a write asked for while one runs is coalesced into the next. heldCopies: conflict
    // copies of its files whose records `whole` holds, removed once written.
    void publish(DeviceFile whole, QStringList heldCopies = {});
    // Reads the folder now, or about a second after a change seen in it.
    void scanNow();
    void scanSoon();
    // Reads the folder now, taking in these files again whether they changed or not.
    void scanAgain(const QStringList &paths);
    // Tests wait for the work handed to the worker so far.
    void waitForIdle();

Q_SIGNALS:
    void scanned(const FolderLedger::Scan &scan);
    void statusChanged();

private:
    void startNext();
    void finishScan(const FolderLedger::Scan &scan);
    void finishWrite(const QString &error, const QStringList &written);
    void setStatus(Status status);
    void watch();

    QString m_folder;
    QString m_device;
    Options m_options;
    Status m_status;
    // Used by the worker only, one task at a time.
    std::shared_ptr<FolderLedger> m_ledger;
    std::unique_ptr<QThreadPool> m_worker;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_debounce = nullptr;
    std::optional<DeviceFile> m_pendingWrite;
    QStringList m_pendingCopies;
    QStringList m_ownFiles; // this device's files as last written or read, watched
    QStringList m_takeAgain;
    bool m_scanPending = false;
    bool m_busy = false;
};
