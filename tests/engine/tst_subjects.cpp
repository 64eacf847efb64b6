/*
 * Checks how the subjects switched on or off steer which questions a Session picks. A test first
 * puts question banks, and where needed the settings, own question files or a saved state, into
 * its fixture, and only then builds the Session, since these have to be on disk when it starts.
 * After that it switches subjects or imports through questions(), picks through day(), and
 * compares the picks, signals and stored settings. Time moves only when a test moves the fixture's
 * clock, and the new day is then taken up by checkDay().
 */
#include "support/SessionParts.h"
#include "model/StateFile.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// A bank of the given subjects, five questions each, and subjects/off in the settings file
// before the Session starts.
struct SubjectsFixture : StoreFixture
{
    void writeSubjects(const QStringList &subjects) const
    {
        for (const QString &subject : subjects) {
            QStringList texts;
            for (int i = 0; i < 5; ++i)
                texts.append(subject + QLatin1String(" question ") + QString::number(i));
            writeBank(subject, texts);
        }
    }
    void writeOff(const QString &off) const
    {
        // The list goes in as one string with commas. QSettings writes it out at the latest when
        // this local is destroyed, so the file is ready for a Session built after the call.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("subjects/off"), off);
    }
};

// Repeats fold together, so the size of the result counts different subjects: picks from biology,
// biology and history give 2.
QSet<QString> subjectsOf(const QList<Question> &questions)
{
    QSet<QString> subjects;
    for (const Question &q : questions)
        subjects.insert(q.subject);
    return subjects;
}

const QStringList shippedFour{QStringLiteral("biology"), QStringLiteral("history"), QStringLiteral("physics"),
                              QStringLiteral("markets")};

}

class TestSubjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dayChoiceFollowsTheSubjectsOn_data();
    void dayChoiceFollowsTheSubjectsOn();
    void oneSubjectStaysOn();
    void aChangeAppliesFromTheNextPick();
    void ownQuestionsAfterTheShipped();
    void handEditsAtTheNextDayCheck();
    void importTakesTheSubjectInAtOnce();
    void revisitsOnlyOfSubjectsOn();
};

void TestSubjects::dayChoiceFollowsTheSubjectsOn_data()
{
    // "off" is the raw text for subjects/off; "on" is what the picks may then come from.
    QTest::addColumn<QString>("off");
    QTest::addColumn<QStringList>("on");
    QTest::newRow("all on") << QString() << shippedFour;
    QTest::newRow("three on: three different") << "markets" << QStringList{"biology", "history", "physics"};
    QTest::newRow("two on: one repeats") << "markets,physics" << QStringList{"biology", "history"};
    QTest::newRow("one on: all of it") << "markets,physics,history" << QStringList{"biology"};
    // Names are trimmed and chemistry, which has no bank here, is passed over. That leaves markets
    // and physics off.
    QTest::newRow("spaces and unknown names") << " markets , chemistry,physics" << QStringList{"biology", "history"};
    // With all four off nothing would be left to ask, so the expected set is all four, and
    // isSubjectOn() must agree.
    QTest::newRow("every one off: the list is not followed") << "biology,history,physics,markets" << shippedFour;
}

// What the settings file says before the start decides the day's three and every pick after.
void TestSubjects::dayChoiceFollowsTheSubjectsOn()
{
    QFETCH(QString, off);
    QFETCH(QStringList, on);
    const QSet<QString> onSet(on.cbegin(), on.cend());
    // Each seed gets a new fixture and Session, so the rule is tried on five separate starts and
    // not on one lucky pick.
    for (quint32 seed = 0; seed < 5; ++seed) {
        SubjectsFixture f;
        f.writeSubjects(shippedFour);
        f.writeOff(off);
        f.clock->now = march7Noon;
        f.random->fallback = seed;
        Session store(f.environment());
        QCOMPARE(store.day().today().size(), 3);
        const QSet<QString> picked = subjectsOf(store.day().today());
        // A subject repeats only when too few are on: four or three on give 3 different ones, two
        // give 2, one gives 1.
        QVERIFY(picked.size() == std::min<qsizetype>(3, onSet.size()));
        // QSet::contains() with a set asks whether it is a subset: no pick may come from a subject
        // that is off.
        QVERIFY(onSet.contains(picked));
        store.day().askAnother();
        store.day().skipQuestion();
        QVERIFY(onSet.contains(subjectsOf(store.day().today())));
        for (const QString &subject : shippedFour)
            QCOMPARE(store.questions().isSubjectOn(subject), onSet.contains(subject));
    }
}

