// A start decodes the state's history only as far as its first screen needs; every other
// reader must still find the whole history, exactly as the file held it at start.

#include "support/SessionParts.h"
#include "model/StateCodec.h"
#include "support/Records.h"
#include "support/StoreHistory.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>
#include <future>
#include <functional>

namespace {

double at(qint64 unixMSecs)
{
    return ReferenceDate::fromUnixMSecs(unixMSecs);
}

// biology:0 answered twice (a revisit is due), the newest record an hour old and without a verdict.
QList<AnswerRecord> sampleHistory()
{
    return {
        {"biology:0", "biology", "biology question 0?", "first go", at(march7Noon - 20 * oneDay), Verdict::Missed},
        {"history:0", "history", "history question 0?", "rome", at(march7Noon - 7 * oneDay), Verdict::Right},
        {"biology:0", "biology", "biology question 0 (new wording)?", "second go", at(march7Noon - 6 * oneDay),
         Verdict::Missed},
        {"physics:0", "physics", "physics question 0?", "an hour ago", at(march7Noon - 3600 * 1000), Verdict::None},
    };
}

struct StartFixture : StoreFixture
{
    QList<AnswerRecord> history = sampleHistory();

    explicit StartFixture(const QString &day = QStringLiteral("2025-03-07"))
    {
        clock->now = march7Noon;
        writeNumberedBank({"biology", "history", "physics"}, 10);
        State state;
        state.day = day;
        state.today = {{"history:1", "history", "history question 1?"}, {"physics:1", "physics", "physics question 1?"}};
        state.history = history;
        writeFile(statePath(), StateCodec::encode(state));
    }

    State saved() const { return StateCodec::decode(readFile(statePath())).value_or(State{}); }
};

// What the Session answers from the history, to compare before and after it is whole.
struct Answers
{
    qsizetype size;
    QSet<QString> answeredEver;
    std::optional<qsizetype> awaitingVerdict;
    QList<QDate> firstAnswered;
    bool lastPresent;
    QString lastAnswer;

    static Answers of(const Session &store)
    {
        Answers a{store.history().size(), DaySessionProbe::answeredEver(store.day()), store.history().recordAwaitingVerdict(), {}, false, {}};
        for (const QString id : {"biology:0", "history:0", "physics:0", "history:1", "unknown:9"})
            a.firstAnswered.append(store.history().firstAnswered(id));
        if (const std::optional<StoredRecord> last = store.history().last()) {
            a.lastPresent = true;
            a.lastAnswer = last->answer();
        }
        return a;
    }

    bool operator==(const Answers &o) const
    {
        return size == o.size && answeredEver == o.answeredEver && awaitingVerdict == o.awaitingVerdict
            && firstAnswered == o.firstAnswered && lastPresent == o.lastPresent && lastAnswer == o.lastAnswer;
    }
};

using Reader = std::function<void(Session &)>;

} // namespace

Q_DECLARE_METATYPE(Reader)

class TestStartHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void answersBeforeAndAfterAgree_data();
    void answersBeforeAndAfterAgree();
    void firstReaderFindsWholeHistory_data();
    void firstReaderFindsWholeHistory();
    void fileChangedAfterStartIsNotRead();
    void readAheadOfAReplacedFileIsDropped_data();
    void readAheadOfAReplacedFileIsDropped();
    void unreadableTextFoundAtStart_data();
    void unreadableTextFoundAtStart();
};

void TestStartHistory::answersBeforeAndAfterAgree_data()
{
    QTest::addColumn<QList<AnswerRecord>>("history");
    const QList<AnswerRecord> sample = sampleHistory();
    QList<AnswerRecord> judged = sample;
    judged.last().verdict = Verdict::Right;
    QList<AnswerRecord> old = sample.mid(0, 3);
    old.last().verdict = Verdict::None;

    QTest::newRow("newest awaits its verdict") << sample;
    QTest::newRow("newest judged") << judged;
    QTest::newRow("newest too old to ask") << old;
    QTest::newRow("one record") << sample.mid(3);
    QTest::newRow("none") << QList<AnswerRecord>{};
}

