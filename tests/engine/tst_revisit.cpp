/*
 * Checks when an answered question falls due to be asked again, and how a Store acts on that. The
 * first tests hand a history, today's questions, the bank and a date straight to Revisit, so their
 * results do not depend on the clock. The index tests then make the same changes to a history and
 * its index, and compare that index with one built afresh. The last tests go through a Store on a
 * fixture: they set the fixture's clock before building the Store, and most of them read the state
 * file back to see what was saved.
 */
#include "engine/Revisit.h"
#include "engine/Store.h"
#include "model/StateCodec.h"
#include "support/StoreHistory.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <ctime>
#include <functional>

namespace {

const QTimeZone utc = QTimeZone::utc();

// Noon keeps a record clear of both midnights, so its day in the zone is the day passed in. The
// result is in the unit that records store their dates in, not Unix time.
double noonOf(const QDate &day, const QTimeZone &zone = utc)
{
    return ReferenceDate::fromUnixMSecs(QDateTime(day, QTime(12, 0), zone).toMSecsSinceEpoch());
}

// The subject is the part of the id before the colon, so "history:3" gives "history". The question
// text is made from the id as well ("history:3 then?"), which lets a test tell a record's own
// wording from the bank's.
AnswerRecord answer(const QString &id, const QDate &day, Verdict verdict = Verdict::None)
{
    return AnswerRecord{id, id.section(QLatin1Char(':'), 0, 0), id + QLatin1String(" then?"), QStringLiteral("an answer"),
                        noonOf(day), verdict};
}

// A file that does not decode gives an empty State, so a caller that indexes into the history
// relies on the save having reached the file already.
State readState(const StoreFixture &f)
{
    return StateCodec::decode(readFile(f.statePath())).value_or(State{});
}

const QDate may1(2025, 5, 1);

}

Q_DECLARE_METATYPE(QList<Verdict>)

// Changes to a history and to the index kept with it, as the Store makes them.
using IndexedChanges = std::function<void(RecordList &, Revisit::Index &)>;
Q_DECLARE_METATYPE(IndexedChanges)

class TestRevisit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The Store tests name no zone to the Store but compare with UTC dates, so the process
        // zone is pinned before the first of them runs. tzset makes the C library take up the
        // changed variable.
        qputenv("TZ", "UTC");
        tzset();
    }

    void waitDays_data();
    void waitDays();
    void dueOnTheDay_data();
    void dueOnTheDay();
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

// Verdicts stand oldest first and the last one decides: missed waits 2 days, partly 7, none 30. A
// run of rights that reaches the end starts at 30 days and doubles with each further right, up to
// 365: four give 30, 60, 120, 240, and a fifth would give 480, so it is capped.
void TestRevisit::waitDays_data()
{
    QTest::addColumn<QList<Verdict>>("verdicts");
    QTest::addColumn<int>("days");
    using V = Verdict;
    QTest::newRow("no record judged") << QList<V>{} << 30;
    QTest::newRow("no verdict") << QList<V>{V::None} << 30;
    QTest::newRow("missed") << QList<V>{V::Missed} << 2;
    QTest::newRow("partly") << QList<V>{V::Partly} << 7;
    QTest::newRow("right once") << QList<V>{V::Right} << 30;
    QTest::newRow("right twice") << QList<V>{V::Right, V::Right} << 60;
    QTest::newRow("right four times") << QList<V>{V::Right, V::Right, V::Right, V::Right} << 240;
    QTest::newRow("right five times: capped") << QList<V>{V::Right, V::Right, V::Right, V::Right, V::Right} << 365;
    // Parentheses make this forty copies of Right; braces would list elements. Thirty doubled 39
    // times is about 1.6e13, far beyond a 32-bit int, so the cap has to take hold before the
    // doubling overflows.
    QTest::newRow("right forty times: capped") << QList<V>(40, V::Right) << 365;
    // Just the one right after the miss counts, hence 30 and not the 60 of two in a row.
    QTest::newRow("a miss breaks the row") << QList<V>{V::Right, V::Missed, V::Right} << 30;
    // An unjudged answer ends a run just as a miss does: the two rights after it give 60, where
    // three in a row would give 120.
    QTest::newRow("no verdict breaks the row") << QList<V>{V::Right, V::None, V::Right, V::Right} << 60;
    QTest::newRow("latest counts, not the earlier right") << QList<V>{V::Right, V::Right, V::Missed} << 2;
    // The earlier miss has no say once a later answer exists, even an unjudged one: 30 days, not
    // 2.
    QTest::newRow("latest unjudged after a miss") << QList<V>{V::Missed, V::None} << 30;
}

