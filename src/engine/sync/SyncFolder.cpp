#include "engine/sync/SyncFolder.h"
#include "engine/PoolTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QPromise>
#include <QSet>
#include <QTimer>

namespace {
constexpr int settleMs = 1000;

struct Written
{
    QString error;
    QStringList names;
    // The file written, handed back: its records share their blocks with the history, which the
    // GUI thread writes next, so the writer lets go of nothing it read.
    DeviceFile spent;
};
}

SyncFolder::SyncFolder(QString folder, QString device, Options options, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_device(std::move(device))
    , m_options(std::move(options))
    , m_ledger(std::make_shared<FolderLedger>())
    , m_worker(std::make_unique<QThreadPool>())
    , m_watcher(new QFileSystemWatcher(this))
    , m_debounce(new QTimer(this))
{
    m_worker->setMaxThreadCount(1);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(settleMs);
    connect(m_debounce, &QTimer::timeout, this, &SyncFolder::scanNow);
    // The folder, not only its files: sync tools replace a file by renaming another over it. The
    // parent, so that a folder removed and made again is seen; this device's files, so that one
    // changed in place is.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &path) {
        if (path == m_folder) {
            scanSoon();
            return;
        }
        // Of the parent, only whether the folder came or went: it may be a busy folder.
        if (QFileInfo(m_folder).isDir() != m_watcher->directories().contains(m_folder)) {
            watch();
            scanSoon();
        }
    });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &SyncFolder::scanSoon);
    watch();
}

SyncFolder::~SyncFolder()
{
    m_worker->waitForDone();
}

void SyncFolder::watch()
{
    // Only what changed is handed to the watcher: a long history has hundreds of parts, and
    // this runs on the GUI thread after every reading.
    const QStringList dirs = m_watcher->directories();
    const QString parent = QFileInfo(m_folder).path();
    const bool folderThere = QFileInfo(m_folder).isDir();
    if (!dirs.contains(parent) && QFileInfo::exists(parent))
        m_watcher->addPath(parent);
    if (folderThere && !dirs.contains(m_folder))
        m_watcher->addPath(m_folder);
    else if (!folderThere && dirs.contains(m_folder))
        m_watcher->removePath(m_folder);

    QSet<QString> wanted;
    if (folderThere) {
        for (const QString &name : std::as_const(m_ownFiles))
            wanted.insert(m_folder + QLatin1Char('/') + name);
    }
    const QStringList files = m_watcher->files();
    QStringList gone;
    for (const QString &path : files) {
        if (!wanted.remove(path))
            gone.append(path);
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    // A file not there (yet) is simply not watched; the folder's own watch sees it come.
    if (!wanted.isEmpty())
        m_watcher->addPaths(QStringList(wanted.cbegin(), wanted.cend()));
}

void SyncFolder::publish(DeviceFile whole, QStringList heldCopies)
{
    m_pendingWrite = std::move(whole);
    for (const QString &copy : std::as_const(heldCopies)) {
        if (!m_pendingCopies.contains(copy))
            m_pendingCopies.append(copy);
    }
    startNext();
}

void SyncFolder::scanNow()
{
    m_debounce->stop();
    m_scanPending = true;
    startNext();
}

void SyncFolder::scanAgain(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!m_takeAgain.contains(path))
            m_takeAgain.append(path);
    }
    scanNow();
}

void SyncFolder::scanSoon()
{
    // A second after the first change, however many follow: a folder a sync tool is filling
    // keeps changing, and is read again after.
    if (!m_debounce->isActive())
        m_debounce->start();
}

void SyncFolder::waitForIdle()
{
    while (m_busy || m_pendingWrite || m_scanPending) {
        m_worker->waitForDone();
        QCoreApplication::sendPostedEvents(this);
        QCoreApplication::processEvents();
    }
}

// One piece of work at a time, writes before scans: a scan then sees this device's newest files.
void SyncFolder::startNext()
{
    if (m_busy)
        return;
    if (m_pendingWrite) {
        m_busy = true;
        DeviceFile file = std::move(*m_pendingWrite);
        m_pendingWrite.reset();
        file.name = m_options.hostName;
        file.replaces = m_options.replaced;
        QStringList copies = std::exchange(m_pendingCopies, {});
        auto *watcher = new QFutureWatcher<Written>(this);
        connect(watcher, &QFutureWatcher<Written>::finished, this, [this, watcher] {
            // Taken out of the future, so that no copy of it stays behind to be freed elsewhere.
            Written written = watcher->future().takeResult();
            watcher->deleteLater();
            // Freeing a whole history may take longer than a frame: a worker lets go of it,
            // handed over from here, after every read of it is done.
            PoolTask::start([spent = std::move(written.spent)] {});
            finishWrite(written.error, written.names);
        });
        // The pool takes copyable work; the promise is shared into it.
        auto promise = std::make_shared<QPromise<Written>>();
        watcher->setFuture(promise->future());
        const double now = m_options.now ? m_options.now() : 0;
        PoolTask::start([ledger = m_ledger, folder = m_folder, file = std::move(file), copies = std::move(copies), now,
                         promise]() mutable {
            promise->start();
            Written written;
            ledger->publish(folder, file, now, copies, &written.error, &written.names);
            written.spent = std::move(file);
            promise->addResult(std::move(written));
            promise->finish();
        }, m_worker.get());
        return;
    }
    if (m_scanPending) {
        m_busy = true;
        m_scanPending = false;
        auto *watcher = new QFutureWatcher<FolderLedger::Scan>(this);
        connect(watcher, &QFutureWatcher<FolderLedger::Scan>::finished, this, [this, watcher] {
            watcher->deleteLater();
            finishScan(watcher->result());
        });
        auto promise = std::make_shared<QPromise<FolderLedger::Scan>>();
        watcher->setFuture(promise->future());
        PoolTask::start([ledger = m_ledger, folder = m_folder, device = m_device, again = std::exchange(m_takeAgain, {}),
                         promise] {
            promise->start();
            ledger->takeAgain(again);
            promise->addResult(ledger->read(folder, device));
            promise->finish();
        }, m_worker.get());
    }
}

void SyncFolder::finishWrite(const QString &error, const QStringList &written)
{
    m_busy = false;
    for (const QString &name : written) {
        if (!m_ownFiles.contains(name))
            m_ownFiles.append(name);
    }
    Status status = m_status;
    status.writeError = error;
    setStatus(std::move(status));
    // What this device wrote is part of the folder too: the view of it follows.
    m_scanPending = true;
    watch();
    startNext();
}

void SyncFolder::finishScan(const FolderLedger::Scan &scan)
{
    m_busy = false;
    if (!scan.missing)
        m_ownFiles = scan.ownFiles;
    // A folder that came back (remounted) is watched again.
    watch();
    Status status = m_status;
    status.missing = scan.missing;
    status.unreadable = scan.unreadable;
    status.peers = SyncPeers::summarize(scan.others, m_options.hostName, m_options.replaced,
                                        m_options.now ? m_options.now() : 0);
    status.otherDevices = int(status.peers.recent.size()) + status.peers.silent;
    setStatus(std::move(status));
    Q_EMIT scanned(scan);
    startNext();
}

void SyncFolder::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}
