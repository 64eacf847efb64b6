#include "engine/day/DayChoice.h"
#include "support/SessionParts.h"
#include "model/StateCodec.h"
#include "support/SessionHistory.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <cstdlib>
#include <ctime>

namespace {

void setTimeZone(const char *tz)
{
    qputenv("TZ", tz);
    tzset();
}

QStringList idsOf(const QList<Question> &qs)
{
    QStringList ids;
    for (const Question &q : qs)
        ids.append(q.id);
    return ids;
}

// Three subjects of ten: the default source picks biology:0, history:0, physics:0.
void writeThreeSubjects(const SessionFixture &f)
{
    f.writeNumberedBank({"biology", "history", "physics"}, 10);
}

State readState(const SessionFixture &f)
{
    return StateCodec::decode(readFile(f.statePath())).value_or(State{});
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setTimeZone("UTC"); }
    void cleanup() { setTimeZone("UTC"); }

    void dayKey_data();
    void dayKey();
    void startedWithoutState_data();
    void startedWithoutState();

    void firstLaunchChoosesAndSaves();
    void launchSameDayKeepsFileUntouched();
    void launchNextDayRollsOver();
    void undecodableFileStartsFreshAndKeepsBadCopy();
    void emptyTodayStaysEmptyAllDay();
    void duplicateAnsweredIdsCollapse();

    void rolloverAcrossMidnight();
    void clockSetBackRollsOver();
    void timerTickQueuesDayCheck();
    void dayTurnsAtMidnight_data();
    void dayTurnsAtMidnight();
    void answerJustAfterMidnightIsTheNewDays();

    void remainingAndCurrent_data();
    void remainingAndCurrent();
    void statusText();

    void blankAnswerRecordsNothing_data();
    void blankAnswerRecordsNothing();
    void answerIsRecordedTrimmedAndSavedBeforeAddress();
    void longAnswerRecordedWhole();
    void answeringEverythingLeavesNoCurrent();
    void sameQuestionTwiceGivesTwoRecords();
    void unusableChatAddressStillRecords();
    void changeAnnouncedBeforeItIsMade();
    void unwritableDataFolderKeepsAnswersInMemory();

    void skipSwapsInPlace();
    void skipWithNothingLeftChangesNothing();
    void skipAndAnotherPreferFresh();
    void askAnotherAppendsBehindOpenQuestions();
    void askAnotherTwiceNeverRepeats();

    void launchAtLoginAtStart_data();
    void launchAtLoginAtStart();
    void launchAtLoginUpdate_data();
    void launchAtLoginUpdate();
};

void TestSession::dayKey_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("key");
    QTest::newRow("utc noon") << QByteArray("UTC") << march7Noon << "2025-03-07";
    QTest::newRow("utc last ms") << QByteArray("UTC") << qint64(1741391999999) << "2025-03-07";
    QTest::newRow("utc midnight") << QByteArray("UTC") << qint64(1741392000000) << "2025-03-08";
    QTest::newRow("west of utc still yesterday") << QByteArray("EST5") << qint64(1741392000000) << "2025-03-07";
    QTest::newRow("east of utc already tomorrow") << QByteArray("UTC-14") << march7Noon << "2025-03-08";
    QTest::newRow("before 1970") << QByteArray("UTC") << qint64(-1) << "1969-12-31";
    QTest::newRow("year 10000 padding") << QByteArray("UTC") << qint64(32503680000000) << "3000-01-01";
}

void TestSession::dayKey()
{
    QFETCH(QByteArray, tz);
    QFETCH(qint64, msecs);
    QFETCH(QString, key);
    setTimeZone(tz.constData());
    QCOMPARE(dayKeyFor(msecs), key);
}

