/*
 * Checks when an answered question comes back and which one comes first. Revisit turns the days
 * and verdicts of a question's answers into a wait in days; an Index holds the outcome for a whole
 * history and finds the question that is overdue the longest. Most tests hold the results of an
 * Index against the direct functions, or an Index updated step by step against a fresh one. The
 * last tests go through a Session, where verdicts are set and saved and a due question joins
 * today's list. An Index must be told of each change after its history has changed.
 */
#include "engine/history/Revisit.h"
#include "support/SessionParts.h"
#include "model/StateCodec.h"
#include "support/StoreHistory.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <ctime>
#include <functional>

namespace {

const QTimeZone utc = QTimeZone::utc();

// Noon keeps a record well away from midnight, so its day is beyond doubt. Tests about the edges
// of a day build their own moments.
double noonOf(const QDate &day, const QTimeZone &zone = utc)
{
    return ReferenceDate::fromUnixMSecs(QDateTime(day, QTime(12, 0), zone).toMSecsSinceEpoch());
}

// The subject is the part of the id before the colon. The text differs from any wording in a bank,
// so a test can tell whether a question came from the history or from the bank.
AnswerRecord answer(const QString &id, const QDate &day, Verdict verdict = Verdict::None)
{
    return AnswerRecord{id, id.section(QLatin1Char(':'), 0, 0), id + QLatin1String(" then?"), QStringLiteral("an answer"),
                        noonOf(day), verdict};
}

// A file that is missing or cannot be decoded gives an empty State, so a caller that reads an
// entry by position relies on a save having succeeded before.
State readState(const StoreFixture &f)
{
    return StateCodec::decode(readFile(f.statePath())).value_or(State{});
}

const QDate may1(2025, 5, 1);

}

// A question's answers as [days after the one before, verdict], the first on May 1.
using Answers = QList<std::pair<int, Verdict>>;
Q_DECLARE_METATYPE(Answers)

// Changes to a history and to the index kept with it, as the Session makes them.
using IndexedChanges = std::function<void(RecordList &, Revisit::Index &)>;
Q_DECLARE_METATYPE(IndexedChanges)

class TestRevisit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The Session tests take their day from the local zone, while the records here are written in
    // UTC, so the process is switched to UTC before any of them runs.
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void waitDays_data();
    void waitDays();
    void localDaysOfTheZone();
    void localDaysAcrossClockChanges_data();
    void localDaysAcrossClockChanges();
    void mostOverdueFirst();
    void todayAndBankWording();
    void earlierRecord();
    void indexKeptWithChanges_data();
    void indexKeptWithChanges();

    void setVerdictSavesAndClears();
    void awaitingVerdictWithinTwelveHours_data();
    void awaitingVerdictWithinTwelveHours();
    void revisitOneAppendsTheMostOverdue();
};

// The gaps add up: {0, Right}, {3, Right} are answers on May 1 and May 4. The expected number is
// the wait after the last answer, not the distance from the first.
void TestRevisit::waitDays_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<int>("days");
    using V = Verdict;
    // The waits ts-fsrs 6.0.1 gives for the same reviews (day-level, no fuzz, retention 0.9).
    QTest::newRow("no verdict: as right") << Answers{{0, V::None}} << 3;
    QTest::newRow("right once") << Answers{{0, V::Right}} << 3;
    QTest::newRow("partly once") << Answers{{0, V::Partly}} << 2;
    QTest::newRow("missed once") << Answers{{0, V::Missed}} << 1;
    QTest::newRow("right, on time") << Answers{{0, V::Right}, {3, V::Right}} << 14;
    // The second answer has no verdict and is graded as right, so the row still counts as four
    // rights in a row.
    QTest::newRow("right four times, each on time") << Answers{{0, V::Right}, {3, V::None}, {10, V::Right}, {30, V::Right}} << 132;
    // The same run as in the row above, which had earned 132 days; one miss on the next day brings
    // the wait down to 4.
    QTest::newRow("a miss after a run") << Answers{{0, V::Right}, {3, V::Right}, {10, V::Right}, {30, V::Right}, {1, V::Missed}} << 4;
    QTest::newRow("missed, then partly") << Answers{{0, V::Missed}, {1, V::Partly}} << 2;
    QTest::newRow("partly, then right twice") << Answers{{0, V::Partly}, {2, V::Right}, {7, V::Right}} << 23;
    // The same two grades as in the row with a gap of 3, which gives 14. An answer still right
    // after 40 days shows a firmer memory, so the wait grows to 41.
    QTest::newRow("right after a long wait") << Answers{{0, V::Right}, {40, V::Right}} << 41;
    QTest::newRow("partly late in a run") << Answers{{0, V::Right}, {3, V::Right}, {12, V::Partly}} << 37;
    // A gap of 0 is allowed and stands for two answers on one day. After a miss the wait is 1, so
    // the question is back the next day.
    QTest::newRow("missed the same day") << Answers{{0, V::Right}, {0, V::Missed}} << 1;
    // The long gaps would carry the wait past a year; 365 is the ceiling.
    QTest::newRow("capped at a year") << Answers{{0, V::Right}, {3, V::Right}, {10, V::Right}, {30, V::Right}, {90, V::Right}, {300, V::Right}} << 365;
}

