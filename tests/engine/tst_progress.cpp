/*
 * Checks the figures worked out from a list of answer records: the running streak, a strip of
 * answer counts per local day, and tallies per subject. The tests build records with at(), hand
 * them to Progress::summarize together with a today, a first day of the week, a subject order and
 * a time zone, and compare the returned Summary. Day and zone are passed in rather than taken from
 * the system. Several dates lie where counting in UTC or in steps of 24 hours would land on the
 * wrong day.
 */
#include "engine/history/Progress.h"

#include <QTest>

#include <algorithm>
#include <numeric>

namespace {

// Records of one subject share the id subject:0, so they look like repeated answers to one
// question, and each still has to count. The moment is stored without a zone; the zone given to
// summarize decides its day.
AnswerRecord at(const QDateTime &when, const QString &subject = QStringLiteral("history"), Verdict v = Verdict::None)
{
    return AnswerRecord{subject + QLatin1String(":0"), subject, QStringLiteral("Q?"), QStringLiteral("A"),
                        ReferenceDate::fromUnixMSecs(when.toMSecsSinceEpoch()), v};
}

const QStringList order{QStringLiteral("biology"), QStringLiteral("history"), QStringLiteral("physics")};

}

class TestProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noRecords();
    void streak_data();
    void streak();
    void stripAcrossClockChange();
    void stripAcrossYearEnd();
    void subjects();
};

void TestProgress::noRecords()
{
    const Progress::Summary s = Progress::summarize({}, QDate(2025, 3, 7), Qt::Monday, order, QTimeZone::utc());
    QCOMPARE(s.records, 0);
    QCOMPARE(s.streak, 0);
    QVERIFY(s.subjects.isEmpty());
    QCOMPARE(s.busiestDay, 0);
    QVERIFY(std::all_of(s.answersPerDay.cbegin(), s.answersPerDay.cend(), [](int n) { return n == 0; }));
    // Nothing answered gives 0 instead of a division by zero. Otherwise the result is rounded to
    // the nearest whole: 33.3 gives 33 and 66.7 gives 67.
    QCOMPARE(Progress::percent(0, 0), 0);
    QCOMPARE(Progress::percent(1, 3), 33);
    QCOMPARE(Progress::percent(2, 3), 67);
}

void TestProgress::streak_data()
{
    // Days before today (0 = today) that have an answer.
    QTest::addColumn<QList<int>>("daysAgo");
    QTest::addColumn<int>("streak");
    QTest::newRow("today only") << QList<int>{0} << 1;
    QTest::newRow("five days up to today") << QList<int>{0, 1, 2, 3, 4} << 5;
    // A today without an answer does not end the streak; the count then starts at yesterday.
    QTest::newRow("up to yesterday, today still open") << QList<int>{1, 2, 3} << 3;
    QTest::newRow("a gap yesterday") << QList<int>{0, 2, 3} << 1;
    QTest::newRow("last answer two days ago") << QList<int>{2, 3} << 0;
    QTest::newRow("several answers a day count once") << QList<int>{0, 0, 0, 1, 1} << 2;
    // -1 is tomorrow: such a record neither counts as today nor starts a streak.
    QTest::newRow("a record from the future is not today") << QList<int>{-1} << 0;
}

void TestProgress::streak()
{
    QFETCH(QList<int>, daysAgo);
    QFETCH(int, streak);
    const QTimeZone berlin("Europe/Berlin");
    QVERIFY(berlin.isValid());
    // The streak runs across the night the clocks go forward (30 March 2025).
    const QDate today(2025, 4, 2);
    QList<AnswerRecord> history;
    // 23:30 on 29 March is 22:30 UTC; read with the summer offset it would become 0:30 on 30
    // March. Rows such as {0, 1, 2, 3, 4} also put the newest record first, so the streak cannot
    // depend on that order.
    for (int ago : daysAgo)
        history.append(at(QDateTime(today.addDays(-ago), QTime(23, 30), berlin)));
    QCOMPARE(Progress::summarize(RecordList(history), today, Qt::Monday, order, berlin).streak, streak);
}