void TestSession::firstLaunchChoosesAndSaves()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    QCOMPARE(store.questions().bank().size(), 30);
    QCOMPARE(idsOf(store.day().today()), (QStringList{"biology:0", "history:0", "physics:0"}));
    QVERIFY(store.day().answeredToday().isEmpty());
    QCOMPARE(store.day().dayKey(), QStringLiteral("2025-03-07"));
    const State saved = readState(f);
    QCOMPARE(saved.day, QStringLiteral("2025-03-07"));
    QCOMPARE(saved.today, store.day().today());
    QVERIFY(store.minuteTimer()->isActive());
    QCOMPARE(store.minuteTimer()->interval(), 60000);
    QVERIFY(!store.minuteTimer()->isSingleShot());
}

void TestSession::launchSameDayKeepsFileUntouched()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    // Stored wording differs from the bank: the file wins.
    const QByteArray stored = R"({"day":"2025-03-07","today":[{"id":"history:3","subject":"history","text":"Old wording?"},
        {"id":"physics:1","subject":"physics","text":"P?"}],"answeredToday":["history:3"],
        "history":[{"id":"history:3","subject":"history","question":"Old wording?","answer":"a","date":1}]})";
    writeFile(f.statePath(), stored);
    Session store(f.environment());
    QCOMPARE(store.day().today().first().text, QStringLiteral("Old wording?"));
    QCOMPARE(store.day().answeredToday(), QSet<QString>{"history:3"});
    QCOMPARE(store.day().current()->id, QStringLiteral("physics:1"));
    QCOMPARE(DaySessionProbe::answeredEver(store.day()), QSet<QString>{"history:3"});
    QCOMPARE(readFile(f.statePath()), stored);
}

void TestSession::launchNextDayRollsOver()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon + oneDay;
    writeFile(f.statePath(), R"({"day":"2025-03-07","today":[{"id":"biology:0","subject":"biology","text":"x"}],
        "answeredToday":["biology:0"],"history":[{"id":"biology:0","subject":"biology","question":"x","answer":"a","date":1}]})");
    Session store(f.environment());
    QCOMPARE(historyOf(store).size(), 1);
    QVERIFY(store.day().answeredToday().isEmpty());
    // biology:0 was answered, so the index-0 source now takes biology:1.
    QCOMPARE(idsOf(store.day().today()), (QStringList{"biology:1", "history:0", "physics:0"}));
    const State saved = readState(f);
    QCOMPARE(saved.day, QStringLiteral("2025-03-08"));
    QCOMPARE(saved.history.size(), 1);
}

void TestSession::undecodableFileStartsFreshAndKeepsBadCopy()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    const QByteArray broken = R"({"day":"2025-03-07","today":[],"answeredToday":[],"history":[{"id":"a"}]})";
    writeFile(f.statePath(), broken);
    Session store(f.environment());
    QVERIFY(historyOf(store).isEmpty());
    QCOMPARE(store.day().today().size(), 3);
    QVERIFY(!store.persistence().saves().failing());
    QCOMPARE(readFile(store.persistence().saves().quarantinedPath()), broken);
    QCOMPARE(readState(f).today.size(), 3);
}

void TestSession::emptyTodayStaysEmptyAllDay()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    writeFile(f.statePath(), R"({"day":"2025-03-07","today":[],"answeredToday":[],"history":[]})");
    Session store(f.environment());
    QVERIFY(store.day().today().isEmpty());
    QVERIFY(!store.day().current());
    f.clock->now += 3600 * 1000;
    store.day().checkDay();
    QVERIFY(store.day().today().isEmpty());
    f.clock->now += oneDay;
    store.day().checkDay();
    QCOMPARE(store.day().today().size(), 3);
}

void TestSession::duplicateAnsweredIdsCollapse()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    writeFile(f.statePath(), R"({"day":"2025-03-07","today":[{"id":"biology:0","subject":"biology","text":"x"},
        {"id":"history:0","subject":"history","text":"y"}],"answeredToday":["biology:0","biology:0"],"history":[]})");
    Session store(f.environment());
    QCOMPARE(store.day().answeredToday().size(), 1);
    store.day().askAnother();
    QCOMPARE(readState(f).answeredToday, QStringList{"biology:0"});
}