void TestStartHistory::answersBeforeAndAfterAgree()
{
    QFETCH(QList<AnswerRecord>, history);
    StartFixture f;
    State state = f.saved();
    state.history = history;
    writeFile(f.statePath(), StateCodec::encode(state));

    Session store(f.environment());
    QCOMPARE(store.history().isComplete(), history.isEmpty());
    const Answers before = Answers::of(store);
    QCOMPARE(store.history().isComplete(), history.isEmpty());
    QVERIFY(historyArrives(store));
    QVERIFY(sameRecords(historyOf(store), history));
    QVERIFY(before == Answers::of(store));
}

void TestStartHistory::firstReaderFindsWholeHistory_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<int>("appended"); // records the reader adds behind the start's
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<bool>("nextDay"); // the start itself saves the day's new questions

    const Reader none = [](Session &) {};
    // The day each question was first answered is known from the start.
    QTest::newRow("first answered") << Reader([](Session &s) {
        QCOMPARE(s.history().firstAnswered("history:0"), QDate(2025, 2, 28));
        QVERIFY(!s.history().isComplete());
    }) << 0 << false << false;
    QTest::newRow("history()") << Reader([](Session &s) { QCOMPARE(s.history().size(), 4); }) << 0 << false << false;
    QTest::newRow("answer") << Reader([](Session &s) { QVERIFY(!s.day().submitAnswer("new").isEmpty()); }) << 1 << false
                            << false;
    QTest::newRow("verdict on the oldest")
        << Reader([](Session &s) { QVERIFY(s.history().setVerdict(0, Verdict::Right)); }) << 0 << false << false;
    QTest::newRow("due revisit, once the records are here") << Reader([](Session &s) {
        QVERIFY(!s.day().dueRevisit());
        QVERIFY(historyArrives(s));
        QCOMPARE(s.day().dueRevisit()->question.id, QStringLiteral("biology:0"));
    }) << 0 << false << false;
    QTest::newRow("revisit one") << Reader([](Session &s) { s.day().revisitOne(); }) << 0 << false << false;
    QTest::newRow("skip saves") << Reader([](Session &s) { s.day().skipQuestion(); }) << 0 << false << false;
    QTest::newRow("skip saves on the writer thread") << Reader([](Session &s) { s.day().skipQuestion(); }) << 0 << true
                                                     << false;
    QTest::newRow("start on a new day") << none << 0 << false << true;
    QTest::newRow("start on a new day, writer thread") << none << 0 << true << true;
    QTest::newRow("completed after the first screen") << Reader([](Session &s) { QVERIFY(historyArrives(s)); }) << 0
                                                      << false << false;
}

void TestStartHistory::firstReaderFindsWholeHistory()
{
    QFETCH(Reader, reader);
    QFETCH(int, appended);
    QFETCH(bool, threaded);
    QFETCH(bool, nextDay);

    StartFixture f(nextDay ? QStringLiteral("2025-03-06") : QStringLiteral("2025-03-07"));
    SessionEnvironment env = f.environment();
    if (threaded)
        env.writer = std::make_shared<ThreadedStateWriter>();
    Session store(env);
    QVERIFY(!store.history().isComplete());
    reader(store);

    // Whatever the reader did, the history is the file's, in order, plus what it added.
    const QList<AnswerRecord> history = historyOf(store);
    QCOMPARE(history.size(), f.history.size() + appended);
    QList<AnswerRecord> expected = f.history;
    if (QTest::currentDataTag() == QByteArray("verdict on the oldest"))
        expected[0].verdict = Verdict::Right;
    QVERIFY(sameRecords(history.mid(0, f.history.size()), expected));

    // And so is every save made meanwhile, from whichever thread wrote it.
    QVERIFY(store.flush(-1));
    QVERIFY(sameRecords(f.saved().history, history));
}

void TestStartHistory::fileChangedAfterStartIsNotRead()
{
    StartFixture f;
    Session store(f.environment());
    QVERIFY(!store.history().isComplete());
    State other = f.saved();
    other.history = {{"history:5", "history", "Another?", "elsewhere", 1.0, Verdict::None}};
    writeFile(f.statePath(), StateCodec::encode(other));
    QVERIFY(sameRecords(historyOf(store), f.history));
}

