// In-process timings of the core: loading the state file, one answer's save, the disk's
// floor for the same bytes, and the day's choice, skip and one more question.
//
//   bench_core read DATA          time one StateFile::read() (a fresh process per run)
//   bench_core roundtrip DATA OUT read the state file and write what a save would to OUT
//   bench_core saver DATA         a worker: reads commands on stdin, one result line each
//       save                      append one answer, time StateFile::write()
//       disk                      time the same bytes to a new file, fsync, rename, fsync folder
//   bench_core engine WORK REPS   pickToday / skipQuestion / askAnother, bank 1,000, 900 answered
//
// Times are printed in nanoseconds.

#include "engine/day/DayChoice.h"
#include "engine/Environment.h"
#include "support/SessionParts.h"
#include "model/AtomicFile.h"
#include "model/QuestionBank.h"
#include "model/StateCodec.h"
#include "model/StateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using Steady = std::chrono::steady_clock;

long long nsSince(Steady::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - t0).count();
}

int usage()
{
    std::fputs("usage: bench_core read|read-for-start|saver DATA | roundtrip DATA OUT | engine WORK REPS\n", stderr);
    return 2;
}

int runRead(const QString &data)
{
    StateFile file(data);
    const auto t0 = Steady::now();
    // As the app holds it: the records' texts as the file has them.
    const std::optional<StoredState> state = file.readStored();
    const long long ns = nsSince(t0);
    if (!state)
        return 1;
    std::printf("%lld %lld\n", ns, static_cast<long long>(state->history.size()));
    return 0;
}

// What a start reads before its first screen: the file checked whole, the history's texts left.
int runReadForStart(const QString &data)
{
    StateFile file(data);
    const auto t0 = Steady::now();
    const std::optional<StateFile::Start> start = file.readForStart();
    const long long ns = nsSince(t0);
    if (!start)
        return 1;
    std::printf("%lld %lld\n", ns, static_cast<long long>(start->head.historyCount));
    return 0;
}

int runRoundtrip(const QString &data, const QString &out)
{
    StateFile file(data);
    const std::optional<State> state = file.read();
    if (!state)
        return 1;
    QFile saved(out);
    return saved.open(QIODevice::WriteOnly) && saved.write(StateCodec::encode(*state)) > 0 ? 0 : 1;
}

// The same work as AtomicFile::write, minus the encoding: the least any durable replace costs.
bool diskFloor(const QByteArray &dir, const QByteArray &bytes)
{
    const QByteArray tmp = dir + "/.floor.tmp";
    const QByteArray target = dir + "/floor.json";
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        p += n;
        left -= n;
    }
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.constData(), target.constData()) == 0;
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dfd >= 0 && ::fsync(dfd) == 0;
    if (dfd >= 0)
        ::close(dfd);
    return ok;
}

int runSaver(const QString &data)
{
    StateFile file(data);
    const std::optional<State> read = file.read();
    if (!read)
        return 1;
    // As a running app holds it: the records with their texts as the file has them.
    StoredState state{read->day, read->today, read->answeredToday, RecordList(read->history), {}};
    const QByteArray dir = QFile::encodeName(data + QStringLiteral("/Oxlet"));
    std::string line;
    long long answers = 0;
    std::puts("ready");
    std::fflush(stdout);
    while (std::getline(std::cin, line)) {
        if (line == "save") {
            // What an answer adds before its save.
            AnswerRecord r = state.history.at(answers % state.history.size()).toRecord();
            r.date += 1.5;
            state.history.append(StoredRecord(r));
            ++answers;
            const auto t0 = Steady::now();
            const bool ok = file.write(state).ok;
            const long long ns = nsSince(t0);
            std::printf("%lld\n", ok ? ns : -1LL);
        } else if (line == "disk") {
            const QByteArray bytes = StateCodec::encode(state);
            ::unlink((dir + "/.floor.tmp").constData());
            const auto t0 = Steady::now();
            const bool ok = diskFloor(dir, bytes);
            const long long ns = nsSince(t0);
            std::printf("%lld\n", ok ? ns : -1LL);
        } else {
            std::puts("?");
        }
        std::fflush(stdout);
    }
    return 0;
}

class FixedClock final : public Clock
{
public:
    qint64 nowMSecsSinceEpoch() const override { return 1767268800000; } // 2026-01-01 12:00 UTC
};

class SeededRandom final : public RandomSource
{
public:
    quint32 randomIndex(quint32 count) override
    {
        return std::uniform_int_distribution<quint32>(0, count - 1)(m_gen);
    }

private:
    std::mt19937 m_gen{42};
};