void TestSession::rolloverAcrossMidnight()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = 1741391940000; // 23:59 UTC
    Session store(f.environment());
    store.day().submitAnswer("first");
    const QList<Question> before = store.day().today();
    QSignalSpy todaySpy(&store.day(), &DaySession::todayChanged);

    f.clock->now += 30 * 1000; // still the same day
    store.day().checkDay();
    QCOMPARE(todaySpy.count(), 0);

    f.clock->now += 60 * 1000; // 00:00:30
    f.random->fallback = 2;
    store.day().checkDay();
    QCOMPARE(store.day().dayKey(), QStringLiteral("2025-03-08"));
    QVERIFY(store.day().answeredToday().isEmpty());
    QVERIFY(store.day().today() != before);
    QCOMPARE(historyOf(store).size(), 1);
    QCOMPARE(readState(f).day, QStringLiteral("2025-03-08"));

    // A second tick the same day changes and writes nothing.
    const QByteArray file = readFile(f.statePath());
    QFile::remove(f.statePath());
    f.clock->now += 60 * 1000;
    store.day().checkDay();
    QVERIFY(!QFileInfo::exists(f.statePath()));
    writeFile(f.statePath(), file);
}

void TestSession::clockSetBackRollsOver()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    store.day().submitAnswer("x");
    f.clock->now -= oneDay;
    store.day().checkDay();
    QCOMPARE(store.day().dayKey(), QStringLiteral("2025-03-06"));
    QVERIFY(store.day().answeredToday().isEmpty());
    QCOMPARE(readState(f).day, QStringLiteral("2025-03-06"));
}

void TestSession::timerTickQueuesDayCheck()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    f.clock->now += oneDay;
    store.minuteTimer()->setInterval(1);
    QTRY_COMPARE(store.day().dayKey(), QStringLiteral("2025-03-08"));
}

void TestSession::dayTurnsAtMidnight_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("midnight"); // the next local midnight, ms since 1970
    QTest::newRow("UTC") << QByteArray("UTC") << qint64(1741392000000);
    // The local midnight, an hour before the UTC one.
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << qint64(1741388400000);
}

// Not a minute late: a timer for the next local midnight, whatever the minute's check does.
void TestSession::dayTurnsAtMidnight()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, midnight);
    setTimeZone(zone.constData());
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = midnight - 300; // 0.3 s before it
    Session store(f.environment());
    const QString before = store.day().dayKey();
    store.minuteTimer()->stop(); // only the midnight timer is left to notice
    f.clock->now = midnight + 10;
    QTRY_VERIFY_WITH_TIMEOUT(store.day().dayKey() != before, 5000);
    QCOMPARE(store.day().dayKey(), dayKeyFor(midnight + 10));
}

// Yesterday's question on screen, answered just after midnight: the day turns first, so the
// answer counts for no question of yesterday's, and is kept for the question it was written to.
void TestSession::answerJustAfterMidnightIsTheNewDays()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = 1741391940000; // 23:59 UTC
    Session store(f.environment());
    const Question shown = *store.day().current();
    store.minuteTimer()->stop();
    f.clock->now = 1741392030000; // 00:00:30
    f.random->fallback = 2;
    QVERIFY(store.day().recordAnswer(QStringLiteral("just after midnight")).recorded);
    QCOMPARE(store.day().dayKey(), QStringLiteral("2025-03-08"));
    const QList<AnswerRecord> history = historyOf(store);
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.at(0).id, shown.id);
    QCOMPARE(history.at(0).date, ReferenceDate::fromUnixMSecs(1741392030000));
    // Only the new day's questions count as answered today.
    const QStringList todays = idsOf(store.day().today());
    for (const QString &id : store.day().answeredToday())
        QVERIFY(todays.contains(id));
    QCOMPARE(readState(f).day, QStringLiteral("2025-03-08"));
}

