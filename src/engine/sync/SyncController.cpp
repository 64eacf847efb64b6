#include "engine/sync/SyncController.h"

#include "engine/PoolTask.h"
#include "engine/persist/StatePersistence.h"
#include "model/DeviceFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMap>
#include <QPromise>
#include <QSettings>

namespace {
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

QString SyncController::folderKey()
{
    return QStringLiteral("sync/folder");
}

QString SyncController::deviceKey()
{
    return QStringLiteral("sync/device");
}

// What a merge starts from and what it comes back with. The worker only reads what it was
// given: everything it read comes back with it and is let go of on the GUI thread, where the
// next change is made, so that a change made meanwhile copies what the worker still shares
// instead of writing into it.
struct SyncController::Pass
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
    std::optional<QSet<QString>> answeredEver;
    QStringList ownCopies;

    void run();
};

void SyncController::Pass::run()
{
    if (scan.own && claimedByAnother(scan.own->file.name, {}, hostName, held)) {
        claimed = true;
        return;
    }
    // One source per machine, however many of its parts changed: each source is a pass over
    // the whole history.
    QMap<QString, RecordList> byDevice;
    RecordList ownFiles;
    for (const FolderLedger::Taken &taken : std::as_const(scan.taken)) {
        RecordList &into = byDevice[taken.device];
        taken.records.forEach([&](const StoredRecord &r) {
            into.append(r);
            if (taken.ownFile)
                ownFiles.append(r);
        });
    }
    if (claimedByAnother(hostName, ownFiles, hostName, held)) {
        claimed = true;
        return;
    }
    QList<History::Source> sources;
    for (auto it = byDevice.cbegin(); it != byDevice.cend(); ++it)
        sources.append({it.key(), it.value()});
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
    if (merged.changed && merged.index)
        answeredEver = merged.index->keys();
}