void TestRevisit::waitDays()
{
    QFETCH(QList<Verdict>, verdicts);
    QFETCH(int, days);
    QCOMPARE(Revisit::waitDays(verdicts), days);
}

// Rows come in pairs around the boundary: not due the day before the wait is over, due on the day
// it ends.
void TestRevisit::dueOnTheDay_data()
{
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("daysLater");
    QTest::addColumn<bool>("due");
    QTest::newRow("missed, next day") << int(Verdict::Missed) << 1 << false;
    QTest::newRow("missed, two days on") << int(Verdict::Missed) << 2 << true;
    QTest::newRow("partly, six days on") << int(Verdict::Partly) << 6 << false;
    QTest::newRow("partly, a week on") << int(Verdict::Partly) << 7 << true;
    QTest::newRow("no verdict, 29 days on") << int(Verdict::None) << 29 << false;
    QTest::newRow("no verdict, 30 days on") << int(Verdict::None) << 30 << true;
    QTest::newRow("right, 30 days on") << int(Verdict::Right) << 30 << true;
    QTest::newRow("same day") << int(Verdict::Missed) << 0 << false;
    // Today lies before the day of the answer, so the days gone by are negative; that must count
    // as not due rather than wrap or fail.
    QTest::newRow("clock went back: answered 'in the future'") << int(Verdict::Missed) << -5 << false;
}

void TestRevisit::dueOnTheDay()
{
    QFETCH(int, verdict);
    QFETCH(int, daysLater);
    QFETCH(bool, due);
    const QList<AnswerRecord> history{answer(QStringLiteral("history:3"), may1, Verdict(verdict))};
    // With an empty bank the question can come from nowhere but the record itself, and with an
    // empty today nothing is left out.
    const auto found = Revisit::mostOverdue(RecordList(history), {}, {}, may1.addDays(daysLater), utc);
    QCOMPARE(found.has_value(), due);
    if (due) {
        QCOMPARE(found->question.id, QStringLiteral("history:3"));
        QCOMPARE(found->firstAnswered, may1);
    }
}

void TestRevisit::mostOverdueFirst()
{
    const QDate today = may1.addDays(40);
    // The list is not in date order across questions; only the two physics answers need to stand
    // in order, as the later one decides. Without it physics:0 would be 30 days over instead of
    // not yet due.
    const QList<AnswerRecord> history{
        answer(QStringLiteral("biology:1"), may1, Verdict::Right),                 // due day 31: 10 over
        answer(QStringLiteral("history:2"), today.addDays(-3), Verdict::Missed),   // 1 over
        answer(QStringLiteral("physics:0"), may1.addDays(-20)),                    // first answer, 30 over...
        answer(QStringLiteral("physics:0"), today.addDays(-1), Verdict::Missed),   // ...but answered again: not due
        answer(QStringLiteral("markets:5"), may1.addDays(2), Verdict::Partly),     // due on day 9: 31 over
        answer(QStringLiteral("geography:5"), may1.addDays(2), Verdict::Partly),   // the same, later id
    };
    const auto found = Revisit::mostOverdue(RecordList(history), {}, {}, today, utc);
    // QVERIFY returns from the test on failure, so the lines below never dereference an empty
    // result.
    QVERIFY(found);
    // markets:5 and geography:5 tie on days overdue and on the time of the latest answer, so the
    // smaller id wins. Leaving out the last record, as done below, hands the place to markets:5.
    QCOMPARE(found->question.id, QStringLiteral("geography:5"));
    QCOMPARE(found->overdueDays, 31);
    // Ties go to the older latest answer, then to the id.
    QCOMPARE(Revisit::mostOverdue(RecordList(history.mid(0, 5)), {}, {}, today, utc)->question.id, QStringLiteral("markets:5"));
    QVERIFY(!Revisit::mostOverdue({}, {}, {}, today, utc));
}

