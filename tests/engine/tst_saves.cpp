// Where and when the Session's saves run: one write at a time, the changes made meanwhile
// together in the next, and word of a finished write only after it finished.

#include "engine/persist/StateWriter.h"
#include "support/SessionParts.h"
#include "engine/history/UnsavedAnswers.h"
#include "model/StateCodec.h"
#include "support/FakeStateWriter.h"
#include "support/Records.h"
#include "support/SessionHistory.h"
#include "support/TestSupport.h"
#include "engine/persist/Persisted.h"

#include <QSignalSpy>
#include <QTest>

#include <ctime>

namespace {

void writeBank(const SessionFixture &f)
{
    // The rows further down name questions by ids such as "history:1" and "physics:2", so the
    // subjects given here have to go on matching the ids used there.
    f.writeNumberedBank({"biology", "history", "physics"}, 10);
}

// Reads the answers in the order the file holds them. A file that does not decode gives an empty
// list, the same as a file without history, so a check for an empty list alone does not prove that
// the file was written.
QStringList answersInFile(const SessionFixture &f)
{
    QStringList answers;
    if (const std::optional<State> state = StateCodec::decode(readFile(f.statePath()))) {
        for (const AnswerRecord &r : state->history)
            answers.append(r.answer);
    }
    return answers;
}

// A Session whose saves the test finishes by hand; the first day's save is still running.
struct Saves
{
    // Members are destroyed in reverse order: the Session goes first, then this struct's hold on
    // the writer, then the fixture that the Session's environment came from. Moving the fixture
    // below the store would turn that round.
    SessionFixture f;
    std::shared_ptr<FakeStateWriter> writer = std::make_shared<FakeStateWriter>();
    std::unique_ptr<Session> store;