// The wait after a question's answers, as the scheduler's port gives it for the same grades,
// and the index bringing the question back on that day, not the day before.
void TestRevisit::waitDays()
{
    QFETCH(Answers, answers);
    QFETCH(int, days);
    QList<Revisit::Answered> answered;
    QList<Fsrs::Review> reviews;
    QList<AnswerRecord> history;
    QDate day = may1;
    for (const auto &[gap, verdict] : answers) {
        day = day.addDays(gap);
        answered.append({day, verdict});
        // Julian day numbers count whole days, so the gap between two reviews is a plain
        // difference that no clock change can shift.
        reviews.append({day.toJulianDay(), Revisit::grade(verdict)});
        history.append(answer(QStringLiteral("physics:4"), day, verdict));
    }
    QCOMPARE(Revisit::waitDays(answered), days);
    // The same answers go through two entrances, once with verdicts and once with grades. Both
    // have to give the row's number, or the translation from verdict to grade is off.
    QCOMPARE(Fsrs::schedule(reviews)->days, days);

    const Revisit::Index index(RecordList(history), utc);
    // The due day is the day of the last answer plus the wait. For answers on May 1 and May 4 with
    // a wait of 14 it is May 18: nothing on May 17, and 0 days overdue on the 18th.
    QCOMPARE(index.dueDay(QStringLiteral("physics:4")), day.addDays(days));
    QVERIFY(!index.mostOverdue(RecordList(history), {}, {}, day.addDays(days - 1)));
    const auto due = index.mostOverdue(RecordList(history), {}, {}, day.addDays(days));
    QVERIFY(due);
    QCOMPARE(due->overdueDays, 0);
    // Each row starts with a gap of 0, so the first answer is on May 1 however many follow.
    QCOMPARE(due->firstAnswered, may1);
}

// Each record counts on its own local day: two answers a few hours apart across a midnight
// are a day apart in one zone and the same day in another.
void TestRevisit::localDaysOfTheZone()
{
    const QTimeZone newYork("America/New_York");
    // Dates in records count in seconds, hence 5 * 3600 for five hours. 21:00 UTC is 17:00 in New
    // York, and 02:00 UTC is 22:00 on the same evening there.
    const double evening = ReferenceDate::fromUnixMSecs(QDateTime(may1, QTime(21, 0), utc).toMSecsSinceEpoch());
    const double nextMorning = evening + 5 * 3600; // 02:00 UTC, still May 1 in New York
    RecordList history(QList<AnswerRecord>{
        AnswerRecord{QStringLiteral("a:1"), QStringLiteral("a"), QStringLiteral("Q?"), QStringLiteral("A"), evening, Verdict::Right},
        AnswerRecord{QStringLiteral("a:1"), QStringLiteral("a"), QStringLiteral("Q?"), QStringLiteral("A"), nextMorning, Verdict::Right}});
    const int sameDay = Revisit::waitDays({{may1, Verdict::Right}, {may1, Verdict::Right}});
    const int nextDay = Revisit::waitDays({{may1, Verdict::Right}, {may1.addDays(1), Verdict::Right}});
    // If both waits were equal, an index that counted the gap wrongly could go unnoticed below.
    QVERIFY(sameDay != nextDay);
    QCOMPARE(Revisit::Index(history, newYork).dueDay(QStringLiteral("a:1")), may1.addDays(sameDay));
    // In UTC the second answer falls on May 2, so the wait starts one day later: hence the added
    // 1.
    QCOMPARE(Revisit::Index(history, utc).dueDay(QStringLiteral("a:1")), may1.addDays(1 + nextDay));
}

