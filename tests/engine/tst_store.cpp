#include "engine/DayChoice.h"
#include "engine/Store.h"
#include "model/StateCodec.h"
#include "support/StoreHistory.h"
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
void writeThreeSubjects(const StoreFixture &f)
{
    f.writeNumberedBank({"biology", "history", "physics"}, 10);
}

State readState(const StoreFixture &f)
{
    return StateCodec::decode(readFile(f.statePath())).value_or(State{});
}

} // namespace

class TestStore : public QObject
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
    void changeAnnouncedBeforeStore();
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

void TestStore::dayKey_data()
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

void TestStore::dayKey()
{
    QFETCH(QByteArray, tz);
    QFETCH(qint64, msecs);
    QFETCH(QString, key);
    setTimeZone(tz.constData());
    QCOMPARE(dayKeyFor(msecs), key);
}

void TestStore::firstLaunchChoosesAndSaves()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Store store(f.environment());
    QCOMPARE(store.bank().size(), 30);
    QCOMPARE(idsOf(store.today()), (QStringList{"biology:0", "history:0", "physics:0"}));
    QVERIFY(store.answeredToday().isEmpty());
    QCOMPARE(store.dayKey(), QStringLiteral("2025-03-07"));
    const State saved = readState(f);
    QCOMPARE(saved.day, QStringLiteral("2025-03-07"));
    QCOMPARE(saved.today, store.today());
    QVERIFY(store.rollTimer()->isActive());
    QCOMPARE(store.rollTimer()->interval(), 60000);
    QVERIFY(!store.rollTimer()->isSingleShot());
}

void TestStore::launchSameDayKeepsFileUntouched()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    // Stored wording differs from the bank: the file wins.
    const QByteArray stored = R"({"day":"2025-03-07","today":[{"id":"history:3","subject":"history","text":"Old wording?"},
        {"id":"physics:1","subject":"physics","text":"P?"}],"answeredToday":["history:3"],
        "history":[{"id":"history:3","subject":"history","question":"Old wording?","answer":"a","date":1}]})";
    writeFile(f.statePath(), stored);
    Store store(f.environment());
    QCOMPARE(store.today().first().text, QStringLiteral("Old wording?"));
    QCOMPARE(store.answeredToday(), QSet<QString>{"history:3"});
    QCOMPARE(store.current()->id, QStringLiteral("physics:1"));
    QCOMPARE(store.answeredEver(), QSet<QString>{"history:3"});
    QCOMPARE(readFile(f.statePath()), stored);
}

void TestStore::launchNextDayRollsOver()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon + oneDay;
    writeFile(f.statePath(), R"({"day":"2025-03-07","today":[{"id":"biology:0","subject":"biology","text":"x"}],
        "answeredToday":["biology:0"],"history":[{"id":"biology:0","subject":"biology","question":"x","answer":"a","date":1}]})");
    Store store(f.environment());
    QCOMPARE(historyOf(store).size(), 1);
    QVERIFY(store.answeredToday().isEmpty());
    // biology:0 was answered, so the index-0 source now takes biology:1.
    QCOMPARE(idsOf(store.today()), (QStringList{"biology:1", "history:0", "physics:0"}));
    const State saved = readState(f);
    QCOMPARE(saved.day, QStringLiteral("2025-03-08"));
    QCOMPARE(saved.history.size(), 1);
}

void TestStore::undecodableFileStartsFreshAndKeepsBadCopy()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    const QByteArray broken = R"({"day":"2025-03-07","today":[],"answeredToday":[],"history":[{"id":"a"}]})";
    writeFile(f.statePath(), broken);
    Store store(f.environment());
    QVERIFY(historyOf(store).isEmpty());
    QCOMPARE(store.today().size(), 3);
    QVERIFY(!store.savesFailing());
    QCOMPARE(readFile(store.quarantinedPath()), broken);
    QCOMPARE(readState(f).today.size(), 3);
}

