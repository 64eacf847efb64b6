/*
 * Checks how a day's questions are drawn from a bank, and which questions may replace one of them.
 * Rules that must hold for every draw are tried many times with SystemRandomSource. Where the
 * exact picks or pool sizes matter, ScriptedRandom is used, whose counts list shows how many
 * candidates each draw had. The banks come mostly from makeBank(), and some tests depend on its
 * order.
 */
#include "engine/day/DayChoice.h"
#include "support/TestSupport.h"

#include <QTest>

namespace {

// Questions come out subject by subject with ids counted from 0. With ten each of biology, history
// and physics, biology takes indexes 0 to 9, history 10 to 19 and physics 20 to 29.
QList<Question> makeBank(const QList<QPair<QString, int>> &subjects)
{
    QList<Question> bank;
    for (const auto &[subject, count] : subjects) {
        for (int i = 0; i < count; ++i)
            bank.append({subject + ':' + QString::number(i), subject, subject + " question " + QString::number(i)});
    }
    return bank;
}

// Being a set, it drops repeats. A size smaller than the list's means that an id was picked twice.
QSet<QString> idsOf(const QList<Question> &qs)
{
    QSet<QString> ids;
    for (const Question &q : qs)
        ids.insert(q.id);
    return ids;
}

QSet<QString> subjectsOf(const QList<Question> &qs)
{
    QSet<QString> s;
    for (const Question &q : qs)
        s.insert(q.subject);
    return s;
}

} // namespace

class TestDayChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeSubjectsWhenPossible();
    void onlyUnansweredSubjectLeft();
    void smallFreshPool_data();
    void smallFreshPool();
    void smallBanks_data();
    void smallBanks();
    void indexZeroSource();
    void eachPickIsUniformOverCandidates();
    void neverTwiceEvenWithOneSubject();
    void replacementPool_data();
    void replacementPool();
};

// The source is truly random, so the rule is tried 200 times; one draw of three different subjects
// could be luck.
void TestDayChoice::threeSubjectsWhenPossible()
{
    const QList<Question> bank = makeBank({{"biology", 10}, {"history", 10}, {"physics", 10}});
    SystemRandomSource random;
    for (int round = 0; round < 200; ++round) {
        const QList<Question> today = DayChoice::pickToday(bank, {}, random);
        QCOMPARE(today.size(), 3);
        QCOMPARE(subjectsOf(today).size(), 3);
    }
}

// Twenty of the thirty questions are answered, and the ten left are all physics. Being unanswered
// counts for more than variety of subject, so all three picks share one subject.
void TestDayChoice::onlyUnansweredSubjectLeft()
{
    const QList<Question> bank = makeBank({{"biology", 10}, {"history", 10}, {"physics", 10}});
    QSet<QString> answered;
    for (const Question &q : bank) {
        if (q.subject != "physics")
            answered.insert(q.id);
    }
    SystemRandomSource random;
    for (int round = 0; round < 100; ++round) {
        const QList<Question> today = DayChoice::pickToday(bank, answered, random);
        QCOMPARE(today.size(), 3);
        QCOMPARE(subjectsOf(today), QSet<QString>{"physics"});
        QCOMPARE(idsOf(today).size(), 3);
    }
}

void TestDayChoice::smallFreshPool_data()
{
    QTest::addColumn<int>("unanswered");
    QTest::addColumn<bool>("onlyFresh");
    QTest::newRow("two unanswered: whole bank") << 2 << false;
    QTest::newRow("three unanswered: exactly those") << 3 << true;
}

// Multiples of 7 spread the unanswered ones over indexes 0, 7 and 14, that is biology:0, biology:7
// and history:4. With three of them two share a subject, and still all three must be picked.
void TestDayChoice::smallFreshPool()
{
    QFETCH(int, unanswered);
    QFETCH(bool, onlyFresh);
    const QList<Question> bank = makeBank({{"biology", 10}, {"history", 10}, {"physics", 10}});
    QSet<QString> answered = idsOf(bank);
    QSet<QString> fresh;
    for (int i = 0; i < unanswered; ++i) {
        answered.remove(bank[i * 7].id);
        fresh.insert(bank[i * 7].id);
    }
    // A source that always takes the last candidate reaches answered questions when the pool is the whole bank.
    ScriptedRandom last;
    // Far above the largest pool here, which is 30.
    last.fallback = 1u << 30;
    const QList<Question> today = DayChoice::pickToday(bank, answered, last);
    QCOMPARE(today.size(), 3);
    if (onlyFresh)
        QCOMPARE(idsOf(today), fresh);
    else
        QVERIFY(!(idsOf(today) - fresh).isEmpty());
    // The pool is the whole bank exactly when fewer than three are fresh.
    QCOMPARE(last.counts.first(), quint32(onlyFresh ? 3 : 30));
}

void TestDayChoice::smallBanks_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
}

