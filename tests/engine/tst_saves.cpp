// Where and when the Store's saves run: one write at a time, the changes made meanwhile
// together in the next, and word of a finished write only after it finished.

#include "engine/StateWriter.h"
#include "engine/Store.h"
#include "engine/UnsavedAnswers.h"
#include "model/StateCodec.h"
#include "support/FakeStateWriter.h"
#include "support/Records.h"
#include "support/StoreHistory.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <ctime>

namespace {

void writeBank(const StoreFixture &f)
{
    f.writeNumberedBank({"biology", "history", "physics"}, 10);
}

QStringList answersInFile(const StoreFixture &f)
{
    QStringList answers;
    if (const std::optional<State> state = StateCodec::decode(readFile(f.statePath()))) {
        for (const AnswerRecord &r : state->history)
            answers.append(r.answer);
    }
    return answers;
}

// A Store whose saves the test finishes by hand; the first day's save is still running.
struct Saves
{
    StoreFixture f;
    std::shared_ptr<FakeStateWriter> writer = std::make_shared<FakeStateWriter>();
    std::unique_ptr<Store> store;

    Saves()
    {
        writeBank(f);
        f.clock->now = march7Noon;
        StoreEnvironment env = f.environment();
        env.writer = writer;
        store = std::make_unique<Store>(env);
    }
    // Finishes the oldest write and lets its word reach the Store as it does in the app.
    void finish(const QString &failure = {})
    {
        QVERIFY(writer->finish(failure));
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace

class TestSaves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void burstWhileWritingIsOneWrite();
    void answerReportedAfterItsWrite_data();
    void answerReportedAfterItsWrite();
    void failedWriteIsReported();
    void goneContextIsNotCalled();
    void threadedWriterWritesEveryChange();
    void fileFollowsEveryChangeOfTheHistory_data();
    void fileFollowsEveryChangeOfTheHistory();
    void unknownMembersSurviveTheSaves();
    void unsavedAnswersAreTheOnesNoWriteHeld_data();
    void unsavedAnswersAreTheOnesNoWriteHeld();
    void unsavedAnswersLeaveOutWhatWasReadAndOtherMachines();
};

void TestSaves::burstWhileWritingIsOneWrite()
{
    Saves s;
    Store &store = *s.store;
    QCOMPARE(s.writer->pending(), 1); // the new day's save
    QVERIFY(store.saves().hasUnsavedChanges());

    QStringList answers;
    for (int i = 0; i < 10; ++i) {
        if (!store.current())
            store.askAnother();
        answers.append(QString("answer %1").arg(i));
        QVERIFY(!store.submitAnswer(answers.last()).isEmpty());
    }
    // Nothing more is handed over while the first write runs.
    QCOMPARE(s.writer->submitted, 1);

    s.finish();
    QCOMPARE(answersInFile(s.f), QStringList());
    QCOMPARE(s.writer->pending(), 1);
    QVERIFY(store.saves().hasUnsavedChanges());

    s.finish();
    QCOMPARE(answersInFile(s.f), answers);
    QCOMPARE(s.writer->submitted, 2);
    QCOMPARE(s.writer->overlapping, 0);
    QVERIFY(!store.saves().hasUnsavedChanges());
    QVERIFY(store.flushSaves(0));
}

void TestSaves::answerReportedAfterItsWrite_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("the write succeeds") << QString();
    QTest::newRow("the write fails") << QStringLiteral("/x/state.json: No space left on device");
}

void TestSaves::answerReportedAfterItsWrite()
{
    QFETCH(QString, failure);
    Saves s;
    Store &store = *s.store;
    QStringList log;
    store.submitAnswer(QStringLiteral("first"));
    store.whenSaved(&store, [&] { log.append(QStringLiteral("first")); });
    s.finish(); // the day's save, which does not hold the answer
    QCOMPARE(log, QStringList());

    // A later change does not hold back word of the earlier one.
    store.submitAnswer(QStringLiteral("second"));
    store.whenSaved(&store, [&] { log.append(QStringLiteral("second")); });
    s.finish(failure);
    QCOMPARE(log, QStringList{"first"});
    QCOMPARE(store.savesFailing(), !failure.isEmpty());
    s.finish();
    QCOMPARE(log, (QStringList{"first", "second"}));

    // With nothing pending, at once.
    store.whenSaved(&store, [&] { log.append(QStringLiteral("idle")); });
    QCOMPARE(log, (QStringList{"first", "second", "idle"}));
}

void TestSaves::failedWriteIsReported()
{
    Saves s;
    Store &store = *s.store;
    QSignalSpy status(&store, &Store::saveStatusChanged);
    const QString reason = QStringLiteral("Read-only file system");
    s.finish(reason);
    QVERIFY(store.savesFailing());
    QCOMPARE(store.saveError(), s.f.statePath() + QLatin1String(": ") + reason);
    QVERIFY(store.saves().hasUnsavedChanges());
    QVERIFY(!store.flushSaves(0));
    QCOMPARE(status.size(), 1);

    // The next change writes everything and clears the failure.
    store.submitAnswer(QStringLiteral("later"));
    s.finish();
    QVERIFY(!store.savesFailing());
    QVERIFY(store.saveError().isEmpty());
    QVERIFY(!store.saves().hasUnsavedChanges());
    QCOMPARE(answersInFile(s.f), QStringList{"later"});
    QCOMPARE(status.size(), 2);
}

void TestSaves::goneContextIsNotCalled()
{
    Saves s;
    bool called = false;
    auto context = std::make_unique<QObject>();
    s.store->whenSaved(context.get(), [&] { called = true; });
    context.reset();
    s.finish();
    QVERIFY(!called);
}

void TestSaves::threadedWriterWritesEveryChange()
{
    StoreFixture f;
    writeBank(f);
    f.clock->now = march7Noon;
    StoreEnvironment env = f.environment();
    env.writer = std::make_shared<ThreadedStateWriter>();
    QStringList answers;
    {
        Store store(env);
        for (int i = 0; i < 3; ++i) {
            answers.append(QString("answer %1").arg(i));
            store.submitAnswer(answers.last());
        }
        QVERIFY(store.flushSaves(-1));
        QCOMPARE(answersInFile(f), answers);

        // Word of the write arrives through the event loop, too.
        store.askAnother();
        answers.append(QStringLiteral("last"));
        store.submitAnswer(answers.last());
        bool saved = false;
        store.whenSaved(&store, [&] { saved = true; });
        QTRY_VERIFY(saved);
        QCOMPARE(answersInFile(f), answers);

        // Going away in the middle of a write still finishes it.
        store.askAnother();
        answers.append(QStringLiteral("at the end"));
        store.submitAnswer(answers.last());
    }
    QCOMPARE(answersInFile(f), answers);
}

void TestSaves::fileFollowsEveryChangeOfTheHistory_data()
{
    // Steps after three answers on disk: "answer", "verdict N" (on record N), "finish" (the
    // oldest write), "fail" (it fails before it writes anything). Every row ends on an answer,
    // whose write can take the records before it from the file.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("a verdict on the newest") << QStringList{"verdict 2", "finish", "answer"};
    QTest::newRow("a verdict on the oldest") << QStringList{"verdict 0", "finish", "answer"};
    QTest::newRow("a verdict while a write runs")
        << QStringList{"answer", "verdict 0", "finish", "finish", "answer"};
    QTest::newRow("a verdict whose write failed") << QStringList{"verdict 0", "fail", "answer"};
    QTest::newRow("answers and verdicts in one write")
        << QStringList{"answer", "verdict 1", "answer", "verdict 3", "finish", "answer"};
}

void TestSaves::fileFollowsEveryChangeOfTheHistory()
{
    QFETCH(QStringList, steps);
    Saves s;
    Store &store = *s.store;
    const auto answer = [&](const QString &text) {
        if (!store.current())
            store.askAnother();
        QVERIFY(!store.submitAnswer(text).isEmpty());
    };
    const auto finishAll = [&] {
        while (s.writer->pending())
            s.finish();
    };
    finishAll();
    for (int i = 0; i < 3; ++i) {
        answer(QString("answer %1").arg(i));
        finishAll();
    }
    for (const QString &step : steps) {
        if (step == "answer")
            answer(QStringLiteral("one more"));
        else if (step.startsWith("verdict "))
            QVERIFY(store.setVerdict(step.mid(8).toInt(), Verdict::Right));
        else
            s.finish(step == "fail" ? QStringLiteral("Input/output error") : QString());
    }
    finishAll();
    QVERIFY(!store.saves().hasUnsavedChanges());
    const std::optional<State> saved = StateCodec::decode(readFile(s.f.statePath()));
    QVERIFY(saved);
    QVERIFY(sameRecords(saved->history, historyOf(store)));
}

// A newer version's members, of the whole and of a record, are written back by every save.
void TestSaves::unknownMembersSurviveTheSaves()
{
    StoreFixture f;
    writeBank(f);
    f.clock->now = march7Noon;
    writeFile(f.statePath(), R"({
  "answeredToday": [],
  "day": "2025-03-06",
  "history": [
    {"answer": "Many reasons.", "date": 763043415.5, "id": "history:12", "mood": "calm",
     "question": "Why did Rome fall?", "subject": "history"}
  ],
  "settings": {"theme": "dark"},
  "today": []
})");
    Store store(f.environment());
    QVERIFY(!store.submitAnswer(QStringLiteral("kept beside the newer members")).isEmpty());
    QVERIFY(store.flushSaves(5000));
    const QByteArray saved = readFile(f.statePath());
    QVERIFY2(saved.contains(R"("settings": {"theme": "dark"})") || saved.contains(R"("settings": {"theme":"dark"})"),
             saved.constData());
    QVERIFY(saved.contains(R"("mood": "calm")"));
    QCOMPARE(answersInFile(f), (QStringList{"Many reasons.", "kept beside the newer members"}));
}

