// Merging another device's answers from a synced folder, as the app takes them in: the folder
// read (every device file decoded) and the records merged into the held ones through
// HistoryMerge::merge, the merged state then saved.
//
//   bench_merge split STATE DATA FOLDER     the state file's records alternately into DATA's
//                                           state file (this device's) and FOLDER's file of
//                                           another device, so a merge interleaves them all
//   bench_merge first DATA FOLDER           time one first merge: FOLDER read and merged into
//                                           the history DATA holds (a fresh process per run)
//   bench_merge one DATA FOLDER ROUNDS      each round another device's file gains one new
//                                           answer; time its scan, merge and save, and the
//                                           GUI thread's worst lateness of a 1 ms timer meanwhile
//
// Times are printed in nanoseconds.

#include "engine/SyncFolder.h"
#include "engine/StateWriter.h"
#include "model/DeviceFile.h"
#include "model/DeviceFolder.h"
#include "model/StateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <functional>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Steady = std::chrono::steady_clock;

const QString ownDevice = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString otherDevice = QStringLiteral("fedcba9876543210fedcba9876543210");

long long nsSince(Steady::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - t0).count();
}

int usage()
{
    std::fputs("usage: bench_merge split STATE DATA FOLDER | first DATA FOLDER | one DATA FOLDER ROUNDS\n", stderr);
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
            r.setDevice(otherDevice);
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
    RecordList history = own->history;
    const qsizetype before = history.size();

    const auto t0 = Steady::now();
    const DeviceFolder::Scan scan = DeviceFolder::read(folder, ownDevice);
    for (const DeviceFolder::Found &found : scan.others)
        history = HistoryMerge::merge(history, found.file.state.history, found.file.device, ownDevice);
    const long long ns = nsSince(t0);
    if (scan.others.size() != 1 || history.size() == before)
        return 1;
    std::printf("%lld %lld\n", ns, static_cast<long long>(history.size()));
    return 0;
}

int runOne(const QString &data, const QString &folder, int rounds)
{
    std::optional<StoredState> own = readState(data);
    if (!own || own->history.isEmpty())
        return 1;
    RecordList history = own->history;
    StateFile file(data);
    ThreadedStateWriter writer;
    QDir().mkpath(folder);
    SyncFolder sync(folder, ownDevice);

    // The other device's file: one more answer of its own each round.
    DeviceFile other{otherDevice, QStringLiteral("desktop"), 0, {own->day, {}, {}, {}, {}}};
    const StoredRecord newest = history.at(history.size() - 1);

    Steady::time_point last = Steady::now();
    bool measuring = false;
    Steady::duration worst{};
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const Steady::time_point now = Steady::now();
        if (measuring)
            worst = std::max(worst, now - last - std::chrono::milliseconds(1));
        last = now;
    });
    tick.start();

    int done = 0;
    Steady::time_point started;
    std::function<void()> round;
    const auto finish = [&](bool ok) {
        const long long ns = nsSince(started);
        // The stall is watched a little longer, for the queued work after the save.
        QTimer::singleShot(5, [&, ns, ok] {
            measuring = false;
            if (!ok) {
                std::fputs("bench_merge: the save failed\n", stderr);
                QCoreApplication::exit(1);
                return;
            }
            std::printf("merge %lld stall %lld records %lld\n", ns,
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(worst).count()),
                        static_cast<long long>(history.size()));
            std::fflush(stdout);
            ++done;
            QTimer::singleShot(300, round);
        });
    };
    // As the Store's save queue hears of it: word from the writer thread, taken on this one.
    writer.setNotify([&] {
        QMetaObject::invokeMethod(&sync, [&] {
            if (const std::optional<StateWriter::Result> saved = writer.take(0))
                finish(saved->ok);
        }, Qt::QueuedConnection);
    });
    // What the app does with a scan: the others' records into the history, then a save of
    // the merged state on the writer thread.
    QObject::connect(&sync, &SyncFolder::scanned, &sync, [&](const DeviceFolder::Scan &scan) {
        if (!measuring)
            return;
        const qsizetype before = history.size();
        for (const DeviceFolder::Found &found : scan.others)
            history = HistoryMerge::merge(history, found.file.state.history, found.file.device, ownDevice);
        if (history.size() != before + 1) {
            std::fputs("bench_merge: the new answer was not merged\n", stderr);
            QCoreApplication::exit(1);
            return;
        }
        StoredState state{own->day, own->today, own->answeredToday, history, {}};
        writer.submit([&file, state] {
            StateWriter::Result r;
            r.ok = file.write(state).ok;
            return r;
        });
    });

    round = [&] {
        if (done == rounds) {
            QCoreApplication::exit(0);
            return;
        }
        AnswerRecord r = newest.toRecord();
        r.date += 60.0 * (done + 1);
        StoredRecord added(r);
        added.setDevice(otherDevice);
        other.state.history.append(std::move(added));
        QString error;
        if (!DeviceFolder::write(folder, other, &error)) {
            std::fprintf(stderr, "bench_merge: %s\n", qPrintable(error));
            QCoreApplication::exit(1);
            return;
        }
        // The watcher's own scan of the write comes and goes first.
        QTimer::singleShot(1500, [&] {
            worst = {};
            last = started = Steady::now();
            measuring = true;
            sync.scanNow();
        });
    };
    QTimer::singleShot(300, round);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return usage();
    const std::string mode = argv[1];
    const QString a = QFile::decodeName(argv[2]);
    const QString b = QFile::decodeName(argv[3]);
    if (mode == "split" && argc == 5)
        return runSplit(a, b, QFile::decodeName(argv[4]));
    if (mode == "first")
        return runFirst(a, b);
    if (mode == "one" && argc == 5)
        return runOne(a, b, std::max(1, std::atoi(argv[4])));
    return usage();
}
