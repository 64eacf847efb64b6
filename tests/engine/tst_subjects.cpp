#include "engine/DayChoice.h"
#include "engine/Store.h"
#include "model/QuestionKey.h"
#include "model/StateFile.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// A bank of the given subjects, five questions each, and subjects/off in the settings file
// before the Store starts.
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
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("subjects/off"), off);
    }
};

QSet<QString> subjectsOf(const QList<Question> &questions)
{
    QSet<QString> subjects;
    for (const Question &q : questions)
        subjects.insert(q.subject);
    return subjects;
}

Question own(const QString &subject, const QString &text)
{
    return Question{QuestionKey::ownId(subject, text), subject, text};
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
    void removingASubjectKeepsItsAnswers();
    void answersStayWithTheirWording_data();
    void answersStayWithTheirWording();
    void revisitsOnlyOfSubjectsOn();
};

void TestSubjects::dayChoiceFollowsTheSubjectsOn_data()
{
    QTest::addColumn<QString>("off");
    QTest::addColumn<QStringList>("on");
    QTest::newRow("all on") << QString() << shippedFour;
    QTest::newRow("three on: three different") << "markets" << QStringList{"biology", "history", "physics"};
    QTest::newRow("two on: one repeats") << "markets,physics" << QStringList{"biology", "history"};
    QTest::newRow("one on: all of it") << "markets,physics,history" << QStringList{"biology"};
    QTest::newRow("spaces and unknown names") << " markets , chemistry,physics" << QStringList{"biology", "history"};
    QTest::newRow("every one off: the list is not followed") << "biology,history,physics,markets" << shippedFour;
}

// What the settings file says before the start decides the day's three and every pick after.
void TestSubjects::dayChoiceFollowsTheSubjectsOn()
{
    QFETCH(QString, off);
    QFETCH(QStringList, on);
    const QSet<QString> onSet(on.cbegin(), on.cend());
    for (quint32 seed = 0; seed < 5; ++seed) {
        SubjectsFixture f;
        f.writeSubjects(shippedFour);
        f.writeOff(off);
        f.clock->now = march7Noon;
        f.random->fallback = seed;
        Store store(f.environment());
        QCOMPARE(store.today().size(), 3);
        const QSet<QString> picked = subjectsOf(store.today());
        QVERIFY(picked.size() == std::min<qsizetype>(3, onSet.size()));
        QVERIFY(onSet.contains(picked));
        store.askAnother();
        store.skipQuestion();
        QVERIFY(onSet.contains(subjectsOf(store.today())));
        for (const QString &subject : shippedFour)
            QCOMPARE(store.isSubjectOn(subject), onSet.contains(subject));
    }
}

void TestSubjects::oneSubjectStaysOn()
{
    SubjectsFixture f;
    f.writeSubjects(shippedFour);
    Store store(f.environment());
    QSignalSpy changed(&store, &Store::subjectsChanged);
    for (const QString &subject : QStringList{"history", "physics", "markets"})
        QVERIFY(store.setSubjectOn(subject, false));
    QCOMPARE(changed.size(), 3);
    QVERIFY(!store.setSubjectOn("biology", false));
    QVERIFY(store.isSubjectOn("biology"));
    QVERIFY(!store.setSubjectOn("no-such-subject", false));
    QCOMPARE(changed.size(), 3);

    // Also the shipped subjects without a file count, and the list survives a restart.
    QVERIFY(store.setSubjectOn("geography", false));
    QCOMPARE(QSettings(f.settingsPath(), QSettings::IniFormat).value("subjects/off").toString(),
             QString("geography,history,markets,physics"));
    Store again(f.environment());
    QVERIFY(!again.isSubjectOn("history"));
    QVERIFY(again.isSubjectOn("biology"));
}

