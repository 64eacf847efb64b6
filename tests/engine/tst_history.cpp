// The history's mutators, its merge, and the changes made while a start's records are still on
// the worker.

#include "engine/history/History.h"
#include "model/StateFile.h"
#include "support/Records.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <ctime>

namespace {

// Handed to each History here as its clock, so that what is due for a revisit does not depend on
// the day the tests run.
const QDate march7(2025, 3, 7);

// The subject is the part of the id before the colon: "history:0" gives the subject "history" and
// the question "history:0 question?". Two calls with the same arguments give equal records, which
// is how the merge rows write the same answer coming from two places.
AnswerRecord rec(const QString &id, double date, const QString &answer = QStringLiteral("a"), Verdict verdict = Verdict::None)
{
    return AnswerRecord{id, id.section(QLatin1Char(':'), 0, 0), id + QLatin1String(" question?"), answer, date, verdict};
}

// A history that always has its records at once.
std::unique_ptr<History> loaded(const QList<AnswerRecord> &records)
{
    // Held by pointer because a QObject can be neither copied nor moved, and the spies need its
    // address to stay the same.
    auto history = std::make_unique<History>([] { return march7; });
    history->load(RecordList(records));
    return history;
}

// A start as the Session takes it, its records left in the bytes read.
StateFile::Start startOf(const QTemporaryDir &dir, const QList<AnswerRecord> &records)
{
    // The state goes through a real file so that the start carries the bytes and head that
    // readForStart() makes. The failures end in qFatal because QVERIFY returns without a value and
    // so cannot stand in a function that returns one.
    State state;
    state.day = QStringLiteral("2025-03-07");
    state.history = records;
    StateFile file(dir.path());
    if (!file.write(state))
        qFatal("the state could not be written");
    std::optional<StateFile::Start> start = file.readForStart();
    if (!start)
        qFatal("the state could not be read");
    return std::move(*start);
}

// Decodes the records the history holds into plain ones, the form that sameRecords() and the
// expected columns use.
QList<AnswerRecord> recordsOf(const History &history)
{
    return history.records().toRecords();
}

}

using Records = QList<AnswerRecord>;

class TestHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first test, with tzset() so that the C library reads it anew. The day an
        // answer falls on depends on the zone, and firstAnswered() is compared with a calendar day
        // below.
        qputenv("TZ", "UTC");
        tzset();
    }

    void appendAndVerdict();
    void merge_data();
    void merge();
    void mergeSignalsOnlyWhatItAdds();
    void mergeTakesTheLaterVerdict_data();
    void mergeTakesTheLaterVerdict();
    void mergeAwayIsTakenOnlyOverWhatItSaw();
    void changesBeforeTheRecordsArrive_data();
    void changesBeforeTheRecordsArrive();
    void unreadableRecordsKeepTheNewOnes();
    void revisitIndexFollowsChanges();
};

void TestHistory::appendAndVerdict()
{
    const auto history = loaded({rec("history:0", 10)});
    QSignalSpy appended(history.get(), &History::appended);
    QSignalSpy changed(history.get(), &History::changed);
    QSignalSpy about(history.get(), &History::aboutToChange);

    // Revisions are only compared for being the same or not. Nothing here relies on how far one
    // moves.
    const quint64 revision = history->revision();
    history->append(rec("biology:1", 20, QStringLiteral("new")));
    QCOMPARE(history->size(), 2);
    QCOMPARE(history->last()->answer(), QStringLiteral("new"));
    QCOMPARE(appended.count(), 1);
    QCOMPARE(about.count(), 1);
    QVERIFY(history->revision() != revision);

    // The signal carries the position of the record, so a listener can refresh that one alone.
    QVERIFY(history->setVerdict(0, Verdict::Missed));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().at(0).value<qsizetype>(), 0);
    QCOMPARE(history->at(0).verdict(), Verdict::Missed);
    // The same verdict again changes nothing; no record, no verdict.
    QVERIFY(history->setVerdict(0, Verdict::Missed));
    QCOMPARE(changed.count(), 1);
    // With two records the positions are 0 and 1, so 2 is just past the end and -1 before the
    // start. Both are refused by the return value.
    QVERIFY(!history->setVerdict(2, Verdict::Right));
    QVERIFY(!history->setVerdict(-1, Verdict::Right));
    // One for the append and one for the first verdict. The repeated verdict and the two refused
    // ones must not announce a change that does not come.
    QCOMPARE(about.count(), 2);
}

