// The half-typed answer on disk: written a moment after the last keystroke, brought back for
// its own question on its own day only, gone once the question is.

#include "support/FakeStateWriter.h"
#include "support/TestSupport.h"
#include "engine/persist/AnswerDraft.h"
#include "support/SessionParts.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

// The first test drives an AnswerDraft directly with a fake writer, so it can count what is handed
// over. The others go through a whole Session built from a StoreFixture, and look at the file and
// at store.draft().text().
class TestAnswerDraft : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenOnceAfterTheLastKeystroke();
    void flushWritesAtOnce();
    void restoredForItsQuestionOnly_data();
    void restoredForItsQuestionOnly();
    void goneOnceItsQuestionIs_data();
    void goneOnceItsQuestionIs();
    void unreadableFileIsNoDraft_data();
    void unreadableFileIsNoDraft();

private:
    static QString draftPath(const StoreFixture &f) { return f.dataFolder() + QLatin1String("/Oxlet/draft.json"); }
    // Two questions in each of three subjects. A test that answers or skips one question still has
    // others left to become the current one.
    static void writeSmallBank(const StoreFixture &f)
    {
        f.writeBank(QStringLiteral("biology"), {QStringLiteral("What do mitochondria do?"), QStringLiteral("What is a gene?")});
        f.writeBank(QStringLiteral("history"), {QStringLiteral("When did Rome fall?"), QStringLiteral("Who was Hammurabi?")});
        f.writeBank(QStringLiteral("physics"), {QStringLiteral("What is entropy?"), QStringLiteral("What is a photon?")});
    }
};

void TestAnswerDraft::writtenOnceAfterTheLastKeystroke()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Oxlet/draft.json"));
    // The fake writer counts submissions in submitted, and finish() is called before the file is
    // looked at. That keeps the check on the delay apart from the check on the file.
    auto writer = std::make_shared<FakeStateWriter>();
    AnswerDraft draft(path, writer);
    QCOMPARE(draft.delayTimer()->interval(), AnswerDraft::defaultDelayMs);
    QVERIFY(draft.delayTimer()->isSingleShot());

    // Each keystroke starts the delay again; nothing goes to the writer meanwhile.
    for (const QString &text : {QStringLiteral("L"), QStringLiteral("Li"), QStringLiteral("Light")}) {
        draft.keep({QStringLiteral("physics:1"), QStringLiteral("2025-03-07"), text});
        QVERIFY(draft.delayTimer()->isActive());
        QCOMPARE(writer->submitted, 0);
    }
    // The delay runs out (its interval shortened, so the test does not wait a second).
    draft.delayTimer()->setInterval(0);
    // With an interval of 0 the timer fires on the next pass of the event loop, which QTRY_COMPARE
    // runs while it polls. Three calls to keep() must end in one submission, holding the last
    // text.
    draft.delayTimer()->start();
    QTRY_COMPARE(writer->submitted, 1);
    QVERIFY(writer->finish());
    QCOMPARE(writer->overlapping, 0);

    QFileInfo info(path);
    QVERIFY(info.exists());
    // This mask leaves out the execute bits. The stat below compares all nine permission bits, so
    // a mode of 0700 would pass here and fail there.
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    const std::optional<AnswerDraft::Entry> read = AnswerDraft::read(path);
    // Must come before the uses of read-> below. A failing QVERIFY returns from the test, so an
    // empty optional is not dereferenced.
    QVERIFY(read);
    QCOMPARE(read->text, QStringLiteral("Light"));
    QCOMPARE(read->questionId, QStringLiteral("physics:1"));
    QCOMPARE(read->day, QStringLiteral("2025-03-07"));
    QCOMPARE(dir.path() + QLatin1String("/Oxlet"), QFileInfo(path).absolutePath());
}