// Today's questions stay as they are; "one more" already takes only what is on.
void TestSubjects::aChangeAppliesFromTheNextPick()
{
    SubjectsFixture f;
    f.writeSubjects(shippedFour);
    f.clock->now = march7Noon;
    Store store(f.environment());
    const QList<Question> today = store.today();
    for (const QString &subject : QStringList{"biology", "history", "physics"})
        store.setSubjectOn(subject, false);
    QCOMPARE(store.today(), today);
    store.askAnother();
    QCOMPARE(store.today().size(), 4);
    QCOMPARE(store.today().last().subject, QString("markets"));
    f.clock->now += oneDay;
    store.checkDay();
    QCOMPARE(subjectsOf(store.today()), QSet<QString>{"markets"});
}

void TestSubjects::ownQuestionsAfterTheShipped()
{
    SubjectsFixture f;
    f.writeSubjects({"biology"});
    writeFile(f.ownFolder() + "/word-roots.json", bankJson({"Root of bio?", "Root of geo?"}));
    writeFile(f.ownFolder() + "/chemistry.json", bankJson({"What is a mole?"}));
    writeFile(f.ownFolder() + "/broken.json", "[nope");
    writeFile(f.ownFolder() + "/bad name.json", bankJson({"Refused?"}));
    f.writeOff("biology,chemistry");
    f.clock->now = march7Noon;
    Store store(f.environment());
    QCOMPARE(store.subjects().size(), 12);
    QCOMPARE(store.subjects().mid(10), (QStringList{"chemistry", "word-roots"}));
    QCOMPARE(store.bank().size(), 5 + 3);
    QCOMPARE(store.bank().last(), own("word-roots", "Root of geo?"));
    QCOMPARE(subjectsOf(store.today()), QSet<QString>{"word-roots"});
    QCOMPARE(store.malformedOwnFiles(), QStringList{f.ownFolder() + "/broken.json"});
    QCOMPARE(store.refusedOwnFiles(), QStringList{"bad name.json"});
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
    Store store(f.environment());
    QCOMPARE(store.today(), QList<Question>{own("chemistry", "What is a mole?")});
    store.submitAnswer("a lot of atoms");
    QSignalSpy bankChanged(&store, &Store::bankChanged);

    QVERIFY(QFile::remove(f.ownFolder() + "/chemistry.json"));
    writeFile(f.ownFolder() + "/latin.json", bankJson({"Amo, amas?", "Veni, vidi?"}));
    store.checkDay();
    QCOMPARE(bankChanged.size(), 1);
    QVERIFY(store.subjects().contains("latin"));
    QVERIFY(!store.subjects().contains("chemistry"));
    QCOMPARE(store.history().size(), 1);
    QCOMPARE(store.history().at(0).question(), QString("What is a mole?"));
    // Unchanged files are not a change.
    store.checkDay();
    QCOMPARE(bankChanged.size(), 1);
    // The new subject is on at once: "one more" takes from it.
    store.askAnother();
    QCOMPARE(store.today().last().subject, QString("latin"));
}

void TestSubjects::importTakesTheSubjectInAtOnce()
{
    SubjectsFixture f;
    f.writeSubjects({"biology"});
    Store store(f.environment());
    QSignalSpy subjectsChanged(&store, &Store::subjectsChanged);
    writeFile(f.dir.path() + "/greek.txt", "Alpha?\nBeta?\n");
    QCOMPARE(std::get<QString>(store.importQuestions(f.dir.path() + "/greek.txt")), QString("greek"));
    QCOMPARE(subjectsChanged.size(), 1);
    QCOMPARE(store.subjects().last(), QString("greek"));
    QVERIFY(store.isSubjectOn("greek"));
    writeFile(f.dir.path() + "/roman.txt", "Alpha?\n\xff\n");
    QCOMPARE(std::get<OwnQuestions::Problem>(store.importQuestions(f.dir.path() + "/roman.txt")).line, 2);
    QVERIFY(!store.subjects().contains("roman"));
}