void TestSession::remainingAndCurrent_data()
{
    QTest::addColumn<QStringList>("today");
    QTest::addColumn<QStringList>("answered");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("none answered") << QStringList{"a:0", "b:0", "c:0"} << QStringList{} << QStringList{"a:0", "b:0", "c:0"};
    QTest::newRow("middle answered") << QStringList{"a:0", "b:0", "c:0"} << QStringList{"b:0"} << QStringList{"a:0", "c:0"};
    QTest::newRow("all answered") << QStringList{"a:0", "b:0"} << QStringList{"a:0", "b:0"} << QStringList{};
    QTest::newRow("empty today") << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("duplicate entry stays twice") << QStringList{"a:0", "b:0", "a:0"} << QStringList{"b:0"} << QStringList{"a:0", "a:0"};
    QTest::newRow("answered id outside today") << QStringList{"a:0"} << QStringList{"z:9"} << QStringList{"a:0"};
}

void TestSession::remainingAndCurrent()
{
    QFETCH(QStringList, today);
    QFETCH(QStringList, answered);
    QFETCH(QStringList, remaining);
    SessionFixture f;
    f.clock->now = march7Noon;
    State state;
    state.day = "2025-03-07";
    for (const QString &id : today)
        state.today.append({id, id.section(':', 0, 0), "Q " + id});
    state.answeredToday = answered;
    writeFile(f.statePath(), StateCodec::encode(state));
    Session store(f.environment());
    QCOMPARE(idsOf(store.day().remaining()), remaining);
    QCOMPARE(store.day().current().has_value(), !remaining.isEmpty());
    if (!remaining.isEmpty())
        QCOMPARE(store.day().current()->id, remaining.first());
}

void TestSession::statusText()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    QCOMPARE(store.day().statusText(), QStringLiteral("???"));
    store.day().submitAnswer("a");
    QCOMPARE(store.day().statusText(), QStringLiteral("??"));
    store.day().submitAnswer("b");
    store.day().submitAnswer("c");
    QCOMPARE(store.day().statusText(), QStringLiteral("\u2713"));
    store.day().askAnother();
    QCOMPARE(store.day().statusText(), QStringLiteral("?"));
}

void TestSession::blankAnswerRecordsNothing_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces tabs line feeds") << "  \t\n \r\n";
    QTest::newRow("unicode spaces") << "\u00a0\u2003\u3000\u0085";
}

void TestSession::blankAnswerRecordsNothing()
{
    QFETCH(QString, answer);
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    QFile::remove(f.statePath());
    QSignalSpy announce(&store.day(), &DaySession::aboutToChange);
    QVERIFY(store.day().submitAnswer(answer).isEmpty());
    QVERIFY(historyOf(store).isEmpty());
    QVERIFY(store.day().answeredToday().isEmpty());
    QVERIFY(DaySessionProbe::answeredEver(store.day()).isEmpty());
    QCOMPARE(announce.count(), 0);
    QVERIFY(!QFileInfo::exists(f.statePath()));
}

void TestSession::answerIsRecordedTrimmedAndSavedBeforeAddress()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    const Question q = *store.day().current();
    const QUrl url = store.day().submitAnswer("  Light scatters;\nblue most. \n");
    QVERIFY(url.isValid());
    QCOMPARE(historyOf(store).size(), 1);
    const AnswerRecord r = historyOf(store).last();
    QCOMPARE(r.id, q.id);
    QCOMPARE(r.subject, q.subject);
    QCOMPARE(r.question, q.text);
    QCOMPARE(r.answer, QStringLiteral("Light scatters;\nblue most."));
    QCOMPARE(r.date, 763043415.5);
    QVERIFY(store.day().answeredToday().contains(q.id));
    QVERIFY(DaySessionProbe::answeredEver(store.day()).contains(q.id));
    QVERIFY(store.day().current()->id != q.id);

    const State saved = readState(f);
    QCOMPARE(saved.history.size(), 1);
    QCOMPARE(saved.history[0].answer, r.answer);
    QCOMPARE(saved.answeredToday, QStringList{q.id});

    QCOMPARE(url.host(), QStringLiteral("chat.example"));
    const QString prompt = QUrlQuery(url).queryItemValue("q", QUrl::FullyDecoded);
    QVERIFY(prompt.endsWith("\n\nMy answer: Light scatters;\nblue most."));
    QVERIFY(prompt.contains("Subject: " + q.subject + "\n\nQuestion: " + q.text + "\n\nMy answer: "));
}