void TestSaves::unsavedAnswersAreTheOnesNoWriteHeld_data()
{
    // The steps: "ok" and "fail" finish the oldest write; anything else is answered, a
    // minute after the one before. The first day's write is running at the start.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("unsaved");
    QTest::newRow("every write worked") << QStringList{"ok", "one", "ok"} << QStringList{};
    QTest::newRow("the writes after one that worked fail")
        << QStringList{"ok", "one", "ok", "two", "fail", "three", "fail"} << QStringList{"two", "three"};
    QTest::newRow("failing from the start") << QStringList{"fail", "one", "fail"} << QStringList{"one"};
    QTest::newRow("a write that works after failures holds them all")
        << QStringList{"fail", "one", "fail", "two", "ok"} << QStringList{};
    // The running write holds "one" only; "two" waits for the next one.
    QTest::newRow("an answer given while a write runs") << QStringList{"ok", "one", "two", "ok"} << QStringList{"two"};
    QTest::newRow("and that next write fails") << QStringList{"ok", "one", "two", "ok", "fail"} << QStringList{"two"};
}

void TestSaves::unsavedAnswersAreTheOnesNoWriteHeld()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, unsaved);
    Saves s;
    Store &store = *s.store;
    for (const QString &step : std::as_const(steps)) {
        if (step == QLatin1String("ok") || step == QLatin1String("fail")) {
            s.finish(step == QLatin1String("fail") ? QStringLiteral("Disk quota exceeded") : QString());
        } else {
            s.f.clock->now += 60 * 1000;
            if (!store.current())
                store.askAnother();
            QVERIFY(store.recordAnswer(step).recorded);
        }
    }
    QStringList got;
    for (const AnswerRecord &r : store.unsavedAnswers())
        got.append(r.answer);
    QCOMPARE(got, unsaved);
    QCOMPARE(store.saves().hasUnsavedChanges(), !unsaved.isEmpty() || s.writer->pending() > 0);
}