void TestStore::emptyTodayStaysEmptyAllDay()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    writeFile(f.statePath(), R"({"day":"2025-03-07","today":[],"answeredToday":[],"history":[]})");
    Store store(f.environment());
    QVERIFY(store.today().isEmpty());
    QVERIFY(!store.current());
    f.clock->now += 3600 * 1000;
    store.checkDay();
    QVERIFY(store.today().isEmpty());
    f.clock->now += oneDay;
    store.checkDay();
    QCOMPARE(store.today().size(), 3);
}

void TestStore::duplicateAnsweredIdsCollapse()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    writeFile(f.statePath(), R"({"day":"2025-03-07","today":[{"id":"biology:0","subject":"biology","text":"x"},
        {"id":"history:0","subject":"history","text":"y"}],"answeredToday":["biology:0","biology:0"],"history":[]})");
    Store store(f.environment());
    QCOMPARE(store.answeredToday().size(), 1);
    store.askAnother();
    QCOMPARE(readState(f).answeredToday, QStringList{"biology:0"});
}

void TestStore::rolloverAcrossMidnight()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = 1741391940000; // 23:59 UTC
    Store store(f.environment());
    store.submitAnswer("first");
    const QList<Question> before = store.today();
    QSignalSpy todaySpy(&store, &Store::todayChanged);

    f.clock->now += 30 * 1000; // still the same day
    store.checkDay();
    QCOMPARE(todaySpy.count(), 0);

    f.clock->now += 60 * 1000; // 00:00:30
    f.random->fallback = 2;
    store.checkDay();
    QCOMPARE(store.dayKey(), QStringLiteral("2025-03-08"));
    QVERIFY(store.answeredToday().isEmpty());
    QVERIFY(store.today() != before);
    QCOMPARE(historyOf(store).size(), 1);
    QCOMPARE(readState(f).day, QStringLiteral("2025-03-08"));

    // A second tick the same day changes and writes nothing.
    const QByteArray file = readFile(f.statePath());
    QFile::remove(f.statePath());
    f.clock->now += 60 * 1000;
    store.checkDay();
    QVERIFY(!QFileInfo::exists(f.statePath()));
    writeFile(f.statePath(), file);
}

void TestStore::clockSetBackRollsOver()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Store store(f.environment());
    store.submitAnswer("x");
    f.clock->now -= oneDay;
    store.checkDay();
    QCOMPARE(store.dayKey(), QStringLiteral("2025-03-06"));
    QVERIFY(store.answeredToday().isEmpty());
    QCOMPARE(readState(f).day, QStringLiteral("2025-03-06"));
}

void TestStore::timerTickQueuesDayCheck()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Store store(f.environment());
    f.clock->now += oneDay;
    store.rollTimer()->setInterval(1);
    QTRY_COMPARE(store.dayKey(), QStringLiteral("2025-03-08"));
}

void TestStore::remainingAndCurrent_data()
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

void TestStore::remainingAndCurrent()
{
    QFETCH(QStringList, today);
    QFETCH(QStringList, answered);
    QFETCH(QStringList, remaining);
    StoreFixture f;
    f.clock->now = march7Noon;
    State state;
    state.day = "2025-03-07";
    for (const QString &id : today)
        state.today.append({id, id.section(':', 0, 0), "Q " + id});
    state.answeredToday = answered;
    writeFile(f.statePath(), StateCodec::encode(state));
    Store store(f.environment());
    QCOMPARE(idsOf(store.remaining()), remaining);
    QCOMPARE(store.current().has_value(), !remaining.isEmpty());
    if (!remaining.isEmpty())
        QCOMPARE(store.current()->id, remaining.first());
}

void TestStore::statusText()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Store store(f.environment());
    QCOMPARE(store.statusText(), QStringLiteral("???"));
    store.submitAnswer("a");
    QCOMPARE(store.statusText(), QStringLiteral("??"));
    store.submitAnswer("b");
    store.submitAnswer("c");
    QCOMPARE(store.statusText(), QStringLiteral("\u2713"));
    store.askAnother();
    QCOMPARE(store.statusText(), QStringLiteral("?"));
}

void TestStore::blankAnswerRecordsNothing_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces tabs line feeds") << "  \t\n \r\n";
    QTest::newRow("unicode spaces") << "\u00a0\u2003\u3000\u0085";
}