void TestSession::longAnswerRecordedWhole()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    const QString answer = QString(100000, QChar(0x00e9));
    QVERIFY(!store.day().submitAnswer(answer).isEmpty());
    QCOMPARE(historyOf(store).last().answer, answer);
    QCOMPARE(readState(f).history.last().answer, answer);
}

void TestSession::answeringEverythingLeavesNoCurrent()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    for (int i = 0; i < 3; ++i)
        QVERIFY(!store.day().submitAnswer("answer").isEmpty());
    QVERIFY(!store.day().current());
    QVERIFY(store.day().remaining().isEmpty());
    QVERIFY(store.day().submitAnswer(QString(5000, 'x')).isEmpty());
    QCOMPARE(historyOf(store).size(), 3);
}

void TestSession::sameQuestionTwiceGivesTwoRecords()
{
    SessionFixture f;
    f.writeBank("history", {"Only?"});
    f.clock->now = march7Noon;
    Session store(f.environment());
    store.day().submitAnswer("first");
    f.clock->now += oneDay;
    store.day().checkDay();
    QCOMPARE(store.day().current()->id, QStringLiteral("history:0"));
    store.day().submitAnswer("second");
    QCOMPARE(historyOf(store).size(), 2);
    QCOMPARE(historyOf(store)[0].id, historyOf(store)[1].id);
    QCOMPARE(DaySessionProbe::answeredEver(store.day()).size(), 1);
}

void TestSession::unusableChatAddressStillRecords()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    f.chatUrl = "not a url";
    Session store(f.environment());
    QVERIFY(store.day().submitAnswer("recorded anyway").isEmpty());
    QCOMPARE(historyOf(store).size(), 1);
    QCOMPARE(readState(f).history.size(), 1);
}

void TestSession::changeAnnouncedBeforeItIsMade()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    QStringList log;
    const auto announced = [&] {
        log.append(QString("about:%1/%2").arg(store.day().answeredToday().size()).arg(store.history().size()));
    };
    connect(&store.day(), &DaySession::aboutToChange, this, announced);
    connect(&store.history(), &History::aboutToChange, this, announced);
    connect(&store.day(), &DaySession::answeredTodayChanged, this, [&] { log.append("answeredToday"); });
    connect(&store.history(), &History::appended, this, [&] { log.append("history"); });
    connect(&store.day(), &DaySession::currentChanged, this, [&] { log.append("current"); });
    store.day().submitAnswer("x");
    QCOMPARE(log, (QStringList{"about:0/0", "answeredToday", "current", "about:1/0", "history"}));
}

void TestSession::unwritableDataFolderKeepsAnswersInMemory()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    // "Oxlet" is a plain file: the state folder can never be made.
    writeFile(f.dataFolder() + "/Oxlet", "in the way");
    Session store(f.environment());
    QCOMPARE(store.day().today().size(), 3);
    QVERIFY(store.persistence().saves().failing());
    QVERIFY(!store.day().submitAnswer("kept in memory").isEmpty());
    QCOMPARE(historyOf(store).size(), 1);
    QVERIFY(!store.day().current() || store.day().current()->id != historyOf(store).last().id);

    // Once the folder can be made again, the next save writes everything.
    QFile::remove(f.dataFolder() + "/Oxlet");
    store.day().submitAnswer("second");
    QVERIFY(!store.persistence().saves().failing());
    QCOMPARE(readState(f).history.size(), 2);
}

