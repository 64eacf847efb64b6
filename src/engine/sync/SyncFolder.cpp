#include "engine/sync/SyncFolder.h"
#include "engine/PoolTask.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>

namespace {
constexpr int settleMs = 1000;
}

SyncFolder::SyncFolder(QString folder, QString device, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_device(std::move(device))
    , m_worker(std::make_unique<QThreadPool>())
    , m_watcher(new QFileSystemWatcher(this))
    , m_debounce(new QTimer(this))
{
    m_worker->setMaxThreadCount(1);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(settleMs);
    connect(m_debounce, &QTimer::timeout, this, &SyncFolder::scanNow);
    // The folder, not its files: sync tools replace a file by renaming another over it.
    m_watcher->addPath(m_folder);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SyncFolder::scanSoon);
}

SyncFolder::~SyncFolder()
{
    m_worker->waitForDone();
}

void SyncFolder::publish(DeviceFile file, QStringList heldCopies)
{
    m_pendingWrite = std::move(file);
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

void SyncFolder::scanSoon()
{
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

// One piece of work at a time, writes before scans: a scan then sees this device's newest file.
void SyncFolder::startNext()
{
    if (m_busy)
        return;
    if (m_pendingWrite) {
        m_busy = true;
        DeviceFile file = std::move(*m_pendingWrite);
        m_pendingWrite.reset();
        QStringList copies = std::exchange(m_pendingCopies, {});
        auto *watcher = new QFutureWatcher<QString>(this);
        connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
            watcher->deleteLater();
            finishWrite(watcher->result());
        });
        // The pool takes copyable work; the promise is shared into it.
        auto promise = std::make_shared<QPromise<QString>>();
        watcher->setFuture(promise->future());
        PoolTask::start([folder = m_folder, file = std::move(file), copies = std::move(copies), promise]() mutable {
            promise->start();
            // The answers made elsewhere are their own files' to carry.
            RecordList own;
            file.state.history.forEach([&own](const StoredRecord &r) {
                if (r.device().isEmpty())
                    own.append(r);
            });
            file.state.history = std::move(own);
            QString error;
            if (DeviceFolder::write(folder, file, &error)) {
                for (const QString &copy : std::as_const(copies))
                    DeviceFolder::removeCopyHeldBy(copy, file);
            }
            promise->addResult(error);
            promise->finish();
        }, m_worker.get());
        return;
    }
    if (m_scanPending) {
        m_busy = true;
        m_scanPending = false;
        auto *watcher = new QFutureWatcher<DeviceFolder::Scan>(this);
        connect(watcher, &QFutureWatcher<DeviceFolder::Scan>::finished, this, [this, watcher] {
            watcher->deleteLater();
            finishScan(watcher->result());
        });
        auto promise = std::make_shared<QPromise<DeviceFolder::Scan>>();
        watcher->setFuture(promise->future());
        PoolTask::start([folder = m_folder, device = m_device, promise] {
            promise->start();
            promise->addResult(DeviceFolder::read(folder, device));
            promise->finish();
        }, m_worker.get());
    }
}

void SyncFolder::finishWrite(const QString &error)
{
    m_busy = false;
    Status status = m_status;
    status.writeError = error;
    setStatus(std::move(status));
    // What this device wrote is part of the folder too: the view of it follows.
    m_scanPending = true;
    startNext();
}

void SyncFolder::finishScan(const DeviceFolder::Scan &scan)
{
    m_busy = false;
    // A folder that came back (remounted) is watched again.
    if (!scan.missing && !m_watcher->directories().contains(m_folder))
        m_watcher->addPath(m_folder);
    Status status = m_status;
    status.missing = scan.missing;
    status.unreadable = scan.unreadable;
    QStringList devices;
    double last = 0;
    for (const DeviceFolder::Found &found : scan.others) {
        if (!devices.contains(found.file.device))
            devices.append(found.file.device);
        found.file.state.history.forEach([&last](const StoredRecord &r) {
            last = std::max({last, r.date(), r.verdictDate().value_or(0)});
        });
    }
    status.otherDevices = int(devices.size());
    status.lastChange = last;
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