void TestRevisit::todayAndBankWording()
{
    const QList<AnswerRecord> history{answer(QStringLiteral("religion:68"), may1, Verdict::Missed),
                                      answer(QStringLiteral("markets:34"), may1, Verdict::Missed)};
    const Question fixed{QStringLiteral("religion:68"), QStringLiteral("religion"), QStringLiteral("The corrected wording?")};
    const Question inToday{QStringLiteral("markets:34"), QStringLiteral("markets"), QStringLiteral("markets:34 then?")};
    // Both questions are 8 days over and were answered at the same time, so markets:34 would win
    // on its id. It is passed over because it is in today already, which leaves religion:68.
    const auto found = Revisit::mostOverdue(RecordList(history), {inToday}, {fixed, inToday}, may1.addDays(10), utc);
    QVERIFY(found);
    // The whole Question is compared: the id comes from the record, but the text must be the
    // bank's present wording and not "religion:68 then?".
    QCOMPARE(found->question, fixed);
    // Both in today: nothing left to revisit.
    QVERIFY(!Revisit::mostOverdue(RecordList(history), {inToday, fixed}, {fixed, inToday}, may1.addDays(10), utc));
}

// The earlier record is the nearest one before the given position with the same question id: from
// 3 it is 2, not 0, and from 2 it is 0, past the b:1 between them. A position beyond the end gives
// nothing rather than failing.
void TestRevisit::earlierRecord()
{
    const QList<AnswerRecord> history{answer(QStringLiteral("a:1"), may1), answer(QStringLiteral("b:1"), may1),
                                      answer(QStringLiteral("a:1"), may1.addDays(3)), answer(QStringLiteral("a:1"), may1.addDays(9))};
    QCOMPARE(Revisit::earlierRecord(RecordList(history), 3), std::optional<qsizetype>(2));
    QCOMPARE(Revisit::earlierRecord(RecordList(history), 2), std::optional<qsizetype>(0));
    QCOMPARE(Revisit::earlierRecord(RecordList(history), 1), std::nullopt);
    QCOMPARE(Revisit::earlierRecord(RecordList(history), 0), std::nullopt);
    QCOMPARE(Revisit::earlierRecord(RecordList(history), 7), std::nullopt);
    QCOMPARE(Revisit::firstAnswered(RecordList(history), QStringLiteral("a:1"), utc), may1);
    // An id that was never answered gives an invalid date, so callers must test isValid.
    QVERIFY(!Revisit::firstAnswered(RecordList(history), QStringLiteral("c:1"), utc).isValid());
}