void TestSubjects::oneSubjectStaysOn()
{
    SubjectsFixture f;
    f.writeSubjects(shippedFour);
    Session store(f.environment());
    QSignalSpy changed(&store.questions(), &QuestionSource::subjectsChanged);
    for (const QString &subject : QStringList{"history", "physics", "markets"})
        QVERIFY(store.questions().setSubjectOn(subject, false));
    QCOMPARE(changed.size(), 3);
    // biology is now the last subject on that has questions. geography is still on too, but
    // without a file it does not count here, so the call is refused.
    QVERIFY(!store.questions().setSubjectOn("biology", false));
    QVERIFY(store.questions().isSubjectOn("biology"));
    QVERIFY(!store.questions().setSubjectOn("no-such-subject", false));
    // Still three: the refused calls, for the last subject and for an unknown name, emit nothing.
    QCOMPARE(changed.size(), 3);

    // Also the shipped subjects without a file count, and the list survives a restart.
    QVERIFY(store.questions().setSubjectOn("geography", false));
    // The stored list is sorted, not in the order of switching, which was history, physics,
    // markets, geography.
    QCOMPARE(QSettings(f.settingsPath(), QSettings::IniFormat).value("subjects/off").toString(),
             QString("geography,history,markets,physics"));
    Session again(f.environment());
    QVERIFY(!again.questions().isSubjectOn("history"));
    QVERIFY(again.questions().isSubjectOn("biology"));
}

// Today's questions stay as they are; "one more" already takes only what is on.
void TestSubjects::aChangeAppliesFromTheNextPick()
{
    SubjectsFixture f;
    f.writeSubjects(shippedFour);
    f.clock->now = march7Noon;
    Session store(f.environment());
    // A copy taken before the change, to compare with after three of the four subjects go off.
    const QList<Question> today = store.day().today();
    for (const QString &subject : QStringList{"biology", "history", "physics"})
        store.questions().setSubjectOn(subject, false);
    QCOMPARE(store.day().today(), today);
    store.day().askAnother();
    QCOMPARE(store.day().today().size(), 4);
    QCOMPARE(store.day().today().last().subject, QString("markets"));
    // Moving the clock does not pick by itself; checkDay() sees the new date and picks again.
    // markets has five questions, enough to fill a day alone.
    f.clock->now += oneDay;
    store.day().checkDay();
    QCOMPARE(subjectsOf(store.day().today()), QSet<QString>{"markets"});
}

void TestSubjects::ownQuestionsAfterTheShipped()
{
    SubjectsFixture f;
    f.writeSubjects({"biology"});
    writeFile(f.ownFolder() + "/word-roots.json", bankJson({"Root of bio?", "Root of geo?"}));
    writeFile(f.ownFolder() + "/chemistry.json", bankJson({"What is a mole?"}));
    // Neither of these two may add a subject or a question: the first does not parse, while the
    // second has good content and is refused for its name.
    writeFile(f.ownFolder() + "/broken.json", "[nope");
    writeFile(f.ownFolder() + "/bad name.json", bankJson({"Refused?"}));
    f.writeOff("biology,chemistry");
    f.clock->now = march7Noon;
    Session store(f.environment());
    QCOMPARE(store.questions().subjects().size(), 12);
    // The ten shipped subjects come first, with or without a file; the own ones follow in
    // alphabetical order, although word-roots was written first.
    QCOMPARE(store.questions().subjects().mid(10), (QStringList{"chemistry", "word-roots"}));
    // The bank also holds subjects that are off: 5 of biology, 1 of chemistry and 2 of word-roots.
    QCOMPARE(store.questions().bank().size(), 5 + 3);
    // An id is the file's base name and the question's position from 0, so the second question is
    // word-roots:1.
    QCOMPARE(store.questions().bank().last(), (Question{"word-roots:1", "word-roots", "Root of geo?"}));
    QCOMPARE(subjectsOf(store.day().today()), QSet<QString>{"word-roots"});
    QCOMPARE(store.questions().malformedOwnFiles(), QStringList{f.ownFolder() + "/broken.json"});
    QCOMPARE(store.questions().refusedOwnFiles(), QStringList{"bad name.json"});
}