// The file goes, and the subject with it at once; its answers stay, and it is on again when a
// file of its name comes back.
void TestSubjects::removingASubjectKeepsItsAnswers()
{
    SubjectsFixture f;
    f.writeSubjects({"biology"});
    writeFile(f.ownFolder() + "/chemistry.json", bankJson({"What is a mole?"}));
    f.writeOff("biology");
    f.clock->now = march7Noon;
    Store store(f.environment());
    QCOMPARE(store.questionCount("chemistry"), 1);
    QCOMPARE(store.questionCount("biology"), 5);
    store.submitAnswer("a lot of atoms");
    QVERIFY(store.setSubjectOn("biology", true));
    QVERIFY(store.setSubjectOn("chemistry", false));
    QSignalSpy subjectsChanged(&store, &Store::subjectsChanged);

    QVERIFY(!store.removeOwnSubject("biology"));
    QVERIFY(store.removeOwnSubject("chemistry"));
    QVERIFY(!QFile::exists(f.ownFolder() + "/chemistry.json"));
    QVERIFY(!store.subjects().contains("chemistry"));
    QCOMPARE(store.questionCount("chemistry"), 0);
    QVERIFY(subjectsChanged.size() >= 1);
    QCOMPARE(store.history().size(), 1);
    QCOMPARE(store.history().at(0).subject(), QString("chemistry"));
    QCOMPARE(QSettings(f.settingsPath(), QSettings::IniFormat).value("subjects/off").toString(), QString());

    writeFile(f.dir.path() + "/chemistry.txt", "What is a bond?\n");
    QCOMPARE(std::get<QString>(store.importQuestions(f.dir.path() + "/chemistry.txt")), QString("chemistry"));
    QVERIFY(store.isSubjectOn("chemistry"));
}

void TestSubjects::answersStayWithTheirWording_data()
{
    QTest::addColumn<QStringList>("edited");
    const QString sky = QStringLiteral("Why is the sky blue?");
    const QString nash = QStringLiteral("What is a Nash equilibrium?");
    const QString mito = QStringLiteral("What do mitochondria do?");
    const QString fresh = QStringLiteral("What is a prime?");
    QTest::newRow("unchanged") << QStringList{sky, nash, mito};
    QTest::newRow("reordered") << QStringList{nash, mito, sky};
    QTest::newRow("one put in first") << QStringList{fresh, sky, nash, mito};
    QTest::newRow("the first taken out") << QStringList{nash, mito};
    QTest::newRow("an answered one taken out") << QStringList{sky, mito};
    QTest::newRow("an answered one reworded") << QStringList{sky, QStringLiteral("What is a Nash equilibrium, in short?"), mito};
    QTest::newRow("one out, one in, one moved") << QStringList{mito, nash, fresh};
}

