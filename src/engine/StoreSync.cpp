// The Store's side of syncing: this device's file published after each save, the folder's
// files merged into the history and the day off the GUI thread.
#include "Store.h"
#include "PoolTask.h"

#include "model/DeviceFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QSettings>

namespace {
const QString folderKey = QStringLiteral("sync/folder");
const QString deviceKey = QStringLiteral("sync/device");

bool isConflictCopy(const QString &path)
{
    const auto name = DeviceFiles::parseName(QFileInfo(path).fileName());
    return name && name->conflictCopy;
}
}

// What a merge starts from and what it comes back with.
struct Store::SyncPass
{
    // In
    RecordList held;
    quint64 revision = 0;
    DeviceFolder::Scan scan;
    QString device;
    QString hostName;
    SharedDay::Day day;
    QDate today;
    double now = 0;
    // Out
    bool claimed = false;
    History::Merged merged;
    SharedDay::Day shared;
    QSet<QString> answeredEver;
    QStringList ownCopies;

    void run();
};

void Store::SyncPass::run()
{
    if (scan.own && claimedByAnother(scan.own->file, hostName, held)) {
        claimed = true;
        return;
    }
    QList<History::Source> sources;
    for (const DeviceFolder::Found &copy : std::as_const(scan.ownCopies)) {
        sources.append({device, copy.file.state.history});
        ownCopies.append(copy.path);
    }
    QList<DeviceFile> others;
    for (const DeviceFolder::Found &other : std::as_const(scan.others)) {
        sources.append({other.file.device, other.file.state.history});
        // A conflict copy holds an older day: only the files themselves say what a device shows.
        if (!isConflictCopy(other.path))
            others.append(other.file);
    }
    merged = History::mergeAway(held, revision, sources, device, today);
    const RecordList &records = merged.changed ? merged.records : held;

    // The first reading after a start learns when this device picked its day from its own file.
    if (day.picked <= 0)
        day.picked = scan.own && scan.own->file.state.day == day.day && scan.own->file.picked > 0
            ? scan.own->file.picked : now;
    bool answeredHere = false;
    for (qsizetype i = records.size() - 1; i >= 0 && !answeredHere; --i) {
        const StoredRecord &r = records.at(i);
        const QString key = dayKeyFor(ReferenceDate::toUnixMSecs(r.date()));
        if (key < day.day)
            break;
        answeredHere = key == day.day && r.device().isEmpty();
    }
    shared = SharedDay::shared(day, answeredHere, others);
    if (merged.changed && merged.index)
        answeredEver = merged.index->keys();
    // The files read are let go of here, not on the GUI thread: freeing thousands of records
    // takes longer than a frame.
    others.clear();
    scan = {};
    held = {};
}

std::optional<SyncFolder::Status> Store::syncStatus() const
{
    if (!m_sync)
        return std::nullopt;
    return m_sync->status();
}

void Store::setSyncFolder(const QString &folder)
{
    if (m_env.settingsPath.isEmpty())
        return;
    QSettings settings(m_env.settingsPath, QSettings::IniFormat);
    if (folder.isEmpty()) {
        settings.remove(folderKey);
        settings.sync();
        stopSync();
        Q_EMIT syncStatusChanged();
        return;
    }
    settings.setValue(folderKey, folder);
    settings.sync();
    startSync(folder, settings.value(deviceKey).toString());
    Q_EMIT syncStatusChanged();
}

void Store::startSync(const QString &folder, QString device)
{
    stopSync();
    if (!DeviceFiles::isDeviceId(device)) {
        // 128 random bits, made once: the device is known by them in every folder it syncs.
        device.clear();
        for (int i = 0; i < 32; ++i)
            device.append(QLatin1Char("0123456789abcdef"[m_env.random->randomIndex(16) % 16]));
        QSettings settings(m_env.settingsPath, QSettings::IniFormat);
        settings.setValue(deviceKey, device);
        settings.sync();
    }
    m_sync = new SyncFolder(QDir::cleanPath(folder), device, this);
    connect(m_sync, &SyncFolder::scanned, this, &Store::takeScan);
    connect(m_sync, &SyncFolder::statusChanged, this, &Store::syncStatusChanged);
    // The folder is read before this device's file is written, so that a file another machine
    // wrote under this id is seen before it is replaced.
    m_publishPending = true;
    m_sync->scanNow();
}

void Store::stopSync()
{
    if (!m_sync)
        return;
    delete m_sync; // waits for the file it may be writing
    m_sync = nullptr;
    m_nextScan.reset();
    m_merge.reset();
    m_publishPending = false;
}

void Store::syncNow()
{
    syncTick();
}

void Store::syncTick()
{
    if (!m_sync)
        return;
    // A folder that was gone, or could not be written, gets this device's file when it is back.
    const SyncFolder::Status &status = m_sync->status();
    if (status.missing || !status.writeError.isEmpty())
        m_publishPending = true;
    m_sync->scanNow();
}