void TestStore::blankAnswerRecordsNothing()
{
    QFETCH(QString, answer);
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Store store(f.environment());
    QFile::remove(f.statePath());
    QSignalSpy announce(&store, &Store::aboutToChange);
    QVERIFY(store.submitAnswer(answer).isEmpty());
    QVERIFY(historyOf(store).isEmpty());
    QVERIFY(store.answeredToday().isEmpty());
    QVERIFY(store.answeredEver().isEmpty());
    QCOMPARE(announce.count(), 0);
    QVERIFY(!QFileInfo::exists(f.statePath()));
}

void TestStore::answerIsRecordedTrimmedAndSavedBeforeAddress()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Store store(f.environment());
    const Question q = *store.current();
    const QUrl url = store.submitAnswer("  Light scatters;\nblue most. \n");
    QVERIFY(url.isValid());
    QCOMPARE(historyOf(store).size(), 1);
    const AnswerRecord r = historyOf(store).last();
    QCOMPARE(r.id, q.id);
    QCOMPARE(r.subject, q.subject);
    QCOMPARE(r.question, q.text);
    QCOMPARE(r.answer, QStringLiteral("Light scatters;\nblue most."));
    QCOMPARE(r.date, 763043415.5);
    QVERIFY(store.answeredToday().contains(q.id));
    QVERIFY(store.answeredEver().contains(q.id));
    QVERIFY(store.current()->id != q.id);

    const State saved = readState(f);
    QCOMPARE(saved.history.size(), 1);
    QCOMPARE(saved.history[0].answer, r.answer);
    QCOMPARE(saved.answeredToday, QStringList{q.id});

    QCOMPARE(url.host(), QStringLiteral("chat.example"));
    const QString prompt = QUrlQuery(url).queryItemValue("q", QUrl::FullyDecoded);
    QVERIFY(prompt.endsWith("\n\nMy answer: Light scatters;\nblue most."));
    QVERIFY(prompt.contains("Subject: " + q.subject + "\n\nQuestion: " + q.text + "\n\nMy answer: "));
}

void TestStore::longAnswerRecordedWhole()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Store store(f.environment());
    const QString answer = QString(100000, QChar(0x00e9));
    QVERIFY(!store.submitAnswer(answer).isEmpty());
    QCOMPARE(historyOf(store).last().answer, answer);
    QCOMPARE(readState(f).history.last().answer, answer);
}

void TestStore::answeringEverythingLeavesNoCurrent()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Store store(f.environment());
    for (int i = 0; i < 3; ++i)
        QVERIFY(!store.submitAnswer("answer").isEmpty());
    QVERIFY(!store.current());
    QVERIFY(store.remaining().isEmpty());
    QVERIFY(store.submitAnswer(QString(5000, 'x')).isEmpty());
    QCOMPARE(historyOf(store).size(), 3);
}

void TestStore::sameQuestionTwiceGivesTwoRecords()
{
    StoreFixture f;
    f.writeBank("history", {"Only?"});
    f.clock->now = march7Noon;
    Store store(f.environment());
    store.submitAnswer("first");
    f.clock->now += oneDay;
    store.checkDay();
    QCOMPARE(store.current()->id, QStringLiteral("history:0"));
    store.submitAnswer("second");
    QCOMPARE(historyOf(store).size(), 2);
    QCOMPARE(historyOf(store)[0].id, historyOf(store)[1].id);
    QCOMPARE(store.answeredEver().size(), 1);
}

void TestStore::unusableChatAddressStillRecords()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    f.chatUrl = "not a url";
    Store store(f.environment());
    QVERIFY(store.submitAnswer("recorded anyway").isEmpty());
    QCOMPARE(historyOf(store).size(), 1);
    QCOMPARE(readState(f).history.size(), 1);
}

