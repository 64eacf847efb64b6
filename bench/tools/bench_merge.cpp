// Merging another device's answers from a synced folder, as the app takes them in: the folder
// read (the files changed since the last reading decoded) and the records merged into the
// history as the Session merges them (History::mergeAway, then History::take), the merged state
// then saved; and what one answer writes.
//
//   bench_merge split STATE DATA FOLDER     the state file's records alternately into DATA's
//                                           state file (this device's) and FOLDER's files of
//                                           another device (its head and monthly parts), so a
//                                           merge interleaves them all
//   bench_merge first DATA FOLDER           time one first merge: FOLDER read and merged into
//                                           the history DATA holds (a fresh process per run)
//   bench_merge one DATA BANK FOLDER ROUNDS each round another device's file in FOLDER gains one
//                                           new answer; the app's Session on DATA syncing through
//                                           FOLDER, in its panel: time from its reading of the
//                                           folder to the merged state on disk, and the GUI
//                                           thread's worst lateness of a 1 ms timer meanwhile (and
//                                           for at least 300 ms, as bench_stall watches a save)
//   bench_merge bytes DATA BANK FOLDER      the Session on DATA syncing through FOLDER, its files
//                                           all written: the bytes of files one answer writes
//                                           (/proc/self/io's write_bytes), and the sizes of the
//                                           state file, the head and the answer's month's part
//
// Times are printed in nanoseconds.

#include "BenchApp.h"
#include "engine/history/History.h"
#include "engine/persist/StateWriter.h"
#include "support/SessionParts.h"
#include "model/DeviceFile.h"
#include "model/FolderLedger.h"
#include "model/StateFile.h"
#include "shell/PondlyApp.h"
#include "shell/UpdateController.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QThread>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using Steady = std::chrono::steady_clock;
constexpr int settleMs = 2000; // past the folder watcher's own reading of each write
constexpr int afterMs = 5;
constexpr auto windowMin = std::chrono::milliseconds(300);

const QString ownDevice = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString otherDevice = QStringLiteral("fedcba9876543210fedcba9876543210");

long long nsSince(Steady::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - t0).count();
}

int usage()
{
    std::fputs("usage: bench_merge split STATE DATA FOLDER | first DATA FOLDER | one DATA BANK FOLDER ROUNDS | bytes DATA BANK FOLDER\n", stderr);
    return 2;
}

std::optional<StoredState> readState(const QString &data)
{
    return StateFile(data).readStored();
}

int runSplit(const QString &statePath, const QString &data, const QString &folder)
{
    QFile in(statePath);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    std::optional<StoredState> whole = StateCodec::decodeStored(in.readAll());
    if (!whole)
        return 1;
    StoredState own{whole->day, whole->today, whole->answeredToday, {}, {}};
    DeviceFile other;
    other.device = otherDevice;
    other.name = QStringLiteral("desktop");
    other.state.day = whole->day;
    for (qsizetype i = 0; i < whole->history.size(); ++i) {
        StoredRecord r = whole->history.at(i);
        if (i % 2) {
            other.state.history.append(std::move(r));
        } else {
            own.history.append(std::move(r));
        }
    }
    QDir().mkpath(data + QStringLiteral("/Oxlet"));
    QDir().mkpath(folder);
    QString error;
    FolderLedger ledger;
    if (!StateFile(data).write(own).ok || !ledger.publish(folder, other, 0, {}, &error)) {
        std::fprintf(stderr, "bench_merge: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

int runFirst(const QString &data, const QString &folder)
{
    std::optional<StoredState> own = readState(data);
    if (!own)
        return 1;
    History history([] { return QDate::currentDate(); });
    history.load(own->history);
    const qsizetype before = history.size();

    // As the Session's merge does it: the folder read and the merge (with its revisit index) on a
    // worker, the result taken on the GUI thread.
    const auto t0 = Steady::now();
    FolderLedger ledger;
    const FolderLedger::Scan scan = ledger.read(folder, ownDevice);
    // One source per machine, as the Session merges its changed parts.
    QMap<QString, RecordList> byDevice;
    for (const FolderLedger::Taken &taken : scan.taken)
        taken.records.forEach([&](const StoredRecord &r) { byDevice[taken.device].append(r); });
    QList<History::Source> sources;
    for (auto it = byDevice.cbegin(); it != byDevice.cend(); ++it)
        sources.append({it.key(), it.value()});
    History::Merged merged = History::mergeAway(history.records(), history.revision(), sources, ownDevice,
                                                QDate::currentDate());
    const bool taken = history.take(std::move(merged));
    const long long ns = nsSince(t0);
    if (scan.others.size() != 1 || !taken || history.size() == before)
        return 1;
    std::printf("%lld %lld\n", ns, static_cast<long long>(history.size()));
    return 0;
}

// The app's own path: the Session syncing through FOLDER (as sync/folder in its settings), in
// the app's panel, with its writer thread.
int runOne(const char *data, const char *bank, const QString &folder, int rounds)
{
    const QString dataFolder = QString::fromLocal8Bit(data);
    QDir().mkpath(folder);
    const QString settingsPath = dataFolder + QStringLiteral("/settings.ini");
    {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("sync/folder"), folder);
        settings.setValue(QStringLiteral("sync/device"), ownDevice);
    }
    SessionEnvironment env = BenchApp::environment(data, bank);
    env.writer = std::make_shared<ThreadedStateWriter>();
    env.settingsPath = settingsPath;
    env.hostName = QStringLiteral("laptop");
    Session store(env);
    UpdateController updates(QUrl(), QStringLiteral("0"));
    PondlyApp pondly(store, updates, BenchApp::windowOptions());
    pondly.start();
    pondly.showPanel();
    pondly.warmUp();

    BenchApp::StallMeter stall(afterMs, windowMin);

    // The other device's files: one more answer of its own each round, newer than all, written
    // as that device writes them (its head and the month's part).
    DeviceFile other;
    other.device = otherDevice;
    other.name = QStringLiteral("desktop");
    FolderLedger otherLedger;
    int done = 0;
    qsizetype expected = -1;
    Steady::time_point started;
    std::function<void()> round;
    QObject::connect(&store.sync(), &SyncController::synced, &store, [&] {
        if (!stall.measuring() || expected < 0 || store.history().size() != expected)
            return;
        expected = -1;
        store.persistence().saves().whenSaved(&store, [&] {
            const long long ns = nsSince(started);
            stall.end([&, ns](long long worstNs) {
                std::printf("merge %lld stall %lld records %lld\n", ns, worstNs,
                            static_cast<long long>(store.history().size()));
                std::fflush(stdout);
                ++done;
                QTimer::singleShot(settleMs, round);
            });
        });
    });
    round = [&] {
        if (done == rounds) {
            QCoreApplication::exit(0);
            return;
        }
        if (!store.history().isComplete() || store.history().isEmpty()) {
            QTimer::singleShot(settleMs, round);
            return;
        }
        AnswerRecord r = store.history().at(store.history().size() - 1).toRecord();
        r.date += 60.0;
        StoredRecord added(r);
        added.setDevice(QString());
        other.state.day = store.day().dayKey();
        other.state.history.append(std::move(added));
        QString error;
        if (!otherLedger.publish(folder, other, r.date, {}, &error)) {
            std::fprintf(stderr, "bench_merge: %s\n", qPrintable(error));
            QCoreApplication::exit(1);
            return;
        }
        expected = store.history().size() + 1;
        started = stall.begin();
        store.sync().syncNow();
    };
    QTimer::singleShot(settleMs, round);
    return QCoreApplication::exec();
}

qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("write_bytes:"))
            return line.mid(12).trimmed().toLongLong();
    }
    return -1;
}