void TestHistory::merge_data()
{
    QTest::addColumn<Records>("held");
    QTest::addColumn<Records>("incoming");
    QTest::addColumn<Records>("expected");

    // Dates rise from a to d, so the expected order can be read off the letters. a and d share a
    // subject but not an id.
    const AnswerRecord a = rec("history:0", 10), b = rec("biology:0", 20), c = rec("physics:0", 30),
                       d = rec("history:1", 40);
    QTest::newRow("both empty") << Records{} << Records{} << Records{};
    QTest::newRow("into an empty history") << Records{} << Records{a, b} << Records{a, b};
    QTest::newRow("nothing coming") << Records{a, b} << Records{} << Records{a, b};
    QTest::newRow("newer ones after") << Records{a, b} << Records{c, d} << Records{a, b, c, d};
    QTest::newRow("older ones before") << Records{c, d} << Records{a, b} << Records{a, b, c, d};
    QTest::newRow("interleaved dates") << Records{a, c} << Records{b, d} << Records{a, b, c, d};
    // What comes in need not be sorted: dates 40, 20, 30 still land as 20, 30, 40 after the held
    // 10.
    QTest::newRow("out of order coming") << Records{a} << Records{d, b, c} << Records{a, b, c, d};
    QTest::newRow("all held already") << Records{a, b} << Records{b, a} << Records{a, b};
    QTest::newRow("some held already") << Records{a, c} << Records{a, b, c} << Records{a, b, c};
    // Copies are dropped among the incoming records too, not only against the held ones.
    QTest::newRow("the same answer twice coming") << Records{a} << Records{b, b} << Records{a, b};
    // Known by id and date: another answer of the same question, or another question at the
    // same moment, is a record of its own.
    QTest::newRow("same id, another date") << Records{a} << Records{rec("history:0", 11)}
                                           << Records{a, rec("history:0", 11)};
    // Both have the date 10; the held record stays first and the incoming one follows it.
    QTest::newRow("same date, another id") << Records{a} << Records{rec("markets:0", 10)}
                                           << Records{a, rec("markets:0", 10)};
    // Neither verdict dated: the tie settles alike on every machine, whichever copy it held.
    QTest::newRow("held one keeps its verdict")
        << Records{rec("history:0", 10, "a", Verdict::Missed)} << Records{rec("history:0", 10, "a", Verdict::Right), b}
        << Records{rec("history:0", 10, "a", Verdict::Missed), b};
    // The row above with the sides swapped: Right is held and Missed comes in, and the result is
    // Missed again. Two machines that merge each other's copies therefore end up with the same
    // verdict.
    QTest::newRow("held one takes the tie's verdict")
        << Records{rec("history:0", 10, "a", Verdict::Right)} << Records{rec("history:0", 10, "a", Verdict::Missed), b}
        << Records{rec("history:0", 10, "a", Verdict::Missed), b};
    // A clock that went back left an older record after a newer one: both stay where they are.
    QTest::newRow("held out of order") << Records{c, a} << Records{b} << Records{b, c, a};
    // The held dates are 30, 10. The incoming copy of a must be recognised although the held list
    // is not sorted, and d with 40 goes to the end without the held ones being put in order.
    QTest::newRow("held out of order, a newer one coming") << Records{c, a} << Records{a, d} << Records{c, a, d};
    QTest::newRow("the newest held again, and one newer") << Records{a, b} << Records{b, c} << Records{a, b, c};
    // A tie with the newest record goes after it, as an answer given later would.
    QTest::newRow("at the newest one's date") << Records{a, b} << Records{rec("markets:0", 20)}
                                              << Records{a, b, rec("markets:0", 20)};
}

void TestHistory::merge()
{
    QFETCH(Records, held);
    QFETCH(Records, incoming);
    QFETCH(Records, expected);
    // A fresh history for each row, so no row sees what another merged.
    const auto history = loaded(held);
    history->merge(RecordList(incoming));
    QVERIFY(sameRecords(recordsOf(*history), expected));
    QCOMPARE(history->size(), expected.size());
}