    Saves()
    {
        writeBank(f);
        // The clock is set before the Session is built, because building it already begins the day
        // and hands over that day's save. Each test using this struct therefore starts with one
        // write pending.
        f.clock->now = march7Noon;
        SessionEnvironment env = f.environment();
        // The same writer object is shared by the Session and the test; that is how the test can
        // finish, fail and count the writes that the Session hands over.
        env.writer = writer;
        store = std::make_unique<Session>(env);
    }
    // Finishes the oldest write and lets its word reach the Session as it does in the app.
    void finish(const QString &failure = {})
    {
        // A failed check returns from this helper only, not from the test that called it: the
        // failure is recorded, the posted events are left undelivered, and the test's next line
        // still runs.
        QVERIFY(writer->finish(failure));
        // The end of a write is posted as an event, and these tests run no event loop of their own
        // here, so it has to be delivered by hand. Delivery also lets the Session hand over the
        // next write, so when changes were waiting, one write is pending again as soon as finish()
        // returns.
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
        // The tests pin fixed instants and compare day keys, and a day key depends on the zone.
        // initTestCase runs before the first test function, and tzset makes the C library take up
        // the changed variable.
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
    void everyChangeIsSavedAsOneWrite_data();
    void everyChangeIsSavedAsOneWrite();
    void persistedTellsOfEveryChange();
    void unsavedAnswersAreTheOnesNoWriteHeld_data();
    void unsavedAnswersAreTheOnesNoWriteHeld();
    void unsavedAnswersLeaveOutWhatWasReadAndOtherMachines();
};

// Two writes are expected for the whole burst. The first was handed over before any answer
// existed, so the file has no answers after it; the ten answers gather behind it and reach the
// file with the second.
void TestSaves::burstWhileWritingIsOneWrite()
{
    Saves s;
    Session &store = *s.store;
    QCOMPARE(s.writer->pending(), 1); // the new day's save
    QVERIFY(store.persistence().saves().hasUnsavedChanges());

    QStringList answers;
    for (int i = 0; i < 10; ++i) {
        // The day can run out of questions before the tenth answer. Asking for another is a change
        // too, so the burst mixes two kinds of change and the count of submitted writes must still
        // stay at 1.
        if (!store.day().current())
            store.day().askAnother();
        answers.append(QString("answer %1").arg(i));
        QVERIFY(!store.day().submitAnswer(answers.last()).isEmpty());
    }
    // Nothing more is handed over while the first write runs.
    QCOMPARE(s.writer->submitted, 1);

    s.finish();
    QCOMPARE(answersInFile(s.f), QStringList());
    QCOMPARE(s.writer->pending(), 1);
    QVERIFY(store.persistence().saves().hasUnsavedChanges());

    s.finish();
    QCOMPARE(answersInFile(s.f), answers);
    QCOMPARE(s.writer->submitted, 2);
    QCOMPARE(s.writer->overlapping, 0);
    QVERIFY(!store.persistence().saves().hasUnsavedChanges());
    // With nothing left to save, flush succeeds even with no time to wait. In
    // failedWriteIsReported the same call returns false, because there the change is still
    // unsaved.
    QVERIFY(store.flush(0));
}

void TestSaves::answerReportedAfterItsWrite_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("the write succeeds") << QString();
    QTest::newRow("the write fails") << QStringLiteral("/x/state.json: No space left on device");
}

// Three writes take part: the day's save, one holding "first", and one holding "second". Each
// callback belongs to the write that holds its change, so "first" is logged at the end of the
// second write in both rows, whether that write worked or failed.
void TestSaves::answerReportedAfterItsWrite()
{
    QFETCH(QString, failure);
    Saves s;
    Session &store = *s.store;
    QStringList log;
    store.day().submitAnswer(QStringLiteral("first"));
    store.persistence().saves().whenSaved(&store, [&] { log.append(QStringLiteral("first")); });
    s.finish(); // the day's save, which does not hold the answer
    QCOMPARE(log, QStringList());

    // A later change does not hold back word of the earlier one.
    store.day().submitAnswer(QStringLiteral("second"));
    store.persistence().saves().whenSaved(&store, [&] { log.append(QStringLiteral("second")); });
    s.finish(failure);
    QCOMPARE(log, QStringList{"first"});
    QCOMPARE(store.persistence().saves().failing(), !failure.isEmpty());
    // This finish needs a pending write in the failing row too. There is one because "second" was
    // already waiting when the write before it ended, so the queue went on without sitting out the
    // retry delay.
    s.finish();
    QCOMPARE(log, (QStringList{"first", "second"}));

    // With nothing pending, at once.
    store.persistence().saves().whenSaved(&store, [&] { log.append(QStringLiteral("idle")); });
    QCOMPARE(log, (QStringList{"first", "second", "idle"}));
}

void TestSaves::failedWriteIsReported()
{
    Saves s;
    Session &store = *s.store;
    QSignalSpy status(&store.persistence(), &StatePersistence::statusChanged);
    const QString reason = QStringLiteral("Read-only file system");
    s.finish(reason);
    QVERIFY(store.persistence().saves().failing());
    // The writer was given the bare reason; the text for the user has the path of the state file
    // in front of it.
    QCOMPARE(store.persistence().saveError(), s.f.statePath() + QLatin1String(": ") + reason);
    QVERIFY(store.persistence().saves().hasUnsavedChanges());
    QVERIFY(!store.flush(0));
    QCOMPARE(status.size(), 1);

    // The next change writes everything and clears the failure.
    store.day().submitAnswer(QStringLiteral("later"));
    // A write carries the whole state, so the one started by this answer also makes up for the
    // day's save that failed. The status is then told a second time: once for the failure, once
    // for its end.
    s.finish();
    QVERIFY(!store.persistence().saves().failing());
    QVERIFY(store.persistence().saveError().isEmpty());
    QVERIFY(!store.persistence().saves().hasUnsavedChanges());
    QCOMPARE(answersInFile(s.f), QStringList{"later"});
    QCOMPARE(status.size(), 2);
}

void TestSaves::goneContextIsNotCalled()
{
    Saves s;
    bool called = false;
    auto context = std::make_unique<QObject>();
    // The callback has to be registered while the day's save is still running. With nothing
    // pending it would run at once, before the context could go away, and the test would check
    // nothing.
    s.store->persistence().saves().whenSaved(context.get(), [&] { called = true; });
    context.reset();
    s.finish();
    QVERIFY(!called);
}

void TestSaves::threadedWriterWritesEveryChange()
{
    SessionFixture f;
    writeBank(f);
    f.clock->now = march7Noon;
    // This environment outlives the block below and keeps a hold on the writer. The write left
    // running at the end of the block must therefore be completed by the Session's going away, not
    // by the writer's own destruction.
    SessionEnvironment env = f.environment();
    env.writer = std::make_shared<ThreadedStateWriter>();
    QStringList answers;
    {
        Session store(env);
        for (int i = 0; i < 3; ++i) {
            answers.append(QString("answer %1").arg(i));
            store.day().submitAnswer(answers.last());
        }
        // The file is read right after this, and the test has not run an event loop since the
        // answers were given, so flush itself has to see the writes through to the disk.
        QVERIFY(store.flush(-1));
        QCOMPARE(answersInFile(f), answers);

        // Word of the write arrives through the event loop, too.
        store.day().askAnother();
        answers.append(QStringLiteral("last"));
        store.day().submitAnswer(answers.last());
        bool saved = false;
        store.persistence().saves().whenSaved(&store, [&] { saved = true; });
        // Unlike flush, this keeps processing events until the callback has run, and fails the
        // test if that takes too long.
        QTRY_VERIFY(saved);
        QCOMPARE(answersInFile(f), answers);

        // Going away in the middle of a write still finishes it.
        store.day().askAnother();
        answers.append(QStringLiteral("at the end"));
        store.day().submitAnswer(answers.last());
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
    // The failed write left the old record 0 in the file. The answer's write must bring the
    // verdict along, and not take record 0 from the file as unchanged.
    QTest::newRow("a verdict whose write failed") << QStringList{"verdict 0", "fail", "answer"};
    // Records 0 to 2 come from the setup, so "verdict 3" falls on the first answer of this row.
    // That answer starts a write; the steps after it wait and go together once "finish" ends that
    // write.
    QTest::newRow("answers and verdicts in one write")
        << QStringList{"answer", "verdict 1", "answer", "verdict 3", "finish", "answer"};
}

void TestSaves::fileFollowsEveryChangeOfTheHistory()
{
    QFETCH(QStringList, steps);
    Saves s;
    Session &store = *s.store;
    const auto answer = [&](const QString &text) {
        if (!store.day().current())
            store.day().askAnother();
        QVERIFY(!store.day().submitAnswer(text).isEmpty());
    };
    const auto finishAll = [&] {
        // Finishing one write can hand over the next, so this goes on until none is pending, not
        // just once.
        while (s.writer->pending())
            s.finish();
    };
    finishAll();
    for (int i = 0; i < 3; ++i) {
        answer(QString("answer %1").arg(i));
        // Each of the three answers is brought to disk before the next is given, so the steps
        // begin with the writer idle and three records in the file.
        finishAll();
    }
    for (const QString &step : steps) {
        // "verdict " is eight characters long, so mid(8) of "verdict 2" leaves "2", the index of
        // the record. Any step that is neither an answer nor a verdict finishes a write, and only
        // "fail" makes it fail.
        if (step == "answer")
            answer(QStringLiteral("one more"));
        else if (step.startsWith("verdict "))
            QVERIFY(store.history().setVerdict(step.mid(8).toInt(), Verdict::Right));
        else
            s.finish(step == "fail" ? QStringLiteral("Input/output error") : QString());
    }
    finishAll();
    QVERIFY(!store.persistence().saves().hasUnsavedChanges());
    const std::optional<State> saved = StateCodec::decode(readFile(s.f.statePath()));
    QVERIFY(saved);
    // Whole records are compared, not just the answers, so a verdict lost because an old record
    // was kept from the file shows up here.
    QVERIFY(sameRecords(saved->history, historyOf(store)));
}

// A newer version's members, of the whole and of a record, are written back by every save.
void TestSaves::unknownMembersSurviveTheSaves()
{
    SessionFixture f;
    writeBank(f);
    f.clock->now = march7Noon;
    // The stored day is the one before the clock's, so the Session begins a new day on top of this
    // state. "settings" belongs to the whole and "mood" to a record, which checks both levels.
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
    Session store(f.environment());
    QVERIFY(!store.day().submitAnswer(QStringLiteral("kept beside the newer members")).isEmpty());
    QVERIFY(store.flush(5000));
    const QByteArray saved = readFile(f.statePath());
    // The spacing inside the nested object is left open: with or without a blank after its colon,
    // the member counts as kept.
    QVERIFY2(saved.contains(R"("settings": {"theme": "dark"})") || saved.contains(R"("settings": {"theme":"dark"})"),
             saved.constData());
    QVERIFY(saved.contains(R"("mood": "calm")"));
    QCOMPARE(answersInFile(f), (QStringList{"Many reasons.", "kept beside the newer members"}));
}

// Each value picks a branch in the test. A new row needs a branch of its own: a word that matches
// none makes no change, and the test then fails at the count of submitted writes.
void TestSaves::everyChangeIsSavedAsOneWrite_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("an answer") << "answer";
    QTest::newRow("a skip") << "skip";
    QTest::newRow("another question") << "another";
    QTest::newRow("a revisit") << "revisit";
    QTest::newRow("a verdict") << "verdict";
    QTest::newRow("a new day") << "new day";
    QTest::newRow("records from elsewhere") << "merge";
    QTest::newRow("the day another machine shows") << "shared day";
}

// Whatever part a change is made in, the state file follows it in one write, never half of it.
void TestSaves::everyChangeIsSavedAsOneWrite()
{
    QFETCH(QString, change);
    SessionFixture f;
    writeBank(f);
    f.clock->now = march7Noon;
    {
        // Answered ten days ago, so that a revisit is due.
        StoredState state;
        state.day = dayKeyFor(march7Noon - oneDay);
        state.history.append(StoredRecord(AnswerRecord{"history:1", "history", "history question 1?", "an old answer",
                                                       ReferenceDate::fromUnixMSecs(march7Noon - 10 * oneDay)}));
        QVERIFY(writeFile(f.statePath(), StateCodec::encode(state)));
    }
    auto writer = std::make_shared<FakeStateWriter>();
    f.writer = writer;
    Session store(f.environment());
    // The verdict row judges record 0 and the revisit row needs the old answer, so the stored
    // history must be in the Session before a change is made.
    QVERIFY(historyArrives(store));
    // Starting on a stored day that is over makes writes of its own. They are drained first, until
    // finish() reports that none is left, so that the count below starts from an idle writer.
    while (writer->finish())
        QCoreApplication::sendPostedEvents();
    const int before = writer->submitted;

    DaySession &day = store.day();
    if (change == QLatin1String("answer")) {
        QVERIFY(day.recordAnswer(QStringLiteral("an answer")).recorded);
    } else if (change == QLatin1String("skip")) {
        day.skipQuestion();
    } else if (change == QLatin1String("another")) {
        day.askAnother();
    } else if (change == QLatin1String("revisit")) {
        QVERIFY(day.dueRevisit());
        day.revisitOne();
    } else if (change == QLatin1String("verdict")) {
        QVERIFY(store.history().setVerdict(0, Verdict::Partly));
    } else if (change == QLatin1String("new day")) {
        f.clock->now += oneDay;
        day.checkDay();
    } else if (change == QLatin1String("merge")) {
        store.history().merge(RecordList(QList<AnswerRecord>{AnswerRecord{"physics:2", "physics", "physics question 2?",
                                                                           "from elsewhere", ReferenceDate::fromUnixMSecs(march7Noon - oneDay)}}),
                              QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    } else if (change == QLatin1String("shared day")) {
        // Taken before the edit, so the two days passed to takeShared differ in one thing only:
        // the current question's id among the answered ones.
        const SharedDay::Day began = day.shared();
        SharedDay::Day shared = began;
        shared.answeredToday.append(day.current()->id);
        day.takeShared(began, shared, std::nullopt);
    }
    // This count alone would not catch a change told in two halves: the first half would be
    // submitted at once and the second would wait behind it, still giving one write. The second
    // half would then be handed over when the first finished, and the check for unsaved changes
    // below would fail.
    QCOMPARE(writer->submitted, before + 1);
    QVERIFY(writer->finish());
    QCoreApplication::sendPostedEvents();
    QVERIFY(!store.persistence().saves().hasUnsavedChanges());

    // A file that does not decode becomes an empty state, so the comparisons below fail in the
    // ordinary way instead of reading a missing value.
    const StoredState onDisk = StateCodec::decodeStored(readFile(f.statePath())).value_or(StoredState{});
    QCOMPARE(onDisk.day, day.dayKey());
    QCOMPARE(onDisk.today, day.today());
    // The file keeps a list and the day a set, so they are compared as sets: the order in the file
    // does not matter.
    QCOMPARE(QSet<QString>(onDisk.answeredToday.cbegin(), onDisk.answeredToday.cend()), day.answeredToday());
    QVERIFY(onDisk.history == store.history().records());
}

// The callback is what leads to a save, so it must run once for a real change and not at all
// otherwise. Setting an equal value is no change; an edit that returns nothing counts as one,
// while an edit that returns false says it changed nothing.
void TestSaves::persistedTellsOfEveryChange()
{
    int told = 0;
    Persisted<QStringList> value([&] { ++told; }, {QStringLiteral("a")});
    QVERIFY(!value.set({QStringLiteral("a")}));
    QCOMPARE(told, 0);
    QVERIFY(value.set({QStringLiteral("b")}));
    QCOMPARE(told, 1);
    value.edit([](QStringList &v) { v.append(QStringLiteral("c")); });
    QCOMPARE(told, 2);
    QVERIFY(!value.edit([](QStringList &) { return false; }));
    QCOMPARE(told, 2);
    // What the file holds already: nothing to tell.
    value.restore({QStringLiteral("read")});
    QCOMPARE(told, 2);
    QCOMPARE(*value, QStringList{QStringLiteral("read")});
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
    // The writes for "one" and "two" show that a write holds the whole history: the last one,
    // though started by "two", also brings "one" to disk, and nothing is left unsaved.
    QTest::newRow("a write that works after failures holds them all")
        << QStringList{"fail", "one", "fail", "two", "ok"} << QStringList{};
    // The running write holds "one" only; "two" waits for the next one.
    QTest::newRow("an answer given while a write runs") << QStringList{"ok", "one", "two", "ok"} << QStringList{"two"};
    // The first "ok" ends the day's save and the second the write holding "one". That hands over
    // the write with "two", which fails, so "two" stays unsaved and "one" does not come back.
    QTest::newRow("and that next write fails") << QStringList{"ok", "one", "two", "ok", "fail"} << QStringList{"two"};
}

void TestSaves::unsavedAnswersAreTheOnesNoWriteHeld()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, unsaved);
    Saves s;
    Session &store = *s.store;
    for (const QString &step : std::as_const(steps)) {
        if (step == QLatin1String("ok") || step == QLatin1String("fail")) {
            s.finish(step == QLatin1String("fail") ? QStringLiteral("Disk quota exceeded") : QString());
        } else {
            s.f.clock->now += 60 * 1000;
            if (!store.day().current())
                store.day().askAnother();
            QVERIFY(store.day().recordAnswer(step).recorded);
        }
    }
    QStringList got;
    for (const AnswerRecord &r : store.unsavedAnswers())
        got.append(r.answer);
    QCOMPARE(got, unsaved);
    // A write still running counts as unsaved as well, even if it holds no answer that is missing
    // from the disk.
    QCOMPARE(store.persistence().saves().hasUnsavedChanges(), !unsaved.isEmpty() || s.writer->pending() > 0);
}