void TestStartHistory::readAheadOfAReplacedFileIsDropped_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("the file as read") << false;
    // A Pondly that was quitting wrote its last answer after the file was read ahead.
    QTest::newRow("replaced after the read") << true;
}

void TestStartHistory::readAheadOfAReplacedFileIsDropped()
{
    QFETCH(bool, replaced);
    StartFixture f;
    SessionEnvironment env = f.environment();
    env.stateReadAhead = std::async(std::launch::deferred, [folder = env.dataFolder] {
        return StateFile::readAhead(folder);
    }).share();
    env.stateReadAhead.wait();
    QList<AnswerRecord> expected = f.history;
    if (replaced) {
        // The file system's clock ticks coarsely; a replacement gets a new file either way.
        State last = f.saved();
        last.history.append({"physics:1", "physics", "physics question 1?", "the last word", 763000000.0, Verdict::None});
        expected = last.history;
        QVERIFY(StateFile(env.dataFolder).write(last));
    }
    Session store(env);
    QCOMPARE(store.persistence().tookReadAhead(), !replaced);
    QCOMPARE(store.history().size(), expected.size());
    QVERIFY(sameRecords(historyOf(store), expected));
    // And what the Session writes next keeps that last answer.
    QVERIFY(!store.day().submitAnswer(QStringLiteral("after the start")).isEmpty());
    QVERIFY(store.flush(-1));
    QCOMPARE(f.saved().history.size(), expected.size() + 1);
}

void TestStartHistory::unreadableTextFoundAtStart_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<int>("appended");
    QTest::addColumn<bool>("threaded");
    QTest::addColumn<bool>("nextDay");

    const Reader none = [](Session &) {};
    QTest::newRow("completed after the first screen") << Reader([](Session &s) { QVERIFY(historyArrives(s)); }) << 0
                                                      << false << false;
    QTest::newRow("an answer first") << Reader([](Session &s) { QVERIFY(!s.day().submitAnswer("new").isEmpty()); }) << 1
                                     << false << false;
    QTest::newRow("found by the start's own save") << none << 0 << false << true;
    QTest::newRow("found by the start's own save, writer thread") << none << 0 << true << true;
    QTest::newRow("found by a skip's save, writer thread") << Reader([](Session &s) { s.day().skipQuestion(); }) << 0
                                                           << true << false;
}

// A fault inside an old record's text (a hand edit) is found by the start's own reading, which
// checks every text: the file is set aside whole before the first write, and never overwritten
// by a state without its history, whatever the first change is.
void TestStartHistory::unreadableTextFoundAtStart()
{
    QFETCH(Reader, reader);
    QFETCH(int, appended);
    QFETCH(bool, threaded);
    QFETCH(bool, nextDay);

    StartFixture f(nextDay ? QStringLiteral("2025-03-06") : QStringLiteral("2025-03-07"));
    QByteArray bad = readFile(f.statePath());
    QVERIFY(bad.contains("first go"));
    bad.replace("first go", "first \\x go");
    writeFile(f.statePath(), bad);

    SessionEnvironment env = f.environment();
    if (threaded)
        env.writer = std::make_shared<ThreadedStateWriter>();
    Session store(env);
    QCOMPARE(store.history().size(), 0);
    QCOMPARE(store.day().today().size(), 3);
    reader(store);

    QTRY_VERIFY(!store.persistence().saves().quarantinedPath().isEmpty());
    QVERIFY(store.flush(-1));
    QCOMPARE(readFile(store.persistence().saves().quarantinedPath()), bad);
    QVERIFY(!store.persistence().saves().failing());
    QCOMPARE(store.history().size(), appended);
    QCOMPARE(f.saved().history.size(), appended);
    QCOMPARE(f.saved().today.size(), store.day().today().size());
}

QTEST_GUILESS_MAIN(TestStartHistory)
#include "tst_starthistory.moc"