void TestRevisit::localDaysAcrossClockChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
    QTest::newRow("New York") << QByteArray("America/New_York");
    QTest::newRow("Lord Howe: half-hour changes") << QByteArray("Australia/Lord_Howe");
    QTest::newRow("UTC") << QByteArray("UTC");
}

// The index works out the local days of a whole history at once; they are each record's own,
// also for answers just before and after midnight around the changes of the clock.
void TestRevisit::localDaysAcrossClockChanges()
{
    QFETCH(QByteArray, zone);
    const QTimeZone tz(zone);
    QVERIFY(tz.isValid());
    QList<AnswerRecord> records;
    const double start = ReferenceDate::fromUnixMSecs(QDateTime(QDate(2024, 1, 1), QTime(0, 0), utc).toMSecsSinceEpoch());
    // 2400 steps of 7.25 hours cover 725 days, nearly two years of clock changes. The step is 29
    // quarter-hours and a day has 96, which share no factor, so within 96 records every
    // quarter-hour of the UTC day comes up, those around midnight included.
    for (int i = 0; i < 2400; ++i) {
        const QString id = QStringLiteral("history:%1").arg(i % 7);
        // Seven questions and four verdict values share no factor either, so each question meets
        // each value. Its answers are 50.75 hours apart.
        records.append(AnswerRecord{id, QStringLiteral("history"), QStringLiteral("Q?"), QStringLiteral("A"),
                                    start + i * 7.25 * 3600, Verdict(i % 4)});
    }
    const RecordList history(records);
    const Revisit::Index index(history, tz);
    for (int q = 0; q < 7; ++q) {
        const QString id = QStringLiteral("history:%1").arg(q);
        QList<Revisit::Answered> answers;
        // The yardstick: the day of each record is worked out on its own with localDay. The
        // records are in order of time, so the first and the last one collected are the first and
        // the latest answer.
        for (const AnswerRecord &r : records) {
            if (r.id == id)
                answers.append({Revisit::localDay(r.date, tz), r.verdict});
        }
        QCOMPARE(index.firstAnswered(id), answers.first().day);
        QCOMPARE(index.dueDay(id), answers.last().day.addDays(Revisit::waitDays(answers)));
    }
}

void TestRevisit::mostOverdueFirst()
{
    const QDate today = may1.addDays(40);
    const QList<AnswerRecord> history{
        answer(QStringLiteral("biology:1"), may1.addDays(5), Verdict::Right),      // due on day 8: 32 over
        answer(QStringLiteral("history:2"), today.addDays(-3), Verdict::Missed),   // 2 over
        answer(QStringLiteral("physics:0"), may1.addDays(-20)),                    // first answer, 57 over...
        answer(QStringLiteral("physics:0"), today.addDays(-1), Verdict::Right),    // ...but answered again: not due
        answer(QStringLiteral("markets:5"), may1.addDays(2), Verdict::Partly),     // due on day 4: 36 over
        answer(QStringLiteral("geography:5"), may1.addDays(2), Verdict::Partly),   // the same, earlier id
    };
    const auto found = Revisit::mostOverdue(RecordList(history), {}, {}, today, utc);
    QVERIFY(found);
    // Only the latest answer decides when a question is due. By its first answer alone physics:0
    // would lead with 57 days. Of the two with 36 days over, both answered on the same day,
    // geography comes before markets by id.
    QCOMPARE(found->question.id, QStringLiteral("geography:5"));
    QCOMPARE(found->overdueDays, 36);
    // Ties go to the older latest answer, then to the id.
    QCOMPARE(Revisit::mostOverdue(RecordList(history.mid(0, 5)), {}, {}, today, utc)->question.id, QStringLiteral("markets:5"));
    // An empty history has nothing due and gives no result.
    QVERIFY(!Revisit::mostOverdue({}, {}, {}, today, utc));
}

