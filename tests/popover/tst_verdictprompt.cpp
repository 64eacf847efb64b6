// The rules of the "How did it go?" row, without the row: which answer it asks about, when,
// and that a wave of the hand keeps it away. A real Session in temporary folders; no widgets.

#include "support/StoreHistory.h"
#include "support/TestSupport.h"
#include "support/SessionParts.h"
#include "model/StateFile.h"
#include "popover/VerdictPrompt.h"

#include <QStandardPaths>
#include <QTest>

namespace {

// Milliseconds, the unit of march7Noon and of fromUnixMSecs(), so an age in hours can be
// subtracted from the clock's time directly. One hour is 3,600,000.
constexpr qint64 hour = 3600 * 1000;
// The two answers differ so that a test can tell from the text alone which record is asked about:
// this one comes from the state file, newAnswer from the "answer" step.
const QString fileAnswer = QStringLiteral("A king of Babylon.");
const QString newAnswer = QStringLiteral("They make ATP.");

// Sets up the state file and the Session for one row. The Session is made in start(), not in a
// constructor, because the file has to be there before the Session reads it.
struct Rig : StoreFixture
{
    std::unique_ptr<Session> store;

    // One record of the file, this many hours old (negative: from the future), judged so.
    void start(std::optional<qint64> ageHours, Verdict verdict = Verdict::None)
    {
        // Comes before the Session is made: the ages below are counted back from this same moment.
        clock->now = march7Noon;
        writeBank(QStringLiteral("biology"), {QStringLiteral("What do mitochondria do?")});
        writeBank(QStringLiteral("history"), {QStringLiteral("Who was Hammurabi?")});
        writeBank(QStringLiteral("philosophy"), {QStringLiteral("Who was Hypatia?")});
        if (ageHours) {
            // The age is subtracted, so 2 puts the record at ten in the morning of a noon clock,
            // and -2 puts it at two in the afternoon, ahead of the clock.
            AnswerRecord r{QStringLiteral("history:1"), QStringLiteral("history"), QStringLiteral("Who was Hammurabi?"),
                           fileAnswer, ReferenceDate::fromUnixMSecs(march7Noon - *ageHours * hour)};
            r.verdict = verdict;
            State state;
            // The saved day is the day before the clock's, so the records belong to an earlier day
            // than the one the Session starts on.
            state.day = dayKeyFor(clock->now - oneDay);
            // The order matters to steps(): this unjudged record of thirty hours ago is at index 0
            // and the one under test is last. It also shows that the prompt does not fall back to
            // an older answer when the last one is judged or too old.
            state.history = {AnswerRecord{QStringLiteral("biology:1"), QStringLiteral("biology"),
                                          QStringLiteral("What do mitochondria do?"), QStringLiteral("Power."),
                                          ReferenceDate::fromUnixMSecs(march7Noon - 30 * hour)},
                             r};
            StateFile(dataFolder()).write(state);
        }
        // Without an age no state file was written, and the Session starts with an empty history.
        store = std::make_unique<Session>(environment());
    }

    // Gives an empty string when nothing is asked, which is what QString() in the "asked" columns
    // stands for. That is unambiguous here because neither answer used in these tests is empty.
    QString askedAnswer(const VerdictPrompt &prompt, bool besideToday = true) const
    {
        const std::optional<AnswerRecord> asked = prompt.asked(besideToday);
        return asked ? asked->answer : QString();
    }
};

}

class TestVerdictPrompt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests and points QStandardPaths at its test locations, so that a lookup
    // through it does not land in the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void whichAnswerOnOpening_data();
    void whichAnswerOnOpening();
    void steps_data();
    void steps();
};

void TestVerdictPrompt::whichAnswerOnOpening_data()
{
    QTest::addColumn<int>("ageHours"); // -100: no records at all
    QTest::addColumn<int>("verdict");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("besideToday");
    QTest::addColumn<QString>("asked");

    const int none = int(Verdict::None);
    QTest::newRow("two hours ago, not judged") << 2 << none << true << true << fileAnswer;
    QTest::newRow("two hours ago, judged") << 2 << int(Verdict::Partly) << true << true << QString();
    // Together with the two-hour rows this brackets the age limit: two hours is recent enough,
    // thirteen is not. The exact limit between them is not pinned here.
    QTest::newRow("thirteen hours ago") << 13 << none << true << true << QString();
    QTest::newRow("from the future: the clock went back") << -2 << none << true << true << fileAnswer;
    // A fresh, unjudged record is not enough: asked() stays empty until panelOpened() has picked
    // the record.
    QTest::newRow("panel not opened yet") << 2 << none << false << true << QString();
    // Here the prompt has picked a record, and the argument to asked() alone holds the question
    // back.
    QTest::newRow("looking back or the history") << 2 << none << true << false << QString();
    QTest::newRow("no answers yet") << -100 << none << true << true << QString();
}

