// The Session tells and recovers: a failing save is published, retried on a backoff and by any
// change, and cleared when a save gets through; an empty bank is loaded again by the day
// check until it has questions; bank files are looked for in several folders.

#include "support/SessionParts.h"
#include "model/QuestionBank.h"
#include "model/StateCodec.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Four questions in three subjects. Tests that load this bank count on those numbers: a bank of 4,
// of which 3 are picked for the day. It has to run before the Session is built if the bank should
// be there from the start.
void writeThreeSubjects(const StoreFixture &f)
{
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("What is a gene?"), QStringLiteral("What do ribosomes make?")});
    f.writeBank(QStringLiteral("history"), {QStringLiteral("Why did Rome fall?")});
    f.writeBank(QStringLiteral("physics"), {QStringLiteral("What is entropy?")});
}

// A folder where the state file should be: no write can replace it, not even root's.
bool blockStateFile(const StoreFixture &f)
{
    // The file has to go first, since no folder can be made where a file stands. The result is
    // ignored because there may be no file yet. What was saved before is lost, so later content
    // can only come from the Session's memory.
    QFile::remove(f.statePath());
    return QDir().mkpath(f.statePath());
}

bool unblockStateFile(const StoreFixture &f)
{
    // Leaves nothing at the path, neither folder nor file, so the next save has to create the file
    // anew.
    return QDir(f.statePath()).removeRecursively();
}

QStringList answersInFile(const QString &path)
{
    const std::optional<State> state = StateCodec::decode(readFile(path));
    QStringList answers;
    // A file that cannot be decoded gives an empty list, the same as a state without answers.
    // Callers compare with a list that has an answer in it, so a missing save still shows up as a
    // failure.
    if (state) {
        for (const AnswerRecord &r : state->history)
            answers.append(r.answer);
    }
    return answers;
}

}

// Each test sets up its own fixture or temporary folder, so a blocked state file or a bad bank
// file in one cannot reach another. Where saving should fail, blockStateFile comes after the
// Session is built, and the next change to the day runs into it.
class TestRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failingSaveIsPublishedAndCleared();
    void failedSaveIsRetriedWithoutFurtherChange();
    void backoffDoublesUpToItsCeiling();
    void flushSavesRetriesOnce();
    void emptyBankLoadsAtTheDayCheck_data();
    void emptyBankLoadsAtTheDayCheck();
    void loadedBankIsNeverReloaded();
    void badBankFileIsNamedOnce();
    void bankFolders_data();
    void bankFolders();
};

void TestRecovery::failingSaveIsPublishedAndCleared()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    QVERIFY(!store.persistence().saves().failing());
    QVERIFY(!store.persistence().saves().hasUnsavedChanges());
    QVERIFY(store.persistence().saveError().isEmpty());
    QVERIFY(!store.persistence().saves().retryTimer()->isActive());
    QSignalSpy status(&store.persistence(), &StatePersistence::statusChanged);

    QVERIFY(blockStateFile(f));
    // The answer counts as recorded although it could not be written: it stays in memory and is
    // marked as unsaved until a save gets through.
    QVERIFY(store.day().recordAnswer(QStringLiteral("kept in memory")).recorded);
    QVERIFY(store.persistence().saves().failing());
    QVERIFY(store.persistence().saves().hasUnsavedChanges());
    // The signal marks the step from saving to failing, and it has come by the time recordAnswer
    // returns, so no event loop is needed here.
    QCOMPARE(status.size(), 1);
    // The message starts with the full path of the state file, then a colon and the reason, so a
    // reader can tell which file is meant.
    QVERIFY2(store.persistence().saveError().startsWith(f.statePath() + QLatin1String(": ")), qPrintable(store.persistence().saveError()));
    QVERIFY(!store.persistence().saves().failureReason().isEmpty());
    QCOMPARE(store.persistence().stateFolder(), f.dataFolder() + QLatin1String("/Oxlet"));
    QVERIFY(store.persistence().saves().retryTimer()->isActive());

    // A second failure of the same kind says nothing new.
    store.day().skipQuestion();
    QCOMPARE(status.size(), 1);

    QVERIFY(unblockStateFile(f));
    // A skip is a change like any other and starts a save of the whole state at once, so the
    // answer that failed earlier goes to disk with it.
    store.day().skipQuestion();
    QVERIFY(!store.persistence().saves().failing());
    QVERIFY(!store.persistence().saves().hasUnsavedChanges());
    QVERIFY(store.persistence().saveError().isEmpty());
    // One signal for the start of the trouble and one for its end; the failed attempt in between
    // added none.
    QCOMPARE(status.size(), 2);
    // A timer left running would save again although nothing is unsaved.
    QVERIFY(!store.persistence().saves().retryTimer()->isActive());
    QCOMPARE(answersInFile(f.statePath()), QStringList{"kept in memory"});
}