void TestAnswerDraft::flushWritesAtOnce()
{
    // Quit, a logout or SIGTERM before the delay ran out: the draft goes to disk then, from
    // the writers' threads as in the app.
    StoreFixture f;
    // Both writers are replaced before environment() is called, because the Session is built from
    // what that returns.
    f.writer = std::make_shared<ThreadedStateWriter>();
    f.draftWriter = std::make_shared<ThreadedStateWriter>();
    writeSmallBank(f);
    {
        Session store(f.environment());
        store.draft().keep(QStringLiteral("typed just before quitting"));
        // No event loop runs between keep() and this check, so a delay timer has had no chance to
        // fire. The file seen two lines down is therefore the work of flush().
        QVERIFY(!QFileInfo::exists(draftPath(f)));
        QVERIFY(store.flush(5000));
        QVERIFY(QFileInfo::exists(draftPath(f)));
        // Typed on, then quit: the Session's end writes the rest.
        store.draft().keep(QStringLiteral("typed just before quitting, and more"));
    }
    // Read only after the inner block has closed, since it is the Session's destructor that writes
    // the second text.
    QCOMPARE(AnswerDraft::read(draftPath(f))->text, QStringLiteral("typed just before quitting, and more"));
}

void TestAnswerDraft::restoredForItsQuestionOnly_data()
{
    QTest::addColumn<bool>("sameQuestion");
    // Milliseconds added to the fake clock between the two Sessions. 3600 * 1000 is one hour,
    // which from noon stays within the same day.
    QTest::addColumn<qint64>("laterBy");
    QTest::addColumn<bool>("restored");
    QTest::newRow("same question, same day") << true << qint64(3600 * 1000) << true;
    QTest::newRow("another question") << false << qint64(0) << false;
    QTest::newRow("the next day") << true << oneDay << false;
}

void TestAnswerDraft::restoredForItsQuestionOnly()
{
    QFETCH(bool, sameQuestion);
    QFETCH(qint64, laterBy);
    QFETCH(bool, restored);
    StoreFixture f;
    // Set before a Session is made, so that its day is fixed and does not depend on when the test
    // runs.
    f.clock->now = march7Noon;
    writeSmallBank(f);
    // Declared outside the block so that the first Session's question can be compared with the
    // second's after the first is gone.
    QString question;
    {
        Session store(f.environment());
        question = store.day().current()->id;
        store.draft().keep(QStringLiteral("half an answer"));
    } // quits: the Session flushes
    QVERIFY(QFileInfo::exists(draftPath(f)));
    if (!sameQuestion) {
        // A draft left for a question that is not the current one.
        AnswerDraft::Entry other = *AnswerDraft::read(draftPath(f));
        // Only the id is changed. The day and the text stay as saved, so a draft that is then
        // dropped was dropped for its question alone.
        other.questionId = QStringLiteral("biology:2");
        QVERIFY(writeFile(draftPath(f), AnswerDraft::encode(other)));
    }
    // The clock moves while no Session is alive, so the second one meets the new time at its start
    // and not through a check while running.
    f.clock->now += laterBy;

    Session store(f.environment());
    // Compared only within the same day, because a new day may have another current question.
    if (laterBy < oneDay)
        QCOMPARE(store.day().current()->id, question);
    QCOMPARE(store.draft().text(), restored ? QStringLiteral("half an answer") : QString());
    // One that is not brought back has no use any more.
    QCOMPARE(QFileInfo::exists(draftPath(f)), restored);
}

void TestAnswerDraft::goneOnceItsQuestionIs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("kept");
    QTest::newRow("answered") << QStringLiteral("answer") << false;
    QTest::newRow("skipped") << QStringLiteral("skip") << false;
    QTest::newRow("text deleted") << QStringLiteral("clear") << false;
    QTest::newRow("a new day") << QStringLiteral("midnight") << false;
    QTest::newRow("a verdict on an older answer") << QStringLiteral("verdict") << true;
    // The question on screen changed under the text: it follows to the one shown now.
    QTest::newRow("answered on another machine") << QStringLiteral("elsewhere") << true;
}