// A file edited, added or removed by hand is read at the next minute's check; the answers to a
// removed question stay in the history.
void TestSubjects::handEditsAtTheNextDayCheck()
{
    SubjectsFixture f;
    f.writeSubjects({"biology"});
    writeFile(f.ownFolder() + "/chemistry.json", bankJson({"What is a mole?"}));
    f.writeOff("biology");
    f.clock->now = march7Noon;
    Session store(f.environment());
    // Only chemistry is on and it has a single question, so the day holds one instead of three.
    QCOMPARE(store.day().today(), (QList<Question>{{"chemistry:0", "chemistry", "What is a mole?"}}));
    store.day().submitAnswer("a lot of atoms");
    // Created after the start, so that it counts only what the hand edits cause.
    QSignalSpy bankChanged(&store.questions(), &QuestionSource::bankChanged);

    QVERIFY(QFile::remove(f.ownFolder() + "/chemistry.json"));
    writeFile(f.ownFolder() + "/latin.json", bankJson({"Amo, amas?", "Veni, vidi?"}));
    store.day().checkDay();
    // One file removed and one added, seen in the same check, make a single signal.
    QCOMPARE(bankChanged.size(), 1);
    QVERIFY(store.questions().subjects().contains("latin"));
    QVERIFY(!store.questions().subjects().contains("chemistry"));
    QCOMPARE(store.history().size(), 1);
    // The record carries the question's text itself, so it can still be shown when the bank no
    // longer has the question.
    QCOMPARE(store.history().at(0).question(), QString("What is a mole?"));
    // Unchanged files are not a change.
    store.day().checkDay();
    QCOMPARE(bankChanged.size(), 1);
    // The new subject is on at once: "one more" takes from it.
    store.day().askAnother();
    QCOMPARE(store.day().today().last().subject, QString("latin"));
}

void TestSubjects::importTakesTheSubjectInAtOnce()
{
    SubjectsFixture f;
    f.writeSubjects({"biology"});
    Session store(f.environment());
    QSignalSpy subjectsChanged(&store.questions(), &QuestionSource::subjectsChanged);
    // Each line is a question and the base name becomes the subject. The file lies outside the own
    // folder, so only the import can bring it in.
    writeFile(f.dir.path() + "/greek.txt", "Alpha?\nBeta?\n");
    // The result holds either the subject's name or a Problem; std::get throws if it is the other
    // one, so this also checks that the import succeeded.
    QCOMPARE(std::get<QString>(store.questions().importQuestions(f.dir.path() + "/greek.txt")), QString("greek"));
    QCOMPARE(subjectsChanged.size(), 1);
    QCOMPARE(store.questions().subjects().last(), QString("greek"));
    QVERIFY(store.questions().isSubjectOn("greek"));
    writeFile(f.dir.path() + "/roman.txt", "Alpha?\n\xff\n");
    QCOMPARE(std::get<OwnQuestions::Problem>(store.questions().importQuestions(f.dir.path() + "/roman.txt")).line, 2);
    QVERIFY(!store.questions().subjects().contains("roman"));
}

void TestSubjects::revisitsOnlyOfSubjectsOn()
{
    SubjectsFixture f;
    f.writeSubjects(shippedFour);
    f.clock->now = march7Noon;
    State state;
    // Earlier than the clock's March 7, so the saved day is not today's.
    state.day = QStringLiteral("2025-03-01");
    const auto missed = [](const QString &id, qint64 at) {
        // The subject is the part of the id before the colon: "biology:1" gives "biology".
        return AnswerRecord{id, id.section(':', 0, 0), id + " then?", "an answer", ReferenceDate::fromUnixMSecs(at), Verdict::Missed};
    };
    // The biology one is the more overdue.
    state.history = {missed("biology:1", march7Noon - 6 * oneDay), missed("history:1", march7Noon - 4 * oneDay)};
    StateFile(f.dataFolder()).write(state);
    Session store(f.environment());
    // The history can still be arriving once the constructor has returned; this runs the event
    // loop until it is complete, so that both missed answers are there to choose from.
    QTRY_VERIFY(store.history().isComplete());
    QCOMPARE(store.day().dueRevisit()->question.id, QString("biology:1"));
    store.questions().setSubjectOn("biology", false);
    // The choice follows the switch at once, without a new day: the answer missed four days ago
    // takes the place of the one missed six days ago.
    QCOMPARE(store.day().dueRevisit()->question.id, QString("history:1"));
    store.questions().setSubjectOn("history", false);
    QVERIFY(!store.day().dueRevisit());
}

// Runs the tests under a QCoreApplication, whose event loop QTRY_VERIFY needs. The .moc include
// follows because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSubjects)
#include "tst_subjects.moc"