void TestRevisit::todayAndBankWording()
{
    // Both were missed on May 1, due on May 2 and are 9 days over on May 11. In a tie markets:34
    // would win by its id, so religion:68 is found only because today's questions are passed over.
    const QList<AnswerRecord> history{answer(QStringLiteral("religion:68"), may1, Verdict::Missed),
                                      answer(QStringLiteral("markets:34"), may1, Verdict::Missed)};
    const Question fixed{QStringLiteral("religion:68"), QStringLiteral("religion"), QStringLiteral("The corrected wording?")};
    const Question inToday{QStringLiteral("markets:34"), QStringLiteral("markets"), QStringLiteral("markets:34 then?")};
    const auto found = Revisit::mostOverdue(RecordList(history), {inToday}, {fixed, inToday}, may1.addDays(10), utc);
    QVERIFY(found);
    // The id comes from the history but the text from the bank, so a wording corrected since the
    // answer is the one shown, not the one stored with the record.
    QCOMPARE(found->question, fixed);
    // Both in today: nothing left to revisit.
    QVERIFY(!Revisit::mostOverdue(RecordList(history), {inToday, fixed}, {fixed, inToday}, may1.addDays(10), utc));
}

void TestRevisit::earlierRecord()
{
    const QList<AnswerRecord> history{answer(QStringLiteral("a:1"), may1), answer(QStringLiteral("b:1"), may1),
                                      answer(QStringLiteral("a:1"), may1.addDays(3)), answer(QStringLiteral("a:1"), may1.addDays(9))};
    // The result is a position in the history: the nearest earlier record of the same question.
    // From 3 that is 2 and not 0, and the b:1 in between is ignored.
    QCOMPARE(Revisit::earlierRecord(RecordList(history), 3), std::optional<qsizetype>(2));
    QCOMPARE(Revisit::earlierRecord(RecordList(history), 2), std::optional<qsizetype>(0));
    // The first answer to a question has no earlier one, and a position past the end gives the
    // same empty result instead of an error.
    QCOMPARE(Revisit::earlierRecord(RecordList(history), 1), std::nullopt);
    QCOMPARE(Revisit::earlierRecord(RecordList(history), 0), std::nullopt);
    QCOMPARE(Revisit::earlierRecord(RecordList(history), 7), std::nullopt);
    QCOMPARE(Revisit::firstAnswered(RecordList(history), QStringLiteral("a:1"), utc), may1);
    // For a question that was never answered, the invalid date is the sign.
    QVERIFY(!Revisit::firstAnswered(RecordList(history), QStringLiteral("c:1"), utc).isValid());
}

void TestRevisit::indexKeptWithChanges_data()
{
    QTest::addColumn<IndexedChanges>("changes");
    // a:1 is answered on days 0, 31 and 92, b:1 on 1 and 93, c:1 on 32. The positions used with
    // judge below count in this list.
    const QList<AnswerRecord> start{
        answer(QStringLiteral("a:1"), may1, Verdict::Right), answer(QStringLiteral("b:1"), may1.addDays(1), Verdict::Missed),
        answer(QStringLiteral("a:1"), may1.addDays(31), Verdict::Right), answer(QStringLiteral("c:1"), may1.addDays(32)),
        answer(QStringLiteral("a:1"), may1.addDays(92), Verdict::Right), answer(QStringLiteral("b:1"), may1.addDays(93), Verdict::Partly)};
    // The history takes the record first, because the index is handed the stored record and its
    // position there, which is the last one.
    const auto append = [](RecordList &history, Revisit::Index &index, const AnswerRecord &r) {
        history.append(StoredRecord(r));
        index.append(history.last(), history.size() - 1);
    };
    // The verdict has to be in the history before recount, which works the question out again from
    // there. A verdict changed in the middle affects everything after it, so adding to the old
    // result would not do.
    const auto judge = [](RecordList &history, Revisit::Index &index, qsizetype at, Verdict v) {
        history.setVerdict(at, v);
        index.recount(history, history.at(at).id());
    };
    // The lambdas run only after this function has returned, so they capture start, append and
    // judge by value; references would point to locals that are gone.
    QTest::newRow("every record appended to an empty index") << IndexedChanges([=](RecordList &h, Revisit::Index &i) {
        for (const AnswerRecord &r : start)
            append(h, i, r);
    });
    QTest::newRow("a new question, then another answer of a known one") << IndexedChanges([=](RecordList &h, Revisit::Index &i) {
        h = RecordList(start);
        i = Revisit::Index(h, utc);
        append(h, i, answer(QStringLiteral("d:1"), may1.addDays(100), Verdict::Missed));
        append(h, i, answer(QStringLiteral("a:1"), may1.addDays(101), Verdict::Missed));
    });
    QTest::newRow("a right in the middle of a run taken back") << IndexedChanges([=](RecordList &h, Revisit::Index &i) {
        h = RecordList(start);
        i = Revisit::Index(h, utc);
        // Position 2 is the second of the three answers to a:1, so the third has to be worked out
        // anew as well.
        judge(h, i, 2, Verdict::None);
    });
    QTest::newRow("the latest verdict of a question changed, then an answer") << IndexedChanges([=](RecordList &h, Revisit::Index &i) {
        h = RecordList(start);
        i = Revisit::Index(h, utc);
        // Position 5 is the latest answer to b:1. The answer appended next belongs to another
        // question, so a recount of one must leave the others fit for more answers.
        judge(h, i, 5, Verdict::Right);
        append(h, i, answer(QStringLiteral("c:1"), may1.addDays(120), Verdict::Partly));
    });
}