void TestRevisit::indexKeptWithChanges_data()
{
    QTest::addColumn<IndexedChanges>("changes");
    // The three rights of a:1 make a wait of 120 days from day 92, so it falls due on day 212. b:1
    // was last judged partly on day 93 and is due on day 100; c:1, unjudged on day 32, on day 62.
    const QList<AnswerRecord> start{
        answer(QStringLiteral("a:1"), may1, Verdict::Right), answer(QStringLiteral("b:1"), may1.addDays(1), Verdict::Missed),
        answer(QStringLiteral("a:1"), may1.addDays(31), Verdict::Right), answer(QStringLiteral("c:1"), may1.addDays(32)),
        answer(QStringLiteral("a:1"), may1.addDays(92), Verdict::Right), answer(QStringLiteral("b:1"), may1.addDays(93), Verdict::Partly)};
    // The history grows first, because the index is given the stored record together with its
    // position in that history.
    const auto append = [](RecordList &history, Revisit::Index &index, const AnswerRecord &r) {
        history.append(StoredRecord(r));
        index.append(history.last(), history.size() - 1);
    };
    // The verdict must be in the history before recount, which works the question out again from
    // the records there.
    const auto judge = [](RecordList &history, Revisit::Index &index, qsizetype at, Verdict v) {
        history.setVerdict(at, v);
        index.recount(history, history.at(at).id());
    };
    // The rows run after this function has returned, so the lambdas copy start and the helpers;
    // capturing by reference would leave them dangling.
    QTest::newRow("every record appended to an empty index") << IndexedChanges([=](RecordList &h, Revisit::Index &i) {
        for (const AnswerRecord &r : start)
            append(h, i, r);
    });
    QTest::newRow("a new question, then another answer of a known one") << IndexedChanges([=](RecordList &h, Revisit::Index &i) {
        h = RecordList(start);
        i = Revisit::Index(h, utc);
        append(h, i, answer(QStringLiteral("d:1"), may1.addDays(100), Verdict::Missed));
        // A miss after three rights ends the run, so a:1 falls due on day 103 instead of day 212.
        append(h, i, answer(QStringLiteral("a:1"), may1.addDays(101), Verdict::Missed));
    });
    QTest::newRow("a right in the middle of a run taken back") << IndexedChanges([=](RecordList &h, Revisit::Index &i) {
        h = RecordList(start);
        i = Revisit::Index(h, utc);
        // Record 2 is the middle right of a:1. Without it the run is one long, not three, so the
        // due day moves from 212 to 122 although the latest record is untouched.
        judge(h, i, 2, Verdict::None);
    });
    QTest::newRow("the latest verdict of a question changed, then an answer") << IndexedChanges([=](RecordList &h, Revisit::Index &i) {
        h = RecordList(start);
        i = Revisit::Index(h, utc);
        // Record 5 is the latest of b:1. Partly turned into right after a miss is a run of one, so
        // it is due on day 123 instead of day 100.
        judge(h, i, 5, Verdict::Right);
        append(h, i, answer(QStringLiteral("c:1"), may1.addDays(120), Verdict::Partly));
    });
}

// The index kept up to date gives what one built afresh from the same history gives.
void TestRevisit::indexKeptWithChanges()
{
    QFETCH(IndexedChanges, changes);
    RecordList history;
    Revisit::Index kept({}, utc);
    changes(history, kept);
    const Revisit::Index fresh(history, utc);
    // The days run past the last due day of every row and also start before most answers were
    // given, so the two indexes are compared with nothing due, with one question due and with
    // several competing.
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
    // d:1 is answered in one row only; in the others both sides must give the same invalid date.
    for (const QString &id : {QStringLiteral("a:1"), QStringLiteral("b:1"), QStringLiteral("c:1"), QStringLiteral("d:1")})
        QCOMPARE(kept.firstAnswered(id), Revisit::firstAnswered(RecordList(history), id, utc));
}

void TestRevisit::setVerdictSavesAndClears()
{
    StoreFixture f;
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("Q0?"), QStringLiteral("Q1?")});
    f.clock->now = march7Noon;
    Store store(f.environment());
    store.submitAnswer(QStringLiteral("first"));
    store.submitAnswer(QStringLiteral("second"));
    // The spy starts after the two answers, so it counts the verdict changes alone.
    QSignalSpy changed(&store.history(), &History::changed);

    QVERIFY(store.setVerdict(0, Verdict::Missed));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(readState(f).history.at(0).verdict, Verdict::Missed);
    QCOMPARE(readState(f).history.at(1).verdict, Verdict::None);

    // The same verdict again changes and writes nothing.
    const QByteArray before = readFile(f.statePath());
    // True means that the record exists, not that something changed.
    QVERIFY(store.setVerdict(0, Verdict::Missed));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(readFile(f.statePath()), before);

    QVERIFY(store.setVerdict(0, Verdict::None));
    QCOMPARE(readState(f).history.at(0).verdict, Verdict::None);
    // Cleared: no verdict member (the date it was cleared at stays, for the other devices).
    QVERIFY(!readFile(f.statePath()).contains("\"verdict\""));

    // Two records exist, so 2 is one past the end. Both bad positions are refused without a
    // signal: the count stays at the two real changes, to missed and back to none.
    QVERIFY(!store.setVerdict(2, Verdict::Right));
    QVERIFY(!store.setVerdict(-1, Verdict::Right));
    QCOMPARE(changed.size(), 2);
}