void TestSession::skipSwapsInPlace()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    store.day().submitAnswer("first");
    const QList<Question> before = store.day().today();
    const Question skipped = *store.day().current();
    QSignalSpy todaySpy(&store.day(), &DaySession::todayChanged);
    QSignalSpy currentSpy(&store.day(), &DaySession::currentChanged);
    store.day().skipQuestion();
    QCOMPARE(todaySpy.count(), 1);
    QCOMPARE(currentSpy.count(), 1);
    QCOMPARE(store.day().today().size(), 3);
    QCOMPARE(store.day().today()[0], before[0]);
    QCOMPARE(store.day().today()[2], before[2]);
    QVERIFY(store.day().today()[1] != skipped);
    QCOMPARE(*store.day().current(), store.day().today()[1]);
    QCOMPARE(historyOf(store).size(), 1);
    QCOMPARE(store.day().answeredToday().size(), 1);
    QCOMPARE(readState(f).today, store.day().today());
}

void TestSession::skipWithNothingLeftChangesNothing()
{
    SessionFixture f;
    f.writeBank("history", {"a?", "b?", "c?"});
    f.clock->now = march7Noon;
    Session store(f.environment());
    QFile::remove(f.statePath());
    QSignalSpy announce(&store.day(), &DaySession::aboutToChange);
    store.day().skipQuestion(); // nothing outside today
    store.day().askAnother();
    QCOMPARE(announce.count(), 0);
    QVERIFY(!QFileInfo::exists(f.statePath()));
    for (int i = 0; i < 3; ++i)
        store.day().submitAnswer("x");
    store.day().skipQuestion(); // no current question
    QCOMPARE(store.day().today().size(), 3);
}

void TestSession::skipAndAnotherPreferFresh()
{
    SessionFixture f;
    f.writeBank("history", {"a?", "b?", "c?", "d?", "e?"});
    f.clock->now = march7Noon;
    f.random->fallback = 1u << 30; // always the last of the pool
    Session store(f.environment());
    // Answer all three on day one, then on day two everything outside today is answered or fresh.
    for (int i = 0; i < 3; ++i)
        store.day().submitAnswer("x");
    f.clock->now += oneDay;
    store.day().checkDay();
    const QSet<QString> ever = DaySessionProbe::answeredEver(store.day());
    QCOMPARE(ever.size(), 3);
    // Fresh ones win while any remain outside today.
    for (int i = 0; i < 5; ++i) {
        const QList<Question> pool = DayChoice::replacementPool(store.questions().bank(), store.day().today(), ever);
        bool anyFresh = false;
        for (const Question &q : pool)
            anyFresh |= !ever.contains(q.id);
        store.day().skipQuestion();
        if (anyFresh)
            QVERIFY(!ever.contains(store.day().current()->id));
    }
    // Once nothing fresh is outside today, an answered question comes back.
    store.day().askAnother();
    store.day().askAnother();
    QCOMPARE(store.day().today().size(), 5);
    QVERIFY(ever.contains(store.day().today().last().id));
}

void TestSession::askAnotherAppendsBehindOpenQuestions()
{
    SessionFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    store.day().submitAnswer("x");
    const Question current = *store.day().current();
    QSignalSpy currentSpy(&store.day(), &DaySession::currentChanged);
    store.day().askAnother();
    QCOMPARE(store.day().today().size(), 4);
    QCOMPARE(*store.day().current(), current);
    QCOMPARE(currentSpy.count(), 0);
    QCOMPARE(store.day().remaining().size(), 3);
    QCOMPARE(readState(f).today.size(), 4);
}

void TestSession::askAnotherTwiceNeverRepeats()
{
    SessionFixture f;
    f.writeBank("history", {"a?", "b?", "c?", "d?", "e?"});
    f.clock->now = march7Noon;
    Session store(f.environment());
    store.day().askAnother();
    store.day().askAnother();
    QCOMPARE(store.day().today().size(), 5);
    QCOMPARE(QSet<Question>(store.day().today().begin(), store.day().today().end()).size(), 5);
    store.day().askAnother(); // nothing left outside today
    QCOMPARE(store.day().today().size(), 5);
}