// A bank of fewer than three is returned whole. Equal sets show that nothing is missing, and the
// equal size that nothing is repeated.
void TestDayChoice::smallBanks()
{
    QFETCH(int, size);
    const QList<Question> bank = makeBank({{"history", size}});
    ScriptedRandom random;
    const QList<Question> today = DayChoice::pickToday(bank, {}, random);
    QCOMPARE(idsOf(today), idsOf(bank));
    QCOMPARE(today.size(), size);
}

// Traces one draw in full. Of four candidates index 0 is biology:0. The other biology question
// then drops out, leaving history:0 and physics:0, and after history:0 only physics:0 remains. The
// draws therefore saw 4, 2 and 1 candidates.
void TestDayChoice::indexZeroSource()
{
    const QList<Question> bank = {{"biology:0", "biology", "a"}, {"biology:1", "biology", "b"},
                                  {"history:0", "history", "c"}, {"physics:0", "physics", "d"}};
    ScriptedRandom zero;
    const QList<Question> today = DayChoice::pickToday(bank, {}, zero);
    QCOMPARE(idsOf(today).size(), 3);
    QCOMPARE(today[0].id, QStringLiteral("biology:0"));
    QCOMPARE(today[1].id, QStringLiteral("history:0"));
    QCOMPARE(today[2].id, QStringLiteral("physics:0"));
    // Uniform over questions, not subjects: the first pick sees all four.
    QCOMPARE(zero.counts, (QList<quint32>{4, 2, 1}));
}

// Biology holds 30 of the 40 questions, so it should come first in three quarters of 4000 rounds.
// Drawing a subject first and then a question would give about 2000 and fail. The standard
// deviation is the root of 4000 * 0.75 * 0.25, about 27.
void TestDayChoice::eachPickIsUniformOverCandidates()
{
    // A subject with more questions is proportionally more likely to come first.
    const QList<Question> bank = makeBank({{"biology", 30}, {"history", 10}});
    SystemRandomSource random;
    int biologyFirst = 0;
    const int rounds = 4000;
    for (int i = 0; i < rounds; ++i)
        biologyFirst += DayChoice::pickToday(bank, {}, random).first().subject == "biology";
    // Expected 3000; six standard deviations is about 165.
    QVERIFY2(qAbs(biologyFirst - 3000) < 200, qPrintable(QString::number(biologyFirst)));
}

// After the first pick no other subject is left. The rule of different subjects then gives way,
// but the rule against repeating a question does not.
void TestDayChoice::neverTwiceEvenWithOneSubject()
{
    const QList<Question> bank = makeBank({{"history", 4}});
    ScriptedRandom zero;
    const QList<Question> today = DayChoice::pickToday(bank, {}, zero);
    QCOMPARE(today.size(), 3);
    QCOMPARE(idsOf(today).size(), 3);
}

void TestDayChoice::replacementPool_data()
{
    QTest::addColumn<QList<Question>>("bank");
    QTest::addColumn<QList<Question>>("today");
    QTest::addColumn<QStringList>("answered");
    QTest::addColumn<QStringList>("expected");

    const QList<Question> bank = makeBank({{"history", 5}});
    // Today holds history:0 and history:1, so with this bank of five only history:2 to history:4
    // can be offered.
    const QList<Question> today = {bank[0], bank[1]};
    QTest::newRow("fresh outside today") << bank << today << QStringList{"history:2"}
                                         << QStringList{"history:3", "history:4"};
    // All three outside today are answered. Instead of an empty pool, they are offered again.
    QTest::newRow("answered come back when nothing fresh")
        << bank << today << QStringList{"history:2", "history:3", "history:4"}
        << QStringList{"history:2", "history:3", "history:4"};
    // Here nothing exists outside today, so the pool is empty; today's own questions are never
    // used to fill it.
    QTest::newRow("nothing outside today") << QList<Question>{bank[0], bank[1]} << today << QStringList{}
                                           << QStringList{};
    // Same id, other wording: not "in today", though answeredEver excludes it by id.
    const Question reworded{"history:0", "history", "reworded"};
    QTest::newRow("in today needs all three fields")
        << QList<Question>{reworded, bank[1], bank[2]} << today << QStringList{} << QStringList{"history:0", "history:2"};
    QTest::newRow("answered id excludes rewording")
        << QList<Question>{reworded, bank[1], bank[2]} << today << QStringList{"history:0"}
        << QStringList{"history:2"};
}

void TestDayChoice::replacementPool()
{
    QFETCH(QList<Question>, bank);
    QFETCH(QList<Question>, today);
    QFETCH(QStringList, answered);
    QFETCH(QStringList, expected);
    QStringList ids;
    for (const Question &q : DayChoice::replacementPool(bank, today, QSet<QString>(answered.begin(), answered.end())))
        ids.append(q.id);
    // Lists are compared, not sets, so the pool must also keep the order of the bank.
    QCOMPARE(ids, expected);
}

QTEST_GUILESS_MAIN(TestDayChoice)
#include "tst_daychoice.moc"