void TestVerdictPrompt::whichAnswerOnOpening()
{
    QFETCH(int, ageHours);
    QFETCH(int, verdict);
    QFETCH(bool, opened);
    QFETCH(bool, besideToday);
    QFETCH(QString, asked);

    Rig rig;
    // -100 is turned into "no age" by exact comparison, not by its sign, since -2 is a real age in
    // the table.
    rig.start(ageHours == -100 ? std::nullopt : std::optional<qint64>(ageHours), Verdict(verdict));
    // The prompt works on the history inside the rig's Session, so the rig is declared first and
    // is destroyed last.
    VerdictPrompt prompt(rig.store->history());
    if (opened)
        prompt.panelOpened();
    QCOMPARE(rig.askedAnswer(prompt, besideToday), asked);
}

void TestVerdictPrompt::steps_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("asked");
    // The verdict the file's record must hold after the last step, whichever answer is asked about
    // by then.
    QTest::addColumn<int>("fileRecordVerdict");

    const int none = int(Verdict::None);
    QTest::newRow("asked once opened") << "open" << fileAnswer << none;
    QTest::newRow("waved away") << "open dismiss" << QString() << none;
    QTest::newRow("waved away stays away") << "open dismiss open" << QString() << none;
    // The dismissal belongs to one answer, not to the row: the new record was never waved away, so
    // the next opening asks about it.
    QTest::newRow("a newer answer is asked again") << "open dismiss answer open" << newAnswer << none;
    // Before the first opening no record is picked, so dismiss() has nothing to remember and the
    // later opening asks as usual.
    QTest::newRow("dismiss before asking waves nothing") << "dismiss open" << fileAnswer << none;
    QTest::newRow("chosen: the verdict is the Session's") << "open choose" << QString() << int(Verdict::Partly);
    QTest::newRow("chosen stays answered") << "open choose open" << QString() << int(Verdict::Partly);
    // The "judge" step goes past the prompt, straight to the history. The question still has to
    // go, so asked() must heed the record's present verdict and not just what the prompt was told.
    QTest::newRow("judged elsewhere meanwhile") << "open judge" << QString() << int(Verdict::Right);
    // Not while open: the row does not jump to the answer just given.
    QTest::newRow("answer while open keeps the asked one") << "open answer" << fileAnswer << none;
    QTest::newRow("next opening asks the newest") << "open answer open" << newAnswer << none;
    // The choice goes to the record picked at the opening, though a newer one has been added
    // since. Nothing is asked afterwards, because the newer answer has to wait for the next
    // opening.
    QTest::newRow("choosing after a newer answer judges the asked one")
        << "open answer choose" << QString() << int(Verdict::Partly);
}

void TestVerdictPrompt::steps()
{
    QFETCH(QString, steps);
    QFETCH(QString, asked);
    QFETCH(int, fileRecordVerdict);

    Rig rig;
    rig.start(2);
    // Taken before the steps run, while the file's record is still the last: with two records it
    // is index 1. An "answer" step appends a third, and the index keeps naming the same record.
    const qsizetype fileRecord = rig.store->history().size() - 1;
    VerdictPrompt prompt(rig.store->history());
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("open"))
            prompt.panelOpened();
        else if (step == QLatin1String("dismiss"))
            prompt.dismiss();
        else if (step == QLatin1String("choose"))
            prompt.choose(Verdict::Partly);
        else if (step == QLatin1String("judge"))
            QVERIFY(rig.store->history().setVerdict(fileRecord, Verdict::Right));
        else if (step == QLatin1String("answer"))
            QVERIFY(rig.store->day().recordAnswer(newAnswer).recorded);
        else
            QFAIL(qPrintable(QLatin1String("unknown step ") + step));
    }
    // An older record than the newest is read once the start's records are here.
    QVERIFY(historyArrives(*rig.store));
    QCOMPARE(rig.askedAnswer(prompt), asked);
    QCOMPARE(int(rig.store->history().at(fileRecord).verdict()), fileRecordVerdict);
    // Only the asked record is ever judged here.
    QCOMPARE(rig.store->history().at(0).verdict(), Verdict::None);
    // A third record exists only in the rows with an "answer" step. It must stay unjudged even
    // when "choose" comes after it.
    if (rig.store->history().size() > 2)
        QCOMPARE(rig.store->history().last()->verdict(), Verdict::None);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestVerdictPrompt)
#include "tst_verdictprompt.moc"
