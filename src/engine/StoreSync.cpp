// The Store's side of syncing: this device's files published after each save, the folder's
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
const QString replacedKey = QStringLiteral("sync/replaced");

const char *reasonOf(SyncPlace::Refusal refusal)
{
    switch (refusal) {
    case SyncPlace::Refusal::IsDataFolder: return "it is Pondly's own data folder";
    case SyncPlace::Refusal::InsideDataFolder: return "it lies inside Pondly's data folder";
    case SyncPlace::Refusal::HoldsDataFolder: return "it holds Pondly's data folder, which must not be synced";
    case SyncPlace::Refusal::NotAbsolute: return "it is not a full path";
    case SyncPlace::Refusal::None: break;
    }
    return "";
}
}

// What a merge starts from and what it comes back with.
struct Store::SyncPass
{
    // In
    RecordList held;
    quint64 revision = 0;
    FolderLedger::Scan scan;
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
    if (scan.own && claimedByAnother(scan.own->file.name, {}, hostName, held)) {
        claimed = true;
        return;
    }
    QList<History::Source> sources;
    for (const FolderLedger::Taken &taken : std::as_const(scan.taken)) {
        if (taken.ownFile && claimedByAnother(hostName, taken.records, hostName, held)) {
            claimed = true;
            return;
        }
        sources.append({taken.device, taken.records});
    }
    ownCopies = scan.ownCopies;
    QList<DeviceFile> others;
    for (const FolderLedger::Head &other : std::as_const(scan.others))
        others.append(other.file);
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
    if (merged.changed)
        records.forEach([this](const StoredRecord &r) { answeredEver.insert(r.id()); });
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

SyncPlace::Refusal Store::syncRefusal(const QString &folder) const
{
    return SyncPlace::refusalOnDisk(QDir::cleanPath(folder), QFileInfo(m_stateFile->path()).absolutePath());
}

SyncPlace::Refusal Store::setSyncFolder(const QString &folder)
{
    if (m_env.settingsPath.isEmpty())
        return SyncPlace::Refusal::None;
    if (!folder.isEmpty()) {
        if (const SyncPlace::Refusal refusal = syncRefusal(folder); refusal != SyncPlace::Refusal::None)
            return refusal;
    }
    m_syncRefused = SyncPlace::Refusal::None;
    QSettings settings(m_env.settingsPath, QSettings::IniFormat);
    if (folder.isEmpty()) {
        settings.remove(folderKey);
        settings.sync();
        stopSync();
        Q_EMIT syncStatusChanged();
        return SyncPlace::Refusal::None;
    }
    settings.setValue(folderKey, folder);
    settings.sync();
    startSync(folder, settings.value(deviceKey).toString());
    Q_EMIT syncStatusChanged();
    return SyncPlace::Refusal::None;
}

void Store::startSync(const QString &folder, QString device)
{
    stopSync();
    // A folder a sync tool would carry the state file from is not synced through, whoever named it.
    m_syncRefused = syncRefusal(folder);
    if (m_syncRefused != SyncPlace::Refusal::None) {
        qWarning("pondly: the sync folder %s is not used: %s", qPrintable(folder), reasonOf(m_syncRefused));
        return;
    }
    if (!DeviceFiles::isDeviceId(device)) {
        // 128 random bits, made once: the device is known by them in every folder it syncs.
        device.clear();
        for (int i = 0; i < 32; ++i)
            device.append(QLatin1Char("0123456789abcdef"[m_env.random->randomIndex(16) % 16]));
        QSettings settings(m_env.settingsPath, QSettings::IniFormat);
        settings.setValue(deviceKey, device);
        settings.sync();
    }
    SyncFolder::Options options;
    options.hostName = m_env.hostName;
    options.replaced = QSettings(m_env.settingsPath, QSettings::IniFormat).value(replacedKey).toStringList();
    options.now = [clock = m_env.clock] { return ReferenceDate::fromUnixMSecs(clock->nowMSecsSinceEpoch()); };
    m_sync = new SyncFolder(QDir::cleanPath(folder), device, std::move(options), this);
    connect(m_sync, &SyncFolder::scanned, this, &Store::takeScan);
    connect(m_sync, &SyncFolder::statusChanged, this, &Store::syncStatusChanged);
    // The folder is read before this device's files are written, so that files another machine
    // wrote under this id are seen before they are replaced.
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

void Store::takeScan(const FolderLedger::Scan &scan)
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
    // This device's files gone or not as written: written again once merged, whatever came in.
    if (!scan.damaged.isEmpty())
        m_publishPending = true;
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
    // The copies merged go once this device's files holding their answers are on disk.
    for (const QString &copy : pass.ownCopies) {
        if (!m_heldCopies.contains(copy))
            m_heldCopies.append(copy);
    }
    // A save publishes this device's files once the state file is on disk.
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
    // Kept, so that the other machines count the id left behind once, with this machine.
    {
        QSettings settings(m_env.settingsPath, QSettings::IniFormat);
        QStringList replaced = settings.value(replacedKey).toStringList();
        if (!replaced.contains(old))
            replaced.append(old);
        settings.setValue(replacedKey, replaced);
        settings.sync();
    }
    // Its file is then another machine's, merged like any other.
    startSync(folder, QString());
    Q_EMIT syncStatusChanged();
}