void Store::takeScan(const DeviceFolder::Scan &scan)
{
    for (const QString &name : scan.unreadable) {
        if (!m_reportedSyncFiles.contains(name)) {
            m_reportedSyncFiles.append(name);
            qWarning("pondly: a file in the sync folder can't be read and is left as it is: %s",
                     qPrintable(name));
        }
    }
    if (scan.missing)
        return;
    m_nextScan = scan;
    startMerge();
}

void Store::startMerge()
{
    if (m_merge || !m_nextScan || !m_sync)
        return;
    if (!m_history->isComplete()) {
        if (!m_waitingForHistory) {
            m_waitingForHistory = true;
            m_history->whenComplete(this, [this] {
                m_waitingForHistory = false;
                startMerge();
            });
        }
        return;
    }
    auto pass = std::make_shared<SyncPass>();
    pass->held = m_history->records();
    pass->revision = m_history->revision();
    pass->scan = std::move(*m_nextScan);
    m_nextScan.reset();
    pass->device = m_sync->device();
    pass->hostName = m_env.hostName;
    pass->day = SharedDay::Day{m_dayKey, m_today, QStringList(m_answeredToday.cbegin(), m_answeredToday.cend()),
                               m_picked};
    pass->today = clockDay();
    pass->now = ReferenceDate::fromUnixMSecs(m_env.clock->nowMSecsSinceEpoch());

    auto promise = std::make_shared<QPromise<std::shared_ptr<SyncPass>>>();
    m_merge = std::make_unique<QFutureWatcher<std::shared_ptr<SyncPass>>>();
    connect(m_merge.get(), &QFutureWatcherBase::finished, this, [this] {
        const std::shared_ptr<SyncPass> done = m_merge->future().result();
        m_merge.release()->deleteLater();
        finishMerge(*done);
        startMerge();
    });
    promise->start();
    m_merge->setFuture(promise->future());
    PoolTask::start([promise, pass] {
        pass->run();
        promise->addResult(pass);
        promise->finish();
    });
}

void Store::finishMerge(const SyncPass &pass)
{
    if (pass.claimed) {
        renewSyncDevice();
        return;
    }
    if (!m_history->take(pass.merged)) {
        // Something was answered meanwhile: the folder is read and merged again over it.
        if (!m_nextScan)
            m_sync->scanNow();
        return;
    }
    bool changed = pass.merged.changed;
    // Worked out from the whole merged history, which nothing changed since: taken as it is.
    if (pass.merged.changed)
        m_answeredEver = pass.answeredEver;
    // The day as it was when the merge began; a change made since (a skip) waits for the next.
    if (pass.shared.day == m_dayKey && pass.day.today == m_today) {
        m_picked = pass.shared.picked;
        if (pass.shared.today != m_today) {
            setToday(pass.shared.today);
            changed = true;
        }
        QSet<QString> answered = m_answeredToday;
        for (const QString &id : pass.shared.answeredToday) {
            if (std::any_of(m_today.cbegin(), m_today.cend(), [&id](const Question &q) { return q.id == id; }))
                answered.insert(id);
        }
        if (answered != m_answeredToday) {
            setAnsweredToday(std::move(answered));
            changed = true;
        }
    }
    // The copies merged go once this device's file holding their answers is on disk.
    for (const QString &copy : pass.ownCopies) {
        if (!m_heldCopies.contains(copy))
            m_heldCopies.append(copy);
    }
    // A save publishes this device's file once the state file is on disk.
    if (changed)
        save();
    else if (m_publishPending || !pass.ownCopies.isEmpty())
        publishOwn();
    Q_EMIT synced();
}

void Store::publishOwn()
{
    if (!m_sync)
        return;
    m_publishPending = false;
    DeviceFile file;
    file.device = m_sync->device();
    file.name = m_env.hostName;
    file.picked = m_picked;
    if (m_savedState) {
        file.state = std::move(*m_savedState);
        m_savedState.reset();
    } else {
        file.state = StoredState{m_dayKey, m_today, QStringList(m_answeredToday.cbegin(), m_answeredToday.cend()),
                                 m_history->records(), m_unknownMembers};
    }
    m_sync->publish(std::move(file), std::exchange(m_heldCopies, {}));
}

void Store::renewSyncDevice()
{
    if (!m_sync)
        return;
    const QString folder = m_sync->folder();
    const QString old = m_sync->device();
    qWarning("pondly: another computer writes this computer's file in the sync folder (%s); this one "
             "takes a new id", qPrintable(DeviceFiles::fileName(old)));
    m_syncIdRenewed = true;
    // Its file is then another machine's, merged like any other.
    startSync(folder, QString());
    Q_EMIT syncStatusChanged();
}