// Answers given under the old ids (<name>:<position>) and under the new ones stay with the
// wording they answered through a hand edit of the file: in what the day's choice leaves out,
// in the revisit schedule, and in what the look-back shows as the time before.
void TestSubjects::answersStayWithTheirWording()
{
    QFETCH(QStringList, edited);
    const QString sky = QStringLiteral("Why is the sky blue?");
    const QString nash = QStringLiteral("What is a Nash equilibrium?");
    SubjectsFixture f;
    f.writeSubjects({"biology"});
    f.writeOff("biology");
    writeFile(f.ownFolder() + "/words.json", bankJson({sky, nash, QStringLiteral("What do mitochondria do?")}));
    f.clock->now = march7Noon;
    const auto at = [](qint64 daysAgo) { return ReferenceDate::fromUnixMSecs(march7Noon - daysAgo * oneDay); };
    State state;
    // Today is answered already: a revisit is what comes next.
    state.day = dayKeyFor(march7Noon);
    // The oldest as an older version kept a hand-made file's wording, spaces and all.
    state.history = {AnswerRecord{"words:0", "words", "  " + sky + " ", "Rayleigh scattering.", at(10), Verdict::Right},
                     AnswerRecord{"words:1", "words", nash, "Nobody gains by moving alone.", at(8), Verdict::Missed},
                     AnswerRecord{QuestionKey::ownId("words", sky), "words", sky, "Short light scatters.", at(4), Verdict::Partly}};
    StateFile(f.dataFolder()).write(state);
    Store store(f.environment());
    QTRY_VERIFY(store.history().isComplete());

    QHash<QString, QDate> due;
    QHash<QString, QDate> first;
    for (const Question &q : store.bank()) {
        if (q.text == sky || q.text == nash) {
            due.insert(q.text, store.history().dueDay(q));
            first.insert(q.text, store.history().firstAnswered(q));
            QVERIFY(due.value(q.text).isValid());
        }
    }
    QCOMPARE(due.size(), 2);
    QCOMPARE(first.value(sky), QDateTime::fromMSecsSinceEpoch(march7Noon - 10 * oneDay).date());
    const std::optional<Revisit::Due> before = store.dueRevisit();
    QVERIFY(before);

    writeFile(f.ownFolder() + "/words.json", bankJson(edited));
    store.checkDay();
    QCOMPARE(store.questionCount("words"), edited.size());

    // The day's choice: the answered wordings are not new, whatever their place.
    QStringList freshTexts;
    for (const Question &q : DayChoice::replacementPool(store.bank(), {}, store.answeredEver())) {
        if (q.subject == QLatin1String("words"))
            freshTexts.append(q.text);
    }
    QStringList expectedFresh;
    for (const QString &text : edited) {
        if (text != sky && text != nash)
            expectedFresh.append(text);
    }
    if (!expectedFresh.isEmpty())
        QCOMPARE(freshTexts, expectedFresh);
    // The schedule: each wording keeps its own; a new wording has none.
    for (const Question &q : store.bank()) {
        QCOMPARE(store.history().dueDay(q), due.value(q.text));
        QCOMPARE(store.history().firstAnswered(q), first.value(q.text));
    }
    const std::optional<Revisit::Due> after = store.dueRevisit();
    QVERIFY(after);
    QCOMPARE(after->question.text, before->question.text);
    QCOMPARE(after->firstAnswered, first.value(before->question.text));
    QCOMPARE(after->overdueDays, before->overdueDays);

    // The look-back: answered again, it shows the time before of the same wording.
    store.revisitOne();
    QCOMPARE(store.current()->text, before->question.text);
    QVERIFY(store.recordAnswer("Once more.").recorded);
    const qsizetype last = store.history().size() - 1;
    const std::optional<qsizetype> earlier = store.history().earlierRecord(last);
    QVERIFY(earlier);
    QCOMPARE(store.history().at(*earlier).question(), before->question.text);
    QCOMPARE(store.history().at(last).question(), before->question.text);
    // Answered under the question's own id, which an edit does not move.
    QCOMPARE(store.history().at(last).id(), QuestionKey::ownId("words", before->question.text));
    QVERIFY(store.answeredEver().contains(store.history().at(last).id()));
}

void TestSubjects::revisitsOnlyOfSubjectsOn()
{
    SubjectsFixture f;
    f.writeSubjects(shippedFour);
    f.clock->now = march7Noon;
    State state;
    state.day = QStringLiteral("2025-03-01");
    const auto missed = [](const QString &id, qint64 at) {
        return AnswerRecord{id, id.section(':', 0, 0), id + " then?", "an answer", ReferenceDate::fromUnixMSecs(at), Verdict::Missed};
    };
    // The biology one is the more overdue.
    state.history = {missed("biology:1", march7Noon - 6 * oneDay), missed("history:1", march7Noon - 4 * oneDay)};
    StateFile(f.dataFolder()).write(state);
    Store store(f.environment());
    QTRY_VERIFY(store.history().isComplete());
    QCOMPARE(store.dueRevisit()->question.id, QString("biology:1"));
    store.setSubjectOn("biology", false);
    QCOMPARE(store.dueRevisit()->question.id, QString("history:1"));
    store.setSubjectOn("history", false);
    QVERIFY(!store.dueRevisit());
}

QTEST_GUILESS_MAIN(TestSubjects)
#include "tst_subjects.moc"