// Answers a start read are on disk; another machine's are in its own file.
void TestSaves::unsavedAnswersLeaveOutWhatWasReadAndOtherMachines()
{
    History history([] { return QDate(2025, 3, 7); });
    RecordList read;
    read.append(StoredRecord(AnswerRecord{"history:1", "history", "Why did Rome fall?", "read at start", 100, Verdict::None}));
    history.load(read);
    UnsavedAnswers unsaved;
    // Takes what the history holds at this moment as already on disk, so it has to come after load
    // and before the new answer is appended.
    unsaved.read(history);
    QVERIFY(unsaved.in(history).isEmpty());

    history.append(AnswerRecord{"physics:1", "physics", "Why is the sky blue?", "mine", 200, Verdict::None});
    RecordList other;
    other.append(StoredRecord(AnswerRecord{"physics:2", "physics", "What is inertia?", "theirs", 300, Verdict::None}));
    history.merge(other, QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"), QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    // Makes sure that the merged record really is in the history; otherwise its absence from the
    // unsaved answers below would prove nothing.
    QCOMPARE(history.size(), 3);
    QStringList got;
    for (const AnswerRecord &r : unsaved.in(history))
        got.append(r.answer);
    QCOMPARE(got, QStringList{"mine"});

    // A write of them all: nothing is left.
    unsaved.saved(history.records());
    QVERIFY(unsaved.in(history).isEmpty());
}

QTEST_GUILESS_MAIN(TestSaves)
#include "tst_saves.moc"