void TestStore::changeAnnouncedBeforeStore()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Store store(f.environment());
    QStringList log;
    connect(&store, &Store::aboutToChange, this, [&] {
        log.append(QString("about:%1/%2").arg(store.answeredToday().size()).arg(store.history().size()));
    });
    connect(&store, &Store::answeredTodayChanged, this, [&] { log.append("answeredToday"); });
    connect(&store.history(), &History::appended, this, [&] { log.append("history"); });
    connect(&store, &Store::currentChanged, this, [&] { log.append("current"); });
    store.submitAnswer("x");
    QCOMPARE(log, (QStringList{"about:0/0", "answeredToday", "current", "about:1/0", "history"}));
}

void TestStore::unwritableDataFolderKeepsAnswersInMemory()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    // "Oxlet" is a plain file: the state folder can never be made.
    writeFile(f.dataFolder() + "/Oxlet", "in the way");
    Store store(f.environment());
    QCOMPARE(store.today().size(), 3);
    QVERIFY(store.savesFailing());
    QVERIFY(!store.submitAnswer("kept in memory").isEmpty());
    QCOMPARE(historyOf(store).size(), 1);
    QVERIFY(!store.current() || store.current()->id != historyOf(store).last().id);

    // Once the folder can be made again, the next save writes everything.
    QFile::remove(f.dataFolder() + "/Oxlet");
    store.submitAnswer("second");
    QVERIFY(!store.savesFailing());
    QCOMPARE(readState(f).history.size(), 2);
}

void TestStore::skipSwapsInPlace()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Store store(f.environment());
    store.submitAnswer("first");
    const QList<Question> before = store.today();
    const Question skipped = *store.current();
    QSignalSpy todaySpy(&store, &Store::todayChanged);
    QSignalSpy currentSpy(&store, &Store::currentChanged);
    store.skipQuestion();
    QCOMPARE(todaySpy.count(), 1);
    QCOMPARE(currentSpy.count(), 1);
    QCOMPARE(store.today().size(), 3);
    QCOMPARE(store.today()[0], before[0]);
    QCOMPARE(store.today()[2], before[2]);
    QVERIFY(store.today()[1] != skipped);
    QCOMPARE(*store.current(), store.today()[1]);
    QCOMPARE(historyOf(store).size(), 1);
    QCOMPARE(store.answeredToday().size(), 1);
    QCOMPARE(readState(f).today, store.today());
}

void TestStore::skipWithNothingLeftChangesNothing()
{
    StoreFixture f;
    f.writeBank("history", {"a?", "b?", "c?"});
    f.clock->now = march7Noon;
    Store store(f.environment());
    QFile::remove(f.statePath());
    QSignalSpy announce(&store, &Store::aboutToChange);
    store.skipQuestion(); // nothing outside today
    store.askAnother();
    QCOMPARE(announce.count(), 0);
    QVERIFY(!QFileInfo::exists(f.statePath()));
    for (int i = 0; i < 3; ++i)
        store.submitAnswer("x");
    store.skipQuestion(); // no current question
    QCOMPARE(store.today().size(), 3);
}

void TestStore::skipAndAnotherPreferFresh()
{
    StoreFixture f;
    f.writeBank("history", {"a?", "b?", "c?", "d?", "e?"});
    f.clock->now = march7Noon;
    f.random->fallback = 1u << 30; // always the last of the pool
    Store store(f.environment());
    // Answer all three on day one, then on day two everything outside today is answered or fresh.
    for (int i = 0; i < 3; ++i)
        store.submitAnswer("x");
    f.clock->now += oneDay;
    store.checkDay();
    const QSet<QString> ever = store.answeredEver();
    QCOMPARE(ever.size(), 3);
    // Fresh ones win while any remain outside today.
    for (int i = 0; i < 5; ++i) {
        const QList<Question> pool = DayChoice::replacementPool(store.bank(), store.today(), ever);
        bool anyFresh = false;
        for (const Question &q : pool)
            anyFresh |= !ever.contains(q.id);
        store.skipQuestion();
        if (anyFresh)
            QVERIFY(!ever.contains(store.current()->id));
    }
    // Once nothing fresh is outside today, an answered question comes back.
    store.askAnother();
    store.askAnother();
    QCOMPARE(store.today().size(), 5);
    QVERIFY(ever.contains(store.today().last().id));
}