// The index kept up to date gives what one built afresh from the same history gives.
void TestRevisit::indexKeptWithChanges()
{
    QFETCH(IndexedChanges, changes);
    RecordList history;
    // Starts out empty. The first row fills this index record by record; the other rows replace it
    // with one built from the start list and then change it.
    Revisit::Index kept({}, utc);
    changes(history, kept);
    const Revisit::Index fresh(history, utc);
    // Asking for many days and not just one brings different questions to the front as they fall
    // due, so an entry that went stale has more chances to show.
    for (int day = 0; day <= 500; day += 3) {
        const QDate today = may1.addDays(day);
        const auto a = kept.mostOverdue(history, {}, {}, today);
        const auto b = fresh.mostOverdue(history, {}, {}, today);
        QCOMPARE(a.has_value(), b.has_value());
        if (a) {
            QCOMPARE(a->question.id, b->question.id);
            QCOMPARE(a->overdueDays, b->overdueDays);
            QCOMPARE(a->firstAnswered, b->firstAnswered);
        }
    }
    // Where a row never adds d:1, both sides give an invalid date, and these compare equal.
    for (const QString &id : {QStringLiteral("a:1"), QStringLiteral("b:1"), QStringLiteral("c:1"), QStringLiteral("d:1")})
        QCOMPARE(kept.firstAnswered(id), Revisit::firstAnswered(RecordList(history), id, utc));
}

void TestRevisit::setVerdictSavesAndClears()
{
    StoreFixture f;
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("Q0?"), QStringLiteral("Q1?")});
    f.clock->now = march7Noon;
    Session store(f.environment());
    store.day().submitAnswer(QStringLiteral("first"));
    store.day().submitAnswer(QStringLiteral("second"));
    QSignalSpy changed(&store.history(), &History::changed);

    // The position is that of the record in the history, so 0 is the first answer. The new verdict
    // is already in the file when the call returns, and the second record keeps its own.
    QVERIFY(store.history().setVerdict(0, Verdict::Missed));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(readState(f).history.at(0).verdict, Verdict::Missed);
    QCOMPARE(readState(f).history.at(1).verdict, Verdict::None);

    // The same verdict again changes and writes nothing.
    const QByteArray before = readFile(f.statePath());
    // Still true, since the record has the verdict asked for, but neither a signal nor a write
    // follows.
    QVERIFY(store.history().setVerdict(0, Verdict::Missed));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(readFile(f.statePath()), before);

    QVERIFY(store.history().setVerdict(0, Verdict::None));
    QCOMPARE(readState(f).history.at(0).verdict, Verdict::None);
    // Cleared: no verdict member (the date it was cleared at stays, for the other devices).
    QVERIFY(!readFile(f.statePath()).contains("\"verdict\""));

    // There are two records, so 2 is just past the end. A position outside the history is refused
    // and changes nothing, and the signal count stays at 2: one for setting the verdict and one
    // for clearing it.
    QVERIFY(!store.history().setVerdict(2, Verdict::Right));
    QVERIFY(!store.history().setVerdict(-1, Verdict::Right));
    QCOMPARE(changed.size(), 2);
}

