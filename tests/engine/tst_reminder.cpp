/*
 * Checks a daily reminder that tells how many questions are still open. A Reminder watches the Day
 * of a Session, keeps its time in an ini file and arms a single-shot timer for the next
 * occurrence. The tests move the fixture's clock by hand and then either emit the timer's timeout
 * or call check(), which catches moments the timer missed and clock changes it could not know of.
 * The clock has to be moved before either call, because both compare it with the armed moment. A
 * due signal comes at most once a day, and only while questions are open.
 */
#include "engine/reminder/Reminder.h"
#include "support/SessionParts.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <ctime>

namespace {

// 64-bit, like the millisecond moments these are used with, so that products such as 75 * minute
// are worked out in that width.
const qint64 minute = 60 * 1000;
const qint64 hour = 60 * minute;

qint64 utcMs(const QDate &day, const QTime &time)
{
    return QDateTime(day, time, QTimeZone::utc()).toMSecsSinceEpoch();
}

// The Reminder is built on the Session's Day. It is declared last and therefore destroyed first,
// so it never outlives the Session it listens to.
struct ReminderFixture : StoreFixture
{
    std::unique_ptr<Session> store;
    std::unique_ptr<Reminder> reminder;

    QString settingsPath() const { return dir.path() + QLatin1String("/config/pondly/settings.ini"); }

    // The order matters: the Session takes its day from the clock and its questions from the bank
    // while it is built, and the Reminder needs the finished Session. The bank's three questions
    // are all in the day's set, so 3 are open at the start.
    void start(qint64 now)
    {
        clock->now = now;
        writeBank(QStringLiteral("biology"), {QStringLiteral("Q0?"), QStringLiteral("Q1?"), QStringLiteral("Q2?")});
        store = std::make_unique<Session>(environment());
        reminder = std::make_unique<Reminder>(store->day(), settingsPath());
    }
};

// 2025-03-07, a Friday, in UTC.
const QDate friday(2025, 3, 7);

}

class TestReminder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this once before the tests. They write their moments in UTC but pass the Reminder
    // no zone, so the process's local zone is set to UTC to make 9:00 mean the same moment on both
    // sides.
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void nextOccurrence_data();
    void nextOccurrence();
    void offByDefault();
    void settingIsKept();
    void onceADayWhileQuestionsAreOpen();
    void noneOnAFinishedDay();
    void missedWhileAsleepGoesOffAtWake();
    void clockSetBackRearms();
    void nextDayAfterRollover();
};

void TestReminder::nextOccurrence_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QTime>("at");
    QTest::addColumn<QDateTime>("next");
    const QTimeZone utc = QTimeZone::utc();
    const QTimeZone berlin("Europe/Berlin");
    QTest::newRow("later today") << "UTC" << QDateTime(friday, QTime(8, 0), utc) << QTime(9, 0)
                                 << QDateTime(friday, QTime(9, 0), utc);
    QTest::newRow("passed: tomorrow") << "UTC" << QDateTime(friday, QTime(9, 30), utc) << QTime(9, 0)
                                      << QDateTime(friday.addDays(1), QTime(9, 0), utc);
    // The next occurrence is strictly later than now. Were now itself returned, a timer armed
    // again at the moment it goes off would go off again at once.
    QTest::newRow("exactly now: tomorrow") << "UTC" << QDateTime(friday, QTime(9, 0), utc) << QTime(9, 0)
                                           << QDateTime(friday.addDays(1), QTime(9, 0), utc);
    QTest::newRow("over midnight") << "UTC" << QDateTime(friday, QTime(23, 59), utc) << QTime(0, 1)
                                   << QDateTime(friday.addDays(1), QTime(0, 1), utc);
    // From 21:00 to 9:00 is only 11 hours this night. The result has to be built from the date and
    // the time of day, not from a fixed number of hours.
    QTest::newRow("the night the clocks go forward") << "Europe/Berlin" << QDateTime(QDate(2025, 3, 29), QTime(21, 0), berlin)
                                                     << QTime(9, 0) << QDateTime(QDate(2025, 3, 30), QTime(9, 0), berlin);
    // 2:30 does not exist on this day. Read with the winter offset it is 1:30 UTC, which the clock
    // shows as 3:30 in summer time.
    QTest::newRow("a time the clock change skips") << "Europe/Berlin" << QDateTime(QDate(2025, 3, 30), QTime(1, 0), berlin)
                                                   << QTime(2, 30) << QDateTime(QDate(2025, 3, 30), QTime(3, 30), berlin);
}