// Answers a start read are on disk; another machine's are in its own file.
void TestSaves::unsavedAnswersLeaveOutWhatWasReadAndOtherMachines()
{
    History history([] { return QDate(2025, 3, 7); });
    RecordList read;
    read.append(StoredRecord(AnswerRecord{"history:1", "history", "Why did Rome fall?", "read at start", 100, Verdict::None}));
    history.load(read);
    UnsavedAnswers unsaved;
    unsaved.read(history);
    QVERIFY(unsaved.in(history).isEmpty());

    history.append(AnswerRecord{"physics:1", "physics", "Why is the sky blue?", "mine", 200, Verdict::None});
    RecordList other;
    other.append(StoredRecord(AnswerRecord{"physics:2", "physics", "What is inertia?", "theirs", 300, Verdict::None}));
    history.merge(other, QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"), QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    QCOMPARE(history.size(), 3);
    QStringList got;
    for (const AnswerRecord &r : unsaved.in(history))
        got.append(r.answer);
    QCOMPARE(got, QStringList{"mine"});

    // A job made now and written: nothing is left.
    unsaved.jobMade(history.records());
    unsaved.written();
    QVERIFY(unsaved.in(history).isEmpty());
}

QTEST_GUILESS_MAIN(TestSaves)
#include "tst_saves.moc"