void TestRecovery::failedSaveIsRetriedWithoutFurtherChange()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    // 20 ms for the first wait and 80 ms at most, so that the retry comes well within the time
    // QTRY_VERIFY keeps trying.
    store.persistence().saves().setRetryBackoff(20, 80);
    QVERIFY(blockStateFile(f));
    store.day().submitAnswer(QStringLiteral("saved by the retry"));
    QVERIFY(store.persistence().saves().failing());
    QVERIFY(unblockStateFile(f));
    // Nothing changes the state after the path is free again, so only the retry timer can bring
    // the save. QTRY_VERIFY runs the event loop, without which the timer could not fire.
    QTRY_VERIFY(!store.persistence().saves().failing());
    QCOMPARE(answersInFile(f.statePath()), QStringList{"saved by the retry"});
    QVERIFY(!store.persistence().saves().retryTimer()->isActive());
}

void TestRecovery::backoffDoublesUpToItsCeiling()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    // The shipped pace: first after 5 s, doubling to 5 min.
    QCOMPARE(store.persistence().saves().retryTimer()->interval(), 5000);
    store.persistence().saves().setRetryBackoff(10, 80);
    QVERIFY(blockStateFile(f));
    store.day().submitAnswer(QStringLiteral("an answer"));
    // The first failure uses the starting wait as it is; doubling begins with the first failed
    // retry.
    QCOMPARE(store.persistence().saves().retryTimer()->interval(), 10);

    // Each retry waits twice as long as the one before, never longer than the ceiling.
    QList<int> waits;
    // The first value read here is 20 and not 10: by then the retry has failed and set the next
    // wait. Slots run in the order they were connected, so this connect has to stay after the
    // Session is built, or it would read the waits one step too early.
    connect(store.persistence().saves().retryTimer(), &QTimer::timeout, this, [&] { waits.append(store.persistence().saves().retryTimer()->interval()); });
    QTRY_VERIFY(waits.size() >= 5);
    // From 10 the waits go to 20, 40 and 80; 160 would pass the ceiling, so 80 repeats.
    QCOMPARE(waits.mid(0, 5), (QList<int>{20, 40, 80, 80, 80}));

    // A success starts the next failure at the beginning again.
    QVERIFY(unblockStateFile(f));
    QTRY_VERIFY(!store.persistence().saves().failing());
    QVERIFY(blockStateFile(f));
    store.day().skipQuestion();
    // Without the reset, this new failure would start with the 80 ms the last one had reached.
    QCOMPARE(store.persistence().saves().retryTimer()->interval(), 10);
}

void TestRecovery::flushSavesRetriesOnce()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    // With nothing left to save, flush reports success.
    QVERIFY(store.flush(100));
    QVERIFY(blockStateFile(f));
    store.day().submitAnswer(QStringLiteral("an answer"));
    // False tells the caller that the answer is still only in memory; the change is not dropped,
    // as the next flush shows.
    QVERIFY(!store.flush(100));
    QVERIFY(unblockStateFile(f));
    // The first timed retry waits 5 s by default, so the answer in the file comes from flush
    // itself and not from the timer.
    QVERIFY(store.flush(100));
    QCOMPARE(answersInFile(f.statePath()), QStringList{"an answer"});
}

void TestRecovery::emptyBankLoadsAtTheDayCheck_data()
{
    QTest::addColumn<bool>("newDay");
    QTest::newRow("same day") << false;
    QTest::newRow("the next day") << true;
}

void TestRecovery::emptyBankLoadsAtTheDayCheck()
{
    QFETCH(bool, newDay);
    StoreFixture f;
    f.clock->now = march7Noon;
    Session store(f.environment());
    QVERIFY(store.questions().bankEmpty());
    QVERIFY(store.day().today().isEmpty());
    QCOMPARE(store.questions().bankFolders(), QStringList{f.bankFolder()});
    QSignalSpy bank(&store.questions(), &QuestionSource::bankChanged);

    // The folder still has no questions: this check looks again, finds none and must not announce
    // a change.
    store.day().checkDay();
    QVERIFY(store.questions().bankEmpty());
    QCOMPARE(bank.size(), 0);

    writeThreeSubjects(f);
    // Moving the clock makes the same check both load the bank and turn to the next day. Both rows
    // have to end alike, with one signal and a full set for the day of the clock.
    if (newDay)
        f.clock->now += oneDay;
    store.day().checkDay();
    QCOMPARE(bank.size(), 1);
    QCOMPARE(store.questions().bank().size(), 4);
    QCOMPARE(store.day().today().size(), 3);
    QVERIFY(store.day().current());
    QCOMPARE(store.day().dayKey(), dayKeyFor(f.clock->now));
    const std::optional<State> saved = StateCodec::decode(readFile(f.statePath()));
    QVERIFY(saved);
    // The questions picked after the late load are saved as well, so a restart on the same day can
    // show the same ones.
    QCOMPARE(saved->today, store.day().today());
}