void TestReminder::nextOccurrence()
{
    QFETCH(QString, zone);
    QFETCH(QDateTime, now);
    QFETCH(QTime, at);
    QFETCH(QDateTime, next);
    const QTimeZone tz(zone.toLatin1());
    QVERIFY(tz.isValid());
    // QDateTime compares the moments, so a result an hour off would fail even where the zone
    // changes its offset.
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(Reminder::nextOccurrence(now.toMSecsSinceEpoch(), at, tz), tz), next);
}

void TestReminder::offByDefault()
{
    ReminderFixture f;
    f.start(utcMs(friday, QTime(8, 0)));
    QVERIFY(!f.reminder->time());
    QVERIFY(!f.reminder->timer()->isActive());
    // Starting without a setting must not write one.
    QVERIFY(!QFile::exists(f.settingsPath()));
    QSignalSpy due(f.reminder.get(), &Reminder::due);
    f.clock->now = utcMs(friday, QTime(23, 0));
    // 23:00 with all questions open would be reason enough for a reminder, if a time were set.
    f.reminder->check();
    QCOMPARE(due.size(), 0);
}

void TestReminder::settingIsKept()
{
    ReminderFixture f;
    f.start(utcMs(friday, QTime(8, 0)));
    QSignalSpy changed(f.reminder.get(), &Reminder::timeChanged);
    // The seconds are dropped: 9:15:42 is kept, armed and stored as 9:15.
    f.reminder->setTime(QTime(9, 15, 42));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.reminder->time(), QTime(9, 15));
    QCOMPARE(f.reminder->armedFor(), utcMs(friday, QTime(9, 15)));
    QVERIFY(f.reminder->timer()->isSingleShot());
    // From 8:00 to 9:15 is 75 minutes. The 42 dropped seconds would break the tolerance of one
    // second.
    QVERIFY(qAbs(f.reminder->timer()->interval() - 75 * minute) <= 1000);

    QSettings ini(f.settingsPath(), QSettings::IniFormat);
    // The switch and the time are separate keys, and the time is text with two-digit hours and
    // minutes. A change to either key or to the format would leave settings already stored unread.
    QCOMPARE(ini.value("reminder/enabled").toBool(), true);
    QCOMPARE(ini.value("reminder/time").toString(), QStringLiteral("09:15"));
    // Never in the state file.
    QVERIFY(!readFile(f.statePath()).contains("remind"));

    // A new start reads it back; turning it off stops the timer and is kept too.
    f.reminder = std::make_unique<Reminder>(f.store->day(), f.settingsPath());
    QCOMPARE(f.reminder->time(), QTime(9, 15));
    QVERIFY(f.reminder->timer()->isActive());
    f.reminder->setTime(std::nullopt);
    QVERIFY(!f.reminder->timer()->isActive());
    f.reminder = std::make_unique<Reminder>(f.store->day(), f.settingsPath());
    QVERIFY(!f.reminder->time());
}

void TestReminder::onceADayWhileQuestionsAreOpen()
{
    ReminderFixture f;
    f.start(utcMs(friday, QTime(8, 0)));
    f.store->day().submitAnswer(QStringLiteral("one done"));
    f.reminder->setTime(QTime(9, 0));
    QSignalSpy due(f.reminder.get(), &Reminder::due);

    f.clock->now = utcMs(friday, QTime(9, 0));
    // The armed timer would take an hour of real time, so its signal is emitted by hand. The {}
    // stands for the private argument that QTimer's signal takes.
    Q_EMIT f.reminder->timer()->timeout({});
    QCOMPARE(due.size(), 1);
    // One of the three questions was answered before, so the signal reports 2 open.
    QCOMPARE(due.at(0).at(0).toInt(), 2);
    QCOMPARE(f.reminder->armedFor(), utcMs(friday.addDays(1), QTime(9, 0)));

    // Set to a later time the same day, or started again: still no second one today.
    f.reminder->setTime(QTime(10, 0));
    f.clock->now = utcMs(friday, QTime(10, 0));
    Q_EMIT f.reminder->timer()->timeout({});
    // The new Reminder reads only what was kept outside the old one, so the fact that today's
    // reminder was given has to survive a restart. The spy on the old object keeps its count, and
    // the new object needs a spy of its own.
    f.reminder = std::make_unique<Reminder>(f.store->day(), f.settingsPath());
    QSignalSpy dueAgain(f.reminder.get(), &Reminder::due);
    f.clock->now = utcMs(friday, QTime(23, 0));
    f.reminder->check();
    QCOMPARE(due.size(), 1);
    QCOMPARE(dueAgain.size(), 0);
}