// A bank of ten subjects of 100 questions; 900 of them answered, today's three among the rest.
bool writeEngineFixture(const QString &work)
{
    const QStringList &subjects = QuestionBank::subjects();
    QDir().mkpath(work + QStringLiteral("/bank"));
    QList<Question> bank;
    for (const QString &subject : subjects) {
        QJsonArray texts;
        for (int k = 0; k < 100; ++k) {
            const QString text = QStringLiteral("%1 question %2: why does this matter, and how would you explain it to someone who has never met the idea?")
                                     .arg(subject).arg(k);
            texts.append(text);
            bank.append({subject + QLatin1Char(':') + QString::number(k), subject, text});
        }
        QFile f(work + QStringLiteral("/bank/") + subject + QStringLiteral(".json"));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QJsonDocument(texts).toJson());
    }
    State state;
    state.day = dayKeyFor(FixedClock().nowMSecsSinceEpoch());
    for (int i = 0; i < 1000; ++i) {
        const Question &q = bank.at(i);
        if (i % 10 == 9) {
            if (state.today.size() < 3)
                state.today.append(q);
            continue;
        }
        state.history.append({q.id, q.subject, q.text,
                              QStringLiteral("An answer of about the usual length, written from memory during a break."),
                              788918400.0 + i * 28800.0});
    }
    QDir().mkpath(work + QStringLiteral("/data/Oxlet"));
    QFile f(work + QStringLiteral("/data/Oxlet/state.json"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(StateCodec::encode(state));
    return true;
}

long long median(std::vector<long long> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

int runEngine(const QString &work, int reps)
{
    if (!writeEngineFixture(work))
        return 1;
    SessionEnvironment env;
    env.clock = std::make_shared<FixedClock>();
    env.random = std::make_shared<SeededRandom>();
    env.dataFolder = work + QStringLiteral("/data");
    env.bankFolder = work + QStringLiteral("/bank");
    env.chatUrl = QStringLiteral("https://chat.example/");
    Session store(env);
    if (store.questions().bank().size() != 1000 || DaySessionProbe::answeredEver(store.day()).size() != 900 || store.day().today().size() != 3)
        return 1;

    SeededRandom random;
    std::vector<long long> pick, pool, skip, another;
    for (int i = 0; i < reps + 1; ++i) { // the first of each is the warm-up
        auto t0 = Steady::now();
        const QList<Question> chosen = DayChoice::pickToday(store.questions().bank(), DaySessionProbe::answeredEver(store.day()), random);
        const long long ns = nsSince(t0);
        if (chosen.size() != 3)
            return 1;
        if (i)
            pick.push_back(ns);

        t0 = Steady::now();
        const QList<Question> p = DayChoice::replacementPool(store.questions().bank(), store.day().today(), DaySessionProbe::answeredEver(store.day()));
        if (i)
            pool.push_back(nsSince(t0));
        if (p.isEmpty())
            return 1;

        const auto before = store.day().current();
        t0 = Steady::now();
        store.day().skipQuestion();
        if (i)
            skip.push_back(nsSince(t0));
        if (store.day().current() == before)
            return 1;
    }
    // Each extra question stays in today; a few dozen barely change the pool.
    for (int i = 0; i < reps + 1; ++i) {
        const qsizetype n = store.day().today().size();
        const auto t0 = Steady::now();
        store.day().askAnother();
        if (i)
            another.push_back(nsSince(t0));
        if (store.day().today().size() != n + 1)
            return 1;
    }
    std::printf("pickToday %lld\nreplacementPool %lld\nskipQuestion %lld\naskAnother %lld\n",
                median(pick), median(pool), median(skip), median(another));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // As the app sets it (src/shell/main.cpp): large blocks always mapped.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    if (argc < 3)
        return usage();
    const std::string mode = argv[1];
    const QString arg = QFile::decodeName(argv[2]);
    if (mode == "read")
        return runRead(arg);
    if (mode == "read-for-start")
        return runReadForStart(arg);
    if (mode == "roundtrip" && argc == 4)
        return runRoundtrip(arg, QFile::decodeName(argv[3]));
    if (mode == "saver")
        return runSaver(arg);
    if (mode == "engine" && argc == 4) {
        QCoreApplication app(argc, argv); // the Session's day-check timer needs one
        return runEngine(arg, std::max(1, std::atoi(argv[3])));
    }
    return usage();
}