void TestSession::launchAtLoginAtStart_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("on");
    QTest::newRow("not registered") << 0 << false;
    QTest::newRow("enabled") << 1 << true;
    QTest::newRow("requires approval") << 2 << false;
    QTest::newRow("not found") << 3 << false;
}

void TestSession::launchAtLoginAtStart()
{
    QFETCH(int, status);
    QFETCH(bool, on);
    SessionFixture f;
    f.loginItems->current = LoginItemStatus(status);
    Session store(f.environment());
    QCOMPARE(store.loginItem().enabled(), on);
    QVERIFY(f.loginItems->requests.isEmpty());
}

void TestSession::launchAtLoginUpdate_data()
{
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<bool>("set");
    QTest::addColumn<bool>("registerOk");
    QTest::addColumn<bool>("unregisterOk");
    QTest::addColumn<int>("statusAfterFailure");
    QTest::addColumn<bool>("final");
    QTest::addColumn<QStringList>("requests");

    QTest::newRow("on succeeds") << false << true << true << true << 0 << true << QStringList{"register"};
    QTest::newRow("off succeeds") << true << false << true << true << 0 << false << QStringList{"unregister"};
    QTest::newRow("same value still requests") << true << true << true << true << 0 << true << QStringList{"register"};
    QTest::newRow("on fails, requires approval") << false << true << false << true << 2 << false
                                                 << QStringList{"register", "unregister"};
    QTest::newRow("off fails, still enabled") << true << false << true << false << 1 << true
                                              << QStringList{"unregister", "register"};
    QTest::newRow("everything fails, bounded") << false << true << false << false << 0 << false
                                               << QStringList{"register", "unregister"};
}

void TestSession::launchAtLoginUpdate()
{
    QFETCH(bool, startOn);
    QFETCH(bool, set);
    QFETCH(bool, registerOk);
    QFETCH(bool, unregisterOk);
    QFETCH(int, statusAfterFailure);
    QFETCH(bool, final);
    QFETCH(QStringList, requests);

    SessionFixture f;
    f.loginItems->current = startOn ? LoginItemStatus::Enabled : LoginItemStatus::NotRegistered;
    Session store(f.environment());
    f.loginItems->registerSucceeds = registerOk;
    f.loginItems->unregisterSucceeds = unregisterOk;
    if (!registerOk || !unregisterOk)
        f.loginItems->current = LoginItemStatus(statusAfterFailure);
    QSignalSpy announce(&store.loginItem(), &LoginItem::aboutToChange);
    store.loginItem().setEnabled(set);
    QCOMPARE(store.loginItem().enabled(), final);
    QCOMPARE(f.loginItems->requests, requests);
    QVERIFY(announce.count() >= 1);
}

// The very first start is the one that finds nothing: a file that does not read was somebody's.
void TestSession::startedWithoutState_data()
{
    QTest::addColumn<QString>("file"); // below the data folder; empty: none
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("first");
    QTest::newRow("nothing there") << QString() << QByteArray() << true;
    QTest::newRow("a state file") << "Oxlet/state.json" << QByteArray(R"({"day":"2025-03-06","today":[],"answeredToday":[],"history":[]})") << false;
    QTest::newRow("one that does not read") << "Oxlet/state.json" << QByteArray("{not json") << false;
    QTest::newRow("the legacy place") << "Pondly/state.json" << QByteArray(R"({"day":"2025-03-06","today":[],"answeredToday":[],"history":[]})") << false;
}

void TestSession::startedWithoutState()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, first);
    SessionFixture f;
    f.clock->now = march7Noon;
    f.writeBank("history", {"a?", "b?", "c?"});
    if (!file.isEmpty())
        QVERIFY(writeFile(f.dataFolder() + QLatin1Char('/') + file, bytes));
    {
        Session session(f.environment());
        QCOMPARE(session.persistence().startedWithoutState(), first);
    }
    // The start that follows has the file the first one wrote.
    Session again(f.environment());
    QVERIFY(!again.persistence().startedWithoutState());
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