void TestReminder::noneOnAFinishedDay()
{
    ReminderFixture f;
    f.start(utcMs(friday, QTime(8, 0)));
    for (int i = 0; i < 3; ++i)
        f.store->day().submitAnswer(QStringLiteral("done"));
    QVERIFY(f.store->day().remaining().isEmpty());
    f.reminder->setTime(QTime(9, 0));
    QSignalSpy due(f.reminder.get(), &Reminder::due);
    f.clock->now = utcMs(friday, QTime(9, 0));
    Q_EMIT f.reminder->timer()->timeout({});
    QCOMPARE(due.size(), 0);
    // With nothing open the signal is held back, but the timer still has to be armed for the next
    // day.
    QVERIFY(f.reminder->timer()->isActive());
}

void TestReminder::missedWhileAsleepGoesOffAtWake()
{
    ReminderFixture f;
    f.start(utcMs(friday, QTime(8, 0)));
    f.reminder->setTime(QTime(9, 0));
    QSignalSpy due(f.reminder.get(), &Reminder::due);
    // The machine slept through 9:00; the minute check after waking finds the moment passed.
    f.clock->now = utcMs(friday, QTime(11, 30));
    // The timer itself never goes off here. check() sees that 9:00 has passed and gives the
    // reminder two and a half hours late rather than not at all.
    f.reminder->check();
    QCOMPARE(due.size(), 1);
    QCOMPARE(due.at(0).at(0).toInt(), 3);
}

void TestReminder::clockSetBackRearms()
{
    ReminderFixture f;
    f.start(utcMs(friday, QTime(8, 0)));
    f.reminder->setTime(QTime(9, 0));
    QSignalSpy due(f.reminder.get(), &Reminder::due);
    // Set back by five hours: the timer would go off at 4:00 on the new clock, so it is set anew.
    f.clock->now = utcMs(friday, QTime(3, 0));
    f.reminder->check();
    QCOMPARE(due.size(), 0);
    QCOMPARE(f.reminder->armedFor(), utcMs(friday, QTime(9, 0)));
    // From 3:00 to 9:00 is 6 hours. The timer set at 8:00 had an interval of one hour, which
    // counts elapsed time and knows nothing of the changed clock.
    QVERIFY(qAbs(f.reminder->timer()->interval() - 6 * hour) <= 1000);
}

void TestReminder::nextDayAfterRollover()
{
    ReminderFixture f;
    f.start(utcMs(friday, QTime(8, 0)));
    f.reminder->setTime(QTime(9, 0));
    QSignalSpy due(f.reminder.get(), &Reminder::due);
    f.clock->now = utcMs(friday, QTime(9, 0));
    Q_EMIT f.reminder->timer()->timeout({});
    f.clock->now = utcMs(friday.addDays(1), QTime(0, 0, 30));
    // The day turns over before the reminder is due, which brings a fresh set of questions.
    f.store->day().checkDay();
    // Still Saturday 9:00, as armed after Friday's reminder: the turn of the day must not push it
    // on to Sunday.
    QCOMPARE(f.reminder->armedFor(), utcMs(friday.addDays(1), QTime(9, 0)));
    f.clock->now = utcMs(friday.addDays(1), QTime(9, 0));
    Q_EMIT f.reminder->timer()->timeout({});
    QCOMPARE(due.size(), 2);
    // The second signal's count: the new day has three open questions again.
    QCOMPARE(due.at(1).at(0).toInt(), 3);
}

QTEST_GUILESS_MAIN(TestReminder)
#include "tst_reminder.moc"