void TestStore::askAnotherAppendsBehindOpenQuestions()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Store store(f.environment());
    store.submitAnswer("x");
    const Question current = *store.current();
    QSignalSpy currentSpy(&store, &Store::currentChanged);
    store.askAnother();
    QCOMPARE(store.today().size(), 4);
    QCOMPARE(*store.current(), current);
    QCOMPARE(currentSpy.count(), 0);
    QCOMPARE(store.remaining().size(), 3);
    QCOMPARE(readState(f).today.size(), 4);
}

void TestStore::askAnotherTwiceNeverRepeats()
{
    StoreFixture f;
    f.writeBank("history", {"a?", "b?", "c?", "d?", "e?"});
    f.clock->now = march7Noon;
    Store store(f.environment());
    store.askAnother();
    store.askAnother();
    QCOMPARE(store.today().size(), 5);
    QCOMPARE(QSet<Question>(store.today().begin(), store.today().end()).size(), 5);
    store.askAnother(); // nothing left outside today
    QCOMPARE(store.today().size(), 5);
}

void TestStore::launchAtLoginAtStart_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("on");
    QTest::newRow("not registered") << 0 << false;
    QTest::newRow("enabled") << 1 << true;
    QTest::newRow("requires approval") << 2 << false;
    QTest::newRow("not found") << 3 << false;
}

void TestStore::launchAtLoginAtStart()
{
    QFETCH(int, status);
    QFETCH(bool, on);
    StoreFixture f;
    f.loginItems->current = LoginItemStatus(status);
    Store store(f.environment());
    QCOMPARE(store.launchAtLogin(), on);
    QVERIFY(f.loginItems->requests.isEmpty());
}

void TestStore::launchAtLoginUpdate_data()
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

void TestStore::launchAtLoginUpdate()
{
    QFETCH(bool, startOn);
    QFETCH(bool, set);
    QFETCH(bool, registerOk);
    QFETCH(bool, unregisterOk);
    QFETCH(int, statusAfterFailure);
    QFETCH(bool, final);
    QFETCH(QStringList, requests);

    StoreFixture f;
    f.loginItems->current = startOn ? LoginItemStatus::Enabled : LoginItemStatus::NotRegistered;
    Store store(f.environment());
    f.loginItems->registerSucceeds = registerOk;
    f.loginItems->unregisterSucceeds = unregisterOk;
    if (!registerOk || !unregisterOk)
        f.loginItems->current = LoginItemStatus(statusAfterFailure);
    QSignalSpy announce(&store, &Store::aboutToChange);
    store.setLaunchAtLogin(set);
    QCOMPARE(store.launchAtLogin(), final);
    QCOMPARE(f.loginItems->requests, requests);
    QVERIFY(announce.count() >= 1);
}

// The very first start is the one that finds nothing: a file that does not read was somebody's.
void TestStore::startedWithoutState_data()
{
    QTest::addColumn<QString>("file"); // below the data folder; empty: none
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("first");
    QTest::newRow("nothing there") << QString() << QByteArray() << true;
    QTest::newRow("a state file") << "Oxlet/state.json" << QByteArray(R"({"day":"2025-03-06","today":[],"answeredToday":[],"history":[]})") << false;
    QTest::newRow("one that does not read") << "Oxlet/state.json" << QByteArray("{not json") << false;
    QTest::newRow("the legacy place") << "Pondly/state.json" << QByteArray(R"({"day":"2025-03-06","today":[],"answeredToday":[],"history":[]})") << false;
}

void TestStore::startedWithoutState()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, first);
    StoreFixture f;
    f.clock->now = march7Noon;
    f.writeBank("history", {"a?", "b?", "c?"});
    if (!file.isEmpty())
        QVERIFY(writeFile(f.dataFolder() + QLatin1Char('/') + file, bytes));
    {
        Store store(f.environment());
        QCOMPARE(store.startedWithoutState(), first);
    }
    // The start that follows has the file the first one wrote.
    Store again(f.environment());
    QVERIFY(!again.startedWithoutState());
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
