#pragma once

#include "model/DeviceFolder.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QFileSystemWatcher;
class QThreadPool;
class QTimer;

// A folder that a sync tool (Syncthing, Nextcloud, Dropbox, a network share) keeps alike on
// several machines. Reads every device file in it and writes this device's own, both off the
// GUI thread and one at a time; what it read comes back as scanned() on this thread. Pondly
// syncs nothing itself: the tool moves the files, this only makes each machine's file its own.
class SyncFolder : public QObject
{
    Q_OBJECT

public:
    struct Status
    {
        bool missing = false;    // the folder is not there (unmounted, removed)
        int otherDevices = 0;
        double lastChange = 0;   // the newest answer or verdict from another device, seconds since 2001
        QStringList unreadable;  // device files that could not be read
        QString writeError;      // why this device's file could not be written, if it could not
        friend bool operator==(const Status &, const Status &) = default;
    };

    SyncFolder(QString folder, QString device, QObject *parent = nullptr);
    ~SyncFolder() override;

    const QString &folder() const { return m_folder; }
    const QString &device() const { return m_device; }
    const Status &status() const { return m_status; }

    // Writes this device's file, with the answers made here only; a write asked for while one
    // runs is coalesced into the next. heldCopies: conflict copies of it whose answers the
    // file now holds, removed once it is on disk.
    void publish(DeviceFile file, QStringList heldCopies = {});
    // Reads the folder now, or about a second after the last change seen in it.
    void scanNow();
    void scanSoon();
    // Tests wait for the work handed to the worker so far.
    void waitForIdle();

Q_SIGNALS:
    void scanned(const DeviceFolder::Scan &scan);
    void statusChanged();

private:
    void startNext();
    void finishScan(const DeviceFolder::Scan &scan);
    void finishWrite(const QString &error);
    void setStatus(Status status);

    QString m_folder;
    QString m_device;
    Status m_status;
    std::unique_ptr<QThreadPool> m_worker;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_debounce = nullptr;
    std::optional<DeviceFile> m_pendingWrite;
    QStringList m_pendingCopies;
    bool m_scanPending = false;
    bool m_busy = false;
};