void TestRevisit::awaitingVerdictWithinTwelveHours_data()
{
    QTest::addColumn<qint64>("age");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<bool>("asked");
    const qint64 hour = 3600 * 1000;
    QTest::newRow("just now") << qint64(0) << int(Verdict::None) << true;
    // The limit itself is included: at exactly twelve hours the record still waits for a verdict,
    // a minute later it no longer does.
    QTest::newRow("twelve hours ago") << 12 * hour << int(Verdict::None) << true;
    QTest::newRow("a minute past twelve hours") << 12 * hour + 60 * 1000 << int(Verdict::None) << false;
    QTest::newRow("already judged") << hour << int(Verdict::Partly) << false;
    // A negative age puts the answer five hours ahead of the clock. It counts as recent, so an
    // answer just given is not lost from view when the clock is set back.
    QTest::newRow("from the future (clock went back)") << -5 * hour << int(Verdict::None) << true;
}

void TestRevisit::awaitingVerdictWithinTwelveHours()
{
    QFETCH(qint64, age);
    QFETCH(int, verdict);
    QFETCH(bool, asked);
    StoreFixture f;
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("Q0?")});
    // The answer is given at an earlier or later clock, and the clock is then put to noon. That
    // way the record gets its age through the Session itself.
    f.clock->now = march7Noon - age;
    Session store(f.environment());
    // Without any answer there is no record to ask about.
    QVERIFY(!store.history().recordAwaitingVerdict());
    store.day().submitAnswer(QStringLiteral("an answer"));
    store.history().setVerdict(0, Verdict(verdict));
    f.clock->now = march7Noon;
    QCOMPARE(store.history().recordAwaitingVerdict().has_value(), asked);
}

void TestRevisit::revisitOneAppendsTheMostOverdue()
{
    StoreFixture f;
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("Q0?"), QStringLiteral("Q1?"), QStringLiteral("Q2?"),
                                            QStringLiteral("Q3?")});
    const QDate today = QDateTime::fromMSecsSinceEpoch(march7Noon, utc).date();
    State state;
    // The saved day is yesterday, so the Session has to pick new questions for today when it
    // starts.
    state.day = today.addDays(-1).toString(Qt::ISODate);
    // Missed three days ago with a wait of 1 means 2 days overdue. The other one, missed
    // yesterday, is due just today, so biology:3 comes first.
    state.history = {answer(QStringLiteral("biology:3"), today.addDays(-3), Verdict::Missed),
                     answer(QStringLiteral("biology:2"), today.addDays(-1), Verdict::Missed)};
    // The state has to be on disk before the Session is built, since that is where it takes it
    // from.
    StateFile(f.dataFolder()).write(state);
    f.clock->now = march7Noon;
    Session store(f.environment());
    // The history is not there at once when a Session starts, and nothing can be due before it has
    // come, so the test waits for it first.
    QVERIFY(historyArrives(store));
    const QList<Question> before = store.day().today();
    QVERIFY(store.day().dueRevisit());
    // The bank's wording; the record in the history says "biology:3 then?".
    QCOMPARE(store.day().dueRevisit()->question.text, QStringLiteral("Q3?"));

    store.day().revisitOne();
    QCOMPARE(store.day().today().size(), before.size() + 1);
    // The question goes to the end and the others keep their places, so someone halfway through
    // the day's list does not see it shift.
    QCOMPARE(store.day().today().mid(0, before.size()), before);
    QCOMPARE(store.day().today().last().id, QStringLiteral("biology:3"));
    // The longer list is saved right away, so the added question is still there after a restart.
    QCOMPARE(readState(f).today.last().id, QStringLiteral("biology:3"));
    // Putting a question into today is not an answer: its first day stays the one in the history.
    QCOMPARE(store.history().firstAnswered(QStringLiteral("biology:3")), today.addDays(-3));

    // Both answered questions are in today now: nothing more to revisit, nothing written.
    QVERIFY(!store.day().dueRevisit());
    const QByteArray saved = readFile(f.statePath());
    store.day().revisitOne();
    QCOMPARE(store.day().today().size(), before.size() + 1);
    QCOMPARE(readFile(f.statePath()), saved);
}

// An application object without a GUI is enough, but there has to be one, as the Session and its
// timers live on an event loop. The class is declared in this .cpp, so its moc output is included
// after it.
QTEST_GUILESS_MAIN(TestRevisit)
#include "tst_revisit.moc"