// Each row starts from the same state, a draft already on disk, then does one action and looks at
// the file and the text. An action with no branch of its own, here "verdict", falls to the last
// else.
void TestAnswerDraft::goneOnceItsQuestionIs()
{
    QFETCH(QString, action);
    QFETCH(bool, kept);
    StoreFixture f;
    f.clock->now = march7Noon;
    writeSmallBank(f);
    Session store(f.environment());
    // Gives the history a record 0, which the "verdict" row needs. The draft typed next belongs to
    // the question that follows this answer.
    QVERIFY(!store.day().recordAnswer(QStringLiteral("an earlier answer")).address.isEmpty());
    store.draft().keep(QStringLiteral("half an answer"));
    // The file has to exist before the action. Otherwise the rows that expect no file would pass
    // without anything having been removed.
    QVERIFY(store.flush(5000));
    QVERIFY(QFileInfo::exists(draftPath(f)));

    if (action == QLatin1String("answer")) {
        store.day().recordAnswer(QStringLiteral("the whole answer"));
    } else if (action == QLatin1String("skip")) {
        store.day().skipQuestion();
    } else if (action == QLatin1String("clear")) {
        // Two spaces, not an empty string: text of blanks alone counts as deleted, so the file
        // goes and text() comes back empty.
        store.draft().keep(QStringLiteral("  "));
    } else if (action == QLatin1String("midnight")) {
        f.clock->now += oneDay;
        // Moving the fake clock starts nothing by itself, so the test asks for the day check.
        store.day().checkDay();
    } else if (action == QLatin1String("elsewhere")) {
        const SharedDay::Day began = store.day().shared();
        SharedDay::Day shared = began;
        shared.answeredToday.append(store.day().current()->id);
        // Read before takeShared(), because current() is another question afterwards. The change
        // has to be real, or the row would not show that the text follows to a new question.
        const QString before = store.day().current()->id;
        store.day().takeShared(began, shared, std::nullopt);
        QVERIFY(store.day().current()->id != before);
    } else {
        QVERIFY(store.history().setVerdict(0, Verdict::Right));
    }
    // Removals are not held back by the delay.
    if (!kept)
        QVERIFY(!store.persistence().draftFile().delayTimer()->isActive());
    // Carries out pending writes and removals before the file is looked for.
    QVERIFY(store.flush(5000));
    QCOMPARE(QFileInfo::exists(draftPath(f)), kept);
    QCOMPARE(store.draft().text(), kept ? QStringLiteral("half an answer") : QString());
}

void TestAnswerDraft::unreadableFileIsNoDraft_data()
{
    // Each row fails at a different step: bytes that do not parse, an object without "question", a
    // text of blanks only, and valid JSON whose top level is not an object.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("half an ans");
    QTest::newRow("no question") << QByteArray(R"({"day":"2025-03-07","text":"x"})");
    QTest::newRow("blank text") << QByteArray(R"({"question":"physics:1","day":"2025-03-07","text":"  "})");
    QTest::newRow("an array") << QByteArray(R"(["physics:1","2025-03-07","x"])");
}

void TestAnswerDraft::unreadableFileIsNoDraft()
{
    QFETCH(QByteArray, bytes);
    StoreFixture f;
    f.clock->now = march7Noon;
    writeSmallBank(f);
    // Written before the Session is made, since the draft is brought back when a Session starts.
    QVERIFY(writeFile(draftPath(f), bytes));
    Session store(f.environment());
    QCOMPARE(store.draft().text(), QString());
    QVERIFY(store.flush(5000));
    // Such a file is also removed, not just passed over, so the next start does not meet it again.
    QVERIFY(!QFileInfo::exists(draftPath(f)));
}

// Runs the tests under a QCoreApplication: timers and the event loop work, and no display is
// needed.
QTEST_GUILESS_MAIN(TestAnswerDraft)
#include "tst_answerdraft.moc"