// The twelve hours include their last moment. An answer dated in the future is still asked about,
// unlike a revisit, which is not due then.
void TestRevisit::awaitingVerdictWithinTwelveHours_data()
{
    QTest::addColumn<qint64>("age");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<bool>("asked");
    // The type has to be qint64 so that the products below match the column's type, which the
    // table checks.
    const qint64 hour = 3600 * 1000;
    QTest::newRow("just now") << qint64(0) << int(Verdict::None) << true;
    QTest::newRow("twelve hours ago") << 12 * hour << int(Verdict::None) << true;
    QTest::newRow("a minute past twelve hours") << 12 * hour + 60 * 1000 << int(Verdict::None) << false;
    QTest::newRow("already judged") << hour << int(Verdict::Partly) << false;
    QTest::newRow("from the future (clock went back)") << -5 * hour << int(Verdict::None) << true;
}

void TestRevisit::awaitingVerdictWithinTwelveHours()
{
    QFETCH(qint64, age);
    QFETCH(int, verdict);
    QFETCH(bool, asked);
    StoreFixture f;
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("Q0?")});
    f.clock->now = march7Noon - age;
    Store store(f.environment());
    QVERIFY(!store.recordAwaitingVerdict());
    store.submitAnswer(QStringLiteral("an answer"));
    store.setVerdict(0, Verdict(verdict));
    // The clock moves on under the same Store, so the age must be worked out at the call and not
    // when the answer was given.
    f.clock->now = march7Noon;
    QCOMPARE(store.recordAwaitingVerdict().has_value(), asked);
}

void TestRevisit::revisitOneAppendsTheMostOverdue()
{
    StoreFixture f;
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("Q0?"), QStringLiteral("Q1?"), QStringLiteral("Q2?"),
                                            QStringLiteral("Q3?")});
    const QDate today = QDateTime::fromMSecsSinceEpoch(march7Noon, utc).date();
    State state;
    state.day = today.addDays(-1).toString(Qt::ISODate);
    // Missed three days ago with a wait of two, biology:3 is one day over; biology:2, missed
    // yesterday, is not due before tomorrow.
    state.history = {answer(QStringLiteral("biology:3"), today.addDays(-3), Verdict::Missed),
                     answer(QStringLiteral("biology:2"), today.addDays(-1), Verdict::Missed)};
    // The file has to be there before the Store is built, as that is where its history comes from.
    StateFile(f.dataFolder()).write(state);
    f.clock->now = march7Noon;
    Store store(f.environment());
    QVERIFY(historyArrives(store));
    const QList<Question> before = store.today();
    QVERIFY(store.dueRevisit());
    // The text is the bank's, not the "biology:3 then?" of the record.
    QCOMPARE(store.dueRevisit()->question.text, QStringLiteral("Q3?"));

    store.revisitOne();
    QCOMPARE(store.today().size(), before.size() + 1);
    // The revisited question goes at the end; those already in today keep their order.
    QCOMPARE(store.today().mid(0, before.size()), before);
    QCOMPARE(store.today().last().id, QStringLiteral("biology:3"));
    QCOMPARE(readState(f).today.last().id, QStringLiteral("biology:3"));
    QCOMPARE(store.history().firstAnswered(QStringLiteral("biology:3")), today.addDays(-3));

    // Both answered questions are in today now: nothing more to revisit, nothing written.
    QVERIFY(!store.dueRevisit());
    const QByteArray saved = readFile(f.statePath());
    // With nothing due the call must leave both today and the bytes of the file as they were.
    store.revisitOne();
    QCOMPARE(store.today().size(), before.size() + 1);
    QCOMPARE(readFile(f.statePath()), saved);
}

QTEST_GUILESS_MAIN(TestRevisit)
#include "tst_revisit.moc"