// One answer in the Session syncing through FOLDER, once its files are all written.
int runBytes(const char *data, const char *bank, const QString &folder)
{
    const QString dataFolder = QString::fromLocal8Bit(data);
    QDir().mkpath(folder);
    const QString settingsPath = dataFolder + QStringLiteral("/settings.ini");
    {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("sync/folder"), folder);
        settings.setValue(QStringLiteral("sync/device"), ownDevice);
    }
    SessionEnvironment env = BenchApp::environment(data, bank);
    env.writer = std::make_shared<ThreadedStateWriter>();
    env.settingsPath = settingsPath;
    env.hostName = QStringLiteral("laptop");
    Session store(env);
    const QString head = folder + QLatin1Char('/') + DeviceFiles::fileName(ownDevice);
    // Settled: the history whole, this device's files written, the watch's reading of them done.
    const auto settle = [&](const std::function<bool()> &done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
        }
        SyncControllerProbe::waitForIdle(store.sync());
        const auto until = Steady::now() + std::chrono::milliseconds(settleMs);
        while (Steady::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        SyncControllerProbe::waitForIdle(store.sync());
    };
    settle([&] { return store.history().isComplete() && QFileInfo::exists(head); });
    const std::optional<Question> question = store.day().current();
    if (!question)
        return 1;
    const qint64 before = bytesWritten();
    if (before < 0 || !store.day().recordAnswer(QStringLiteral("one more answer")).recorded)
        return 1;
    settle([&] {
        QFile file(head);
        const std::optional<DeviceFile> own = file.open(QIODevice::ReadOnly) ? DeviceFiles::decode(file.readAll(), ownDevice)
                                                                           : std::nullopt;
        return own && own->state.answeredToday.contains(question->id) && !store.persistence().saves().hasUnsavedChanges();
    });
    const qint64 written = bytesWritten() - before;
    const double date = store.history().at(store.history().size() - 1).date();
    const QString part = folder + QLatin1Char('/') + DeviceFiles::partName(ownDevice, DeviceFiles::monthOf(date));
    std::printf("bytes %lld state %lld head %lld part %lld\n", static_cast<long long>(written),
                static_cast<long long>(QFileInfo(dataFolder + QStringLiteral("/Oxlet/state.json")).size()),
                static_cast<long long>(QFileInfo(head).size()), static_cast<long long>(QFileInfo(part).size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 4)
        return usage();
    const std::string mode = argv[1];
    const QString a = QFile::decodeName(argv[2]);
    const QString b = QFile::decodeName(argv[3]);
    if (mode == "split" && argc == 5)
        return runSplit(a, b, QFile::decodeName(argv[4]));
    if (mode == "first")
        return runFirst(a, b);
    if (mode == "one" && argc == 6)
        return runOne(argv[2], argv[3], QFile::decodeName(argv[4]), std::max(1, std::atoi(argv[5])));
    if (mode == "bytes" && argc == 5)
        return runBytes(argv[2], argv[3], QFile::decodeName(argv[4]));
    return usage();
}