void TestRecovery::loadedBankIsNeverReloaded()
{
    StoreFixture f;
    writeThreeSubjects(f);
    f.clock->now = march7Noon;
    Session store(f.environment());
    // Held by value, so the comparison would notice any change to the bank inside the Session.
    const QList<Question> before = store.questions().bank();
    // A file added or a folder removed later changes nothing.
    f.writeBank(QStringLiteral("geography"), {QStringLiteral("Where is Timbuktu?")});
    store.day().checkDay();
    QCOMPARE(store.questions().bank(), before);
    // With the folder gone, a reload would come back empty. The day check must not look at the
    // folders again once there are questions.
    QVERIFY(QDir(f.bankFolder()).removeRecursively());
    store.day().checkDay();
    QCOMPARE(store.questions().bank(), before);
}

void TestRecovery::badBankFileIsNamedOnce()
{
    StoreFixture f;
    f.clock->now = march7Noon;
    const QString bad = f.bankFolder() + QLatin1String("/physics.json");
    // One null is enough to reject the whole file; the valid string before it is not kept, which
    // is why the bank is empty below.
    QVERIFY(writeFile(bad, QByteArray("[\"What is entropy?\", null]")));
    // This has to stand before the Session is built, because the bank is first read there. QTest
    // also fails the test when an expected message never arrives.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("pondly: skipped the question file %1: not a readable JSON array of strings").arg(bad)));
    Session store(f.environment());
    QVERIFY(store.questions().bankEmpty());
    // Every minute's retry finds it again, and says nothing more.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("skipped the question file")));
    store.day().checkDay();
    store.day().checkDay();
    QVERIFY(store.questions().bankEmpty());
}

void TestRecovery::bankFolders_data()
{
    // What first/history.json holds; an empty array means that the file is not written at all.
    QTest::addColumn<QByteArray>("firstFile");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QStringList>("historyTexts");
    QTest::newRow("first folder wins") << bankJson({"First"}) << false << QStringList{"First"};
    QTest::newRow("missing there: the next") << QByteArray() << false << QStringList{"Second"};
    // A file that cannot be read counts as absent: the search goes on to the next folder, but the
    // skipped file is named in a warning.
    QTest::newRow("garbage: named, then the next") << QByteArray("{not json") << true << QStringList{"Second"};
    // This is valid JSON, yet a single number among the strings spoils the file just as broken
    // JSON does.
    QTest::newRow("numbers: named, then the next") << QByteArray("[\"a\", 1]") << true << QStringList{"Second"};
}

void TestRecovery::bankFolders()
{
    QFETCH(QByteArray, firstFile);
    QFETCH(bool, warns);
    QFETCH(QStringList, historyTexts);
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    // Made in every row, so the row without a file tests a folder that lacks history.json and not
    // a folder that is missing.
    QVERIFY(QDir().mkpath(first));
    if (!firstFile.isEmpty())
        QVERIFY(writeFile(first + QLatin1String("/history.json"), firstFile));
    QVERIFY(writeFile(second + QLatin1String("/history.json"), bankJson({"Second"})));
    // A bad file elsewhere does not keep the good ones out.
    QVERIFY(writeFile(second + QLatin1String("/physics.json"), QByteArray("garbage")));
    QVERIFY(writeFile(second + QLatin1String("/biology.json"), bankJson({"Gene"})));

    if (warns) {
        // Expected only in the rows with a bad file. An expected message that does not come fails
        // the test, so it cannot be announced for every row.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("pondly: skipped the question file %1/history.json: not a readable JSON array of strings").arg(first)));
    }
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("pondly: skipped the question file %1/physics.json: not a readable JSON array of strings").arg(second)));
    // Earlier folders win, file by file: history may come from first while biology comes from
    // second. The empty name in the middle must not keep the search from reaching second.
    const QList<Question> bank = QuestionBank::load(QStringList{first, QString(), second});
    QStringList history;
    for (const Question &q : bank) {
        if (q.subject == QLatin1String("history"))
            history.append(q.text);
    }
    QCOMPARE(history, historyTexts);
    // The id is the subject and the position within its file, counted from 0. Biology comes first
    // although its file was written last.
    QCOMPARE(bank.first(), (Question{"biology:0", "biology", "Gene"}));
    // One biology and one history question. Had both history files been merged, the first row
    // would give 3.
    QCOMPARE(bank.size(), 2);
}

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