void TestHistory::mergeSignalsOnlyWhatItAdds()
{
    // The dates 10 and 30 leave a gap, so the record merged at 20 lands between them and moves the
    // last one from position 1 to 2. Positions kept from before are then out of date, and the
    // merge is told by reset.
    const auto history = loaded({rec("history:0", 10), rec("physics:0", 30)});
    QSignalSpy reset(history.get(), &History::reset);
    const quint64 revision = history->revision();
    // A record already held, with the same verdict, must leave the revision alone too, or work
    // begun on that revision would be thrown away for nothing.
    history->merge(RecordList(QList<AnswerRecord>{rec("history:0", 10)}));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(history->revision(), revision);
    history->merge(RecordList(QList<AnswerRecord>{rec("biology:0", 20)}));
    QCOMPARE(reset.count(), 1);
    QVERIFY(history->revision() != revision);
    QCOMPARE(history->at(1).id(), QStringLiteral("biology:0"));
}

void TestHistory::mergeTakesTheLaterVerdict_data()
{
    // Verdict dates in seconds since 2001; -1: given without one (before dates were kept).
    QTest::addColumn<double>("heldDate");
    QTest::addColumn<double>("otherDate");
    QTest::addColumn<Verdict>("expected");
    // A tie goes to the greater verdict, so that it settles alike whichever copy a machine held.
    QTest::newRow("neither dated") << -1.0 << -1.0 << Verdict::Missed;
    // A verdict with a date wins over one without, whichever side it is on; the next row is the
    // reverse.
    QTest::newRow("only the other dated") << -1.0 << 50.0 << Verdict::Missed;
    QTest::newRow("only the held one dated") << 50.0 << -1.0 << Verdict::Right;
    QTest::newRow("the other later") << 50.0 << 60.0 << Verdict::Missed;
    QTest::newRow("the other earlier") << 60.0 << 50.0 << Verdict::Right;
    QTest::newRow("the same moment") << 50.0 << 50.0 << Verdict::Missed;
}

void TestHistory::mergeTakesTheLaterVerdict()
{
    QFETCH(double, heldDate);
    QFETCH(double, otherDate);
    QFETCH(Verdict, expected);
    // Turns the -1 of the table into no date at all, since a plain double column cannot hold an
    // empty value.
    const auto date = [](double d) { return d < 0 ? std::nullopt : std::optional<double>(d); };
    // Both copies have the same id and date, so the merge must take them for one answer and has
    // only the verdicts to settle.
    StoredRecord held(rec("history:0", 10));
    held.setVerdict(Verdict::Right, date(heldDate));
    StoredRecord other(rec("history:0", 10));
    other.setVerdict(Verdict::Missed, date(otherDate));
    RecordList start;
    start.append(held);
    RecordList incoming;
    incoming.append(other);

    History history([] { return march7; });
    history.load(start);
    QSignalSpy reset(&history, &History::reset);
    history.merge(incoming);
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.at(0).verdict(), expected);
    // When the held Right stays, nothing changed and nothing is signalled. When Missed replaces it
    // there is one reset, although the number of records is still 1.
    QCOMPARE(reset.count(), expected == Verdict::Right ? 0 : 1);
}