SyncController::SyncController(Options options, History &history, StatePersistence &persistence, DayLink day,
                               QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_history(history)
    , m_persistence(persistence)
    , m_day(std::move(day))
{
    // This device's file follows the state file once that is on disk, never ahead of it.
    connect(&m_persistence, &StatePersistence::saved, this, &SyncController::publish);
}

SyncController::~SyncController()
{
    stopSync();
}

void SyncController::start(const QString &folder, const QString &device)
{
    if (!folder.isEmpty() && !m_options.settingsPath.isEmpty())
        startSync(folder, device);
}

std::optional<SyncFolder::Status> SyncController::status() const
{
    if (!m_sync)
        return std::nullopt;
    return m_sync->status();
}

SyncPlace::Refusal SyncController::refusal(const QString &folder) const
{
    return SyncPlace::refusalOnDisk(QDir::cleanPath(folder), m_options.dataFolder);
}

SyncPlace::Refusal SyncController::setFolder(const QString &folder)
{
    if (m_options.settingsPath.isEmpty())
        return SyncPlace::Refusal::None;
    if (!folder.isEmpty()) {
        if (const SyncPlace::Refusal refused = refusal(folder); refused != SyncPlace::Refusal::None)
            return refused;
    }
    m_refused = SyncPlace::Refusal::None;
    QSettings settings(m_options.settingsPath, QSettings::IniFormat);
    if (folder.isEmpty()) {
        settings.remove(folderKey());
        settings.sync();
        stopSync();
        Q_EMIT statusChanged();
        return SyncPlace::Refusal::None;
    }
    settings.setValue(folderKey(), folder);
    settings.sync();
    startSync(folder, settings.value(deviceKey()).toString());
    Q_EMIT statusChanged();
    return SyncPlace::Refusal::None;
}

void SyncController::startSync(const QString &folder, QString device)
{
    stopSync();
    // A folder a sync tool would carry the state file from is not synced through, whoever named it.
    m_refused = refusal(folder);
    if (m_refused != SyncPlace::Refusal::None) {
        qWarning("pondly: the sync folder %s is not used: %s", qPrintable(folder), reasonOf(m_refused));
        return;
    }
    if (!DeviceFiles::isDeviceId(device)) {
        // 128 random bits, made once: the device is known by them in every folder it syncs.
        device.clear();
        for (int i = 0; i < 32; ++i)
            device.append(QLatin1Char("0123456789abcdef"[m_options.random->randomIndex(16) % 16]));
        QSettings settings(m_options.settingsPath, QSettings::IniFormat);
        settings.setValue(deviceKey(), device);
        settings.sync();
    }
    SyncFolder::Options options;
    options.hostName = m_options.hostName;
    options.replaced = QSettings(m_options.settingsPath, QSettings::IniFormat).value(replacedKey).toStringList();
    options.now = [clock = m_options.clock] { return ReferenceDate::fromUnixMSecs(clock->nowMSecsSinceEpoch()); };
    m_sync = new SyncFolder(QDir::cleanPath(folder), device, std::move(options), this);
    connect(m_sync, &SyncFolder::scanned, this, &SyncController::takeScan);
    connect(m_sync, &SyncFolder::statusChanged, this, &SyncController::statusChanged);
    // The folder is read before this device's files are written, so that files another machine
    // wrote under this id are seen before they are replaced.
    m_publishPending = true;
    m_sync->scanNow();
}

void SyncController::stopSync()
{
    if (!m_sync)
        return;
    delete m_sync; // waits for the file it may be writing
    m_sync = nullptr;
    m_nextScan.reset();
    m_merge.reset();
    m_publishPending = false;
}

void SyncController::syncNow()
{
    if (!m_sync)
        return;
    // A folder that was gone, or could not be written, gets this device's files when it is back.
    const SyncFolder::Status &status = m_sync->status();
    if (status.missing || !status.writeError.isEmpty())
        m_publishPending = true;
    m_sync->scanNow();
}

void SyncController::takeScan(const FolderLedger::Scan &scan)
{
    for (const QString &name : scan.unreadable) {
        if (!m_reportedFiles.contains(name)) {
            m_reportedFiles.append(name);
            qWarning("pondly: a file in the sync folder can't be read and is left as it is: %s",
                     qPrintable(name));
        }
    }
    if (scan.missing)
        return;
    // This device's files gone or not as written: written again once merged, whatever came in.
    if (!scan.damaged.isEmpty())
        m_publishPending = true;
    // A reading takes in only what changed since the one before: one not merged yet is kept
    // in the next.
    FolderLedger::Scan next = scan;
    if (m_nextScan) {
        next.taken = m_nextScan->taken + next.taken;
        for (const QString &copy : std::as_const(m_nextScan->ownCopies)) {
            if (!next.ownCopies.contains(copy))
                next.ownCopies.append(copy);
        }
    }
    m_nextScan = std::move(next);
    startMerge();
}

void SyncController::startMerge()
{
    if (m_merge || !m_nextScan || !m_sync)
        return;
    if (!m_history.isComplete()) {
        if (!m_waitingForHistory) {
            m_waitingForHistory = true;
            m_history.whenComplete(this, [this] {
                m_waitingForHistory = false;
                startMerge();
            });
        }
        return;
    }
    auto pass = std::make_shared<Pass>();
    pass->held = m_history.records();
    pass->revision = m_history.revision();
    pass->scan = std::move(*m_nextScan);
    m_nextScan.reset();
    pass->device = m_sync->device();
    pass->hostName = m_options.hostName;
    pass->day = m_day.current();
    pass->now = ReferenceDate::fromUnixMSecs(m_options.clock->nowMSecsSinceEpoch());
    pass->today = QDate::fromString(dayKeyFor(m_options.clock->nowMSecsSinceEpoch()), Qt::ISODate);

    auto promise = std::make_shared<QPromise<std::shared_ptr<Pass>>>();
    m_merge = std::make_unique<QFutureWatcher<std::shared_ptr<Pass>>>();
    connect(m_merge.get(), &QFutureWatcherBase::finished, this, [this] {
        // Taken out of the future, so that no copy of it stays with the watcher on this thread.
        std::shared_ptr<Pass> done = m_merge->future().takeResult();
        m_merge.release()->deleteLater();
        finishMerge(*done);
        // The others' files hold thousands of records that take longer than a frame to free:
        // a worker lets go of them, handed over from here, after every read of them is done.
        PoolTask::start([done = std::move(done)] {});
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

void SyncController::finishMerge(Pass &pass)
{
    // Shared with the history's own records: only a reference goes, here, before the merge is taken.
    pass.held = {};
    if (pass.claimed) {
        renewDevice();
        return;
    }
    {
        // The history and the day it changes are saved as one.
        const SaveGate::Batch batch = m_persistence.gate().batch();
        if (!m_history.take(std::move(pass.merged))) {
            // Something was answered meanwhile: what this reading took in is read and merged
            // again over it.
            QStringList again;
            for (const FolderLedger::Taken &taken : std::as_const(pass.scan.taken))
                again.append(taken.path);
            m_sync->scanAgain(again);
            return;
        }
        m_day.take(pass.day, pass.shared, pass.answeredEver);
    }
    // The copies merged go once this device's files holding their answers is on disk.
    for (const QString &copy : std::as_const(pass.ownCopies)) {
        if (!m_heldCopies.contains(copy))
            m_heldCopies.append(copy);
    }
    // A change is published once its write is done; with nothing to write, the state on disk
    // is, when it is due.
    if ((m_publishPending || !m_heldCopies.isEmpty()) && !m_persistence.saves().hasUnsavedChanges())
        m_persistence.announceSaved();
    Q_EMIT synced();
}

void SyncController::publish(const StoredState &state)
{
    if (!m_sync)
        return;
    m_publishPending = false;
    DeviceFile file;
    file.device = m_sync->device();
    file.picked = m_day.current().picked;
    file.state = state;
    m_sync->publish(std::move(file), std::exchange(m_heldCopies, {}));
}

void SyncController::renewDevice()
{
    if (!m_sync)
        return;
    const QString folder = m_sync->folder();
    const QString old = m_sync->device();
    qWarning("pondly: another computer writes this computer's file in the sync folder (%s); this one "
             "takes a new id", qPrintable(DeviceFiles::fileName(old)));
    m_idRenewed = true;
    // Kept, so that the other machines count the id left behind once, with this machine.
    {
        QSettings settings(m_options.settingsPath, QSettings::IniFormat);
        QStringList replaced = settings.value(replacedKey).toStringList();
        if (!replaced.contains(old))
            replaced.append(old);
        settings.setValue(replacedKey, replaced);
        settings.sync();
    }
    // Its file is then another machine's, merged like any other.
    startSync(folder, QString());
    Q_EMIT statusChanged();
}
