// Merging another device's answers from a synced folder, as the app takes them in: the folder
// read (every device file decoded) and the records merged into the history as the Session merges
// them (History::mergeAway, then History::take), the merged state then saved.
//
//   bench_merge split STATE DATA FOLDER     the state file's records alternately into DATA's
//                                           state file (this device's) and FOLDER's file of
//                                           another device, so a merge interleaves them all
//   bench_merge first DATA FOLDER           time one first merge: FOLDER read and merged into
//                                           the history DATA holds (a fresh process per run)
//   bench_merge one DATA BANK FOLDER ROUNDS each round another device's file in FOLDER gains one
//                                           new answer; the app's Session on DATA syncing through
//                                           FOLDER, in its panel: time from its reading of the
//                                           folder to the merged state on disk, and the GUI
//                                           thread's worst lateness of a 1 ms timer meanwhile (and
//                                           for at least 300 ms, as bench_stall watches a save)
//
// Times are printed in nanoseconds.

#include "BenchApp.h"
#include "engine/history/History.h"
#include "engine/persist/StateWriter.h"
#include "support/SessionParts.h"
#include "model/DeviceFile.h"
#include "model/DeviceFolder.h"
#include "model/StateFile.h"
#include "shell/PondlyApp.h"
#include "shell/UpdateController.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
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
    std::fputs("usage: bench_merge split STATE DATA FOLDER | first DATA FOLDER | one DATA BANK FOLDER ROUNDS\n", stderr);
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
    DeviceFile other{otherDevice, QStringLiteral("desktop"), 0, {whole->day, {}, {}, {}, {}}};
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
    if (!StateFile(data).write(own).ok || !DeviceFolder::write(folder, other, &error)) {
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
    const DeviceFolder::Scan scan = DeviceFolder::read(folder, ownDevice);
    QList<History::Source> sources;
    for (const DeviceFolder::Found &found : scan.others)
        sources.append({found.file.device, found.file.state.history});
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

    // The other device's file: one more answer of its own each round, newer than all.
    DeviceFile other{otherDevice, QStringLiteral("desktop"), 0, {QString(), {}, {}, {}, {}}};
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
        if (!DeviceFolder::write(folder, other, &error)) {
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
    return usage();
}