// A merge worked out on a worker lands only on the records it started from: an answer given
// meanwhile would otherwise be lost.
void TestHistory::mergeAwayIsTakenOnlyOverWhatItSaw()
{
    const QString laptop = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    const auto history = loaded({rec("history:0", 10), rec("physics:0", 30)});
    const QList<History::Source> sources{{laptop, RecordList(Records{rec("biology:0", 20)})}};
    // A static function that works from the records and the revision passed in, so it needs no
    // History object and can run away from the one that owns them. The revision travels along so
    // that take() can tell whether the history has moved on.
    History::Merged merged = History::mergeAway(history->records(), history->revision(), sources, QString(), march7);
    QVERIFY(merged.changed);
    // The merged record has the date 20 and sits between 10 and 30. It carries the name of the
    // source it came from, though the record handed in had none set here.
    QCOMPARE(merged.records.at(1).device(), laptop);

    // Worked out over two records. The append below gives the history a new revision, so take()
    // must refuse and leave the three records as they are.
    History::Merged stale = merged;
    history->append(rec("markets:0", 40));
    QVERIFY(!history->take(stale));
    QCOMPARE(history->size(), 3);

    QSignalSpy reset(history.get(), &History::reset);
    // Worked out again from the present records, it is taken: 3 and the new one make 4, and
    // markets:0 moves from position 2 to 3.
    QVERIFY(history->take(History::mergeAway(history->records(), history->revision(), sources, QString(), march7)));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(history->size(), 4);
    QCOMPARE(history->at(1).id(), QStringLiteral("biology:0"));
    QCOMPARE(history->at(3).id(), QStringLiteral("markets:0"));
    // Nothing new: taken, and nothing said.
    QVERIFY(history->take(History::mergeAway(history->records(), history->revision(), sources, QString(), march7)));
    QCOMPARE(reset.count(), 1);
}

using Change = std::function<void(History &)>;
// Lets a std::function travel as a column of the test data, which QTest stores through the
// meta-type system.
Q_DECLARE_METATYPE(Change)

void TestHistory::changesBeforeTheRecordsArrive_data()
{
    // Each change is a function, run by the test at the moment when the history knows its size but
    // does not have its records yet.
    QTest::addColumn<Change>("change");
    QTest::addColumn<Records>("expected");
    const Records start{rec("history:0", 10), rec("biology:0", 20), rec("physics:0", 30)};
    const AnswerRecord added = rec("markets:0", 40, "new");

    // Captured by value: this data function has returned, and its locals are gone, when the test
    // calls the change.
    QTest::newRow("an answer") << Change([=](History &h) { h.append(added); }) << (start + Records{added});
    QTest::newRow("a verdict on an old record") << Change([](History &h) { QVERIFY(h.setVerdict(0, Verdict::Partly)); })
                                                << Records{rec("history:0", 10, "a", Verdict::Partly), start[1], start[2]};
    QTest::newRow("a verdict on the last record")
        << Change([](History &h) {
               // The last record can be asked for at once, so its new verdict must show before the
               // worker is done. A QVERIFY that fails in here leaves only the lambda, but the row
               // still counts as failed.
               QVERIFY(h.setVerdict(2, Verdict::Right));
               QCOMPARE(h.last()->verdict(), Verdict::Right);
           })
        << Records{start[0], start[1], rec("physics:0", 30, "a", Verdict::Right)};
    // The start has three records, so the new answer is at position 3 while they are still on the
    // way, and 4 is refused already.
    QTest::newRow("an answer, then its verdict") << Change([=](History &h) {
        h.append(added);
        QVERIFY(h.setVerdict(3, Verdict::Missed));
        QVERIFY(!h.setVerdict(4, Verdict::Missed));
    }) << (start + Records{rec("markets:0", 40, "new", Verdict::Missed)});
    QTest::newRow("a merge, then an answer, then a verdict") << Change([=](History &h) {
        // The merge does not shift positions yet: the 1 below still means biology:0 of the start,
        // and that is where the verdict ends up, although history:9 with the date 15 takes
        // position 1 in the finished list. The copy of start[1] adds nothing.
        h.merge(RecordList(Records{rec("history:9", 15), start[1]}));
        h.append(added);
        QVERIFY(h.setVerdict(1, Verdict::Right));
    }) << Records{start[0], rec("history:9", 15), rec("biology:0", 20, "a", Verdict::Right), start[2], added};
}