void TestProgress::stripAcrossClockChange()
{
    const QTimeZone newYork("America/New_York");
    QVERIFY(newYork.isValid());
    // Clocks go back on 2 November 2025: that day has 25 hours.
    const QDate change(2025, 11, 2);
    const QDate today(2025, 11, 5); // a Wednesday
    const QList<AnswerRecord> history{
        at(QDateTime(change, QTime(0, 10), newYork)),
        at(QDateTime(change, QTime(23, 50), newYork)), // past 24 hours after midnight, still that day
        at(QDateTime(change.addDays(1), QTime(0, 5), newYork)),
        at(QDateTime(today, QTime(8, 0), newYork)),
    };
    const Progress::Summary s = Progress::summarize(RecordList(history), today, Qt::Monday, order, newYork);
    // Twelve whole weeks from a Monday, up to today.
    QCOMPARE(s.firstDay.dayOfWeek(), int(Qt::Monday));
    QCOMPARE(s.firstDay, QDate(2025, 8, 18));
    // Eleven full weeks, then Monday to Wednesday: 80 days, with 18 August at index 0 and today at
    // 79. The rest of the current week gets no entry.
    QCOMPARE(s.answersPerDay.size(), 11 * 7 + 3);
    // 2 November is index 76. Its second record lies 24 hours 50 minutes after midnight, so
    // dividing by 24 hours would put it at 77.
    QCOMPARE(s.answersPerDay.at(int(s.firstDay.daysTo(change))), 2);
    QCOMPARE(s.answersPerDay.at(int(s.firstDay.daysTo(change.addDays(1)))), 1);
    QCOMPARE(s.answersPerDay.last(), 1);
    QCOMPARE(s.busiestDay, 2);
    // 4 November has no answer, so only today counts.
    QCOMPARE(s.streak, 1);
}

void TestProgress::stripAcrossYearEnd()
{
    const QTimeZone zone("Pacific/Auckland"); // far from UTC, so a UTC reading would fall on the wrong day
    QVERIFY(zone.isValid());
    const QDate today(2026, 1, 2);
    QList<AnswerRecord> history;
    // Auckland is 13 hours ahead in these days: 7:00 on 1 January is still 18:00 on 31 December in
    // UTC.
    for (const QDate day : {QDate(2025, 12, 30), QDate(2025, 12, 31), QDate(2026, 1, 1), QDate(2026, 1, 2)})
        history.append(at(QDateTime(day, QTime(7, 0), zone)));
    // Long before the strip: counted in the total and the subjects, not in the squares.
    history.prepend(at(QDateTime(QDate(2024, 6, 1), QTime(7, 0), zone)));
    const Progress::Summary s = Progress::summarize(RecordList(history), today, Qt::Sunday, order, zone);
    QCOMPARE(s.firstDay.dayOfWeek(), int(Qt::Sunday));
    QCOMPARE(s.streak, 4);
    QCOMPARE(s.records, 5);
    const int last = int(s.answersPerDay.size()) - 1;
    // The leading 0 is 29 December; the other four are the answered days up to today.
    QCOMPARE(s.answersPerDay.mid(last - 4), (QList<int>{0, 1, 1, 1, 1}));
    QCOMPARE(std::accumulate(s.answersPerDay.cbegin(), s.answersPerDay.cend(), 0), 4);
}

void TestProgress::subjects()
{
    const QDateTime when(QDate(2025, 3, 7), QTime(12, 0), QTimeZone::utc());
    const QList<AnswerRecord> history{
        at(when, QStringLiteral("physics"), Verdict::Right), at(when, QStringLiteral("physics"), Verdict::Missed),
        at(when, QStringLiteral("physics"), Verdict::Right), at(when, QStringLiteral("physics")),
        at(when, QStringLiteral("biology"), Verdict::Partly), at(when, QStringLiteral("zoology")),
        at(when, QStringLiteral("astronomy")),
    };
    const Progress::Summary s = Progress::summarize(RecordList(history), when.date(), Qt::Monday, order, QTimeZone::utc());
    QStringList names;
    for (const auto &t : s.subjects)
        names.append(t.subject);
    // The bank's order, then the rest by name; history has no records and is left out.
    QCOMPARE(names, (QStringList{"biology", "physics", "astronomy", "zoology"}));
    const Progress::SubjectTally &physics = s.subjects.at(1);
    QCOMPARE(physics.answered, 4);
    // The fourth physics answer has no verdict: it adds to answered but to none of the verdict
    // counts, so 2 right of 4 gives 50 percent.
    QCOMPARE(physics.right, 2);
    QCOMPARE(physics.missed, 1);
    QCOMPARE(physics.partly, 0);
    QCOMPARE(Progress::percent(physics.right, physics.answered), 50);
}

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