// Nothing made while the worker decodes is lost, and what the start knew answers meanwhile.
void TestHistory::changesBeforeTheRecordsArrive()
{
    QFETCH(Change, change);
    QFETCH(Records, expected);
    QTemporaryDir dir;
    History history([] { return march7; });
    QSignalSpy completed(&history, &History::completed);
    history.load(startOf(dir, {rec("history:0", 10), rec("biology:0", 20), rec("physics:0", 30)}));
    QVERIFY(!history.isComplete());
    // Size, last record and first answers are there before the records are, so the rest of the
    // program need not wait for the worker.
    QCOMPARE(history.size(), 3);
    QCOMPARE(history.last()->id(), QStringLiteral("physics:0"));
    QVERIFY(history.firstAnswered(Question{QStringLiteral("biology:0"), QStringLiteral("biology"), {}}).isValid());

    change(history);
    // The change is kept for later; making it neither waits for the worker nor completes the
    // history.
    QVERIFY(!history.isComplete());
    QVERIFY(completed.wait(10000));
    QVERIFY(history.isComplete());
    // Told once, with the waiting changes already in the records checked below.
    QCOMPARE(completed.count(), 1);
    QVERIFY(sameRecords(recordsOf(history), expected));
    QCOMPARE(history.size(), expected.size());
}

void TestHistory::unreadableRecordsKeepTheNewOnes()
{
    QTemporaryDir dir;
    StateFile::Start start = startOf(dir, {rec("history:0", 10, "first go"), rec("biology:0", 20)});
    // Makes sure the text stands in the bytes as written; otherwise the replacement would do
    // nothing and the test would read a good file.
    QVERIFY(start.bytes.contains("first go"));
    // The bytes get a backslash followed by x, an escape JSON does not have, so decoding fails on
    // the first record.
    start.bytes.replace("first go", "first \\x go");
    start.head.checkedWhole = false; // as a head that left the texts to the worker
    History history([] { return march7; });
    QSignalSpy unreadable(&history, &History::unreadable);
    history.load(std::move(start));
    QVERIFY(!history.isComplete());
    history.append(rec("markets:0", 40, "new"));
    // Accepted, because the history still counts the start's records at this point.
    QVERIFY(history.setVerdict(0, Verdict::Right)); // a record that will turn out gone
    QVERIFY(history.waitForComplete(10000));
    // Both old records go, biology:0 too, though its own text was left alone. The answer given
    // meanwhile stays and is now at position 0, yet it must not get the verdict meant for the old
    // record there.
    QCOMPARE(unreadable.count(), 1);
    QVERIFY(sameRecords(recordsOf(history), {rec("markets:0", 40, "new")}));
}

void TestHistory::revisitIndexFollowsChanges()
{
    const double day = 24 * 3600;
    // Record dates are in seconds from the reference date, so days can be taken off as multiples
    // of 86,400.
    const double march7Ref = ReferenceDate::fromUnixMSecs(march7Noon);
    // Without verdicts both are due three days after: the older is the more overdue.
    const auto history = loaded({rec("history:0", march7Ref - 10 * day), rec("biology:0", march7Ref - 9 * day)});
    const QList<Question> bank;
    // Answered on February 25 and 26, they were due on February 28 and March 1, so they are 7 and
    // 6 days overdue. The bank is empty, so the question has to come from the history itself.
    QCOMPARE(history->dueRevisit({}, bank)->question.id, QStringLiteral("history:0"));
    // Judged missed: due the day after it, more overdue than the other.
    QVERIFY(history->setVerdict(1, Verdict::Missed));
    QCOMPARE(history->dueRevisit({}, bank)->question.id, QStringLiteral("biology:0"));
    // Answered again today, biology:0 is no longer due, which leaves history:0 in front.
    history->append(rec("biology:0", march7Ref));
    QCOMPARE(history->dueRevisit({}, bank)->question.id, QStringLiteral("history:0"));
    // A second answer changes neither the day of the first nor its place: record 2 points back to
    // record 1, the same question.
    QCOMPARE(history->firstAnswered(Question{QStringLiteral("biology:0"), QStringLiteral("biology"), {}}), march7.addDays(-9));
    QCOMPARE(history->earlierRecord(2), std::optional<qsizetype>(1));
    // Another device's answer, newer than all: the index takes it in as it does an answer.
    history->merge(RecordList(QList<AnswerRecord>{rec("history:0", march7Ref + 60)}));
    // Now both questions have an answer from today, so nothing is due. The merged record went to
    // position 3 and points back to position 0.
    QVERIFY(!history->dueRevisit({}, bank));
    QCOMPARE(history->earlierRecord(3), std::optional<qsizetype>(0));
}

// An application without a GUI is enough, but there must be one: the wait for completion runs its
// event loop.
QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
