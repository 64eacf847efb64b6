/*
 * Checks how QuestionBank turns a folder with one JSON file per subject into a single list of
 * questions. decodeFile is tried on bytes alone, while the tests of load build their own temporary
 * folder with writeFile and bankJson, so they share no files. A function ending in _data fills a
 * table, and Qt Test then runs the test of the same name once for each row. What ties the load
 * tests together is that a subject without a usable file adds nothing, and the subjects around it
 * keep their order and their ids.
 */
#include "model/QuestionBank.h"
#include "support/Files.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestBank : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void subjectsInOrder();
    void decodeFile_data();
    void decodeFile();
    void onlyOneSubject();
    void questionBeginningWithAMarkKeepsIt();
    void badFileLeavesOnlyThatSubjectOut_data();
    void badFileLeavesOnlyThatSubjectOut();
    void bankOrderFollowsSubjects();
    void missingFolder();
    void namedPipeIsLeftOut();
};

void TestBank::subjectsInOrder()
{
    QCOMPARE(QuestionBank::subjects(),
             (QStringList{"biology", "history", "philosophy", "religion", "finance", "economics", "markets",
                          "physics", "psychology", "geography"}));
}

void TestBank::decodeFile_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("count"); // -1: rejected
    QTest::newRow("strings") << QByteArray(R"(["a?", "b?"])") << 2;
    QTest::newRow("empty array") << QByteArray("[]") << 0;
    QTest::newRow("empty string kept") << QByteArray(R"([""])") << 1;
    QTest::newRow("duplicates kept") << QByteArray(R"(["same", "same"])") << 2;
    // One element that is not a string rejects the whole array: this row expects -1, not the two
    // strings around the 3.
    QTest::newRow("number among strings") << QByteArray(R"(["a", 3, "b"])") << -1;
    QTest::newRow("null element") << QByteArray(R"(["a", null])") << -1;
    QTest::newRow("nested array") << QByteArray(R"(["a", ["b"]])") << -1;
    QTest::newRow("object") << QByteArray(R"({"questions": ["a"]})") << -1;
    QTest::newRow("bare number") << QByteArray("42") << -1;
    QTest::newRow("null") << QByteArray("null") << -1;
    QTest::newRow("empty file") << QByteArray() << -1;
    QTest::newRow("not utf-8") << QByteArray("[\"caf\xe9\"]") << -1;
    QTest::newRow("truncated") << QByteArray(R"(["a", "b)") << -1;
}

void TestBank::decodeFile()
{
    QFETCH(QByteArray, json);
    QFETCH(int, count);
    const auto texts = QuestionBank::decodeFile(json);
    // A rejected file becomes -1, so it cannot be confused with an accepted empty array, which
    // gives 0.
    QCOMPARE(texts ? int(texts->size()) : -1, count);
}

// U+FEFF at the start of a question (not of the file) is a character of its text.
void TestBank::questionBeginningWithAMarkKeepsIt()
{
    // The first string holds the three raw UTF-8 bytes of the mark, the second the JSON escape for
    // it. Both must decode to the same character.
    const auto texts = QuestionBank::decodeFile("[\"\xef\xbb\xbfRaw?\", \"\\ufeffEscaped?\"]");
    QVERIFY(texts);
    QCOMPARE(*texts, (QStringList{QChar(0xfeff) + QStringLiteral("Raw?"), QChar(0xfeff) + QStringLiteral("Escaped?")}));
}

void TestBank::onlyOneSubject()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("history.json"), bankJson({"First?", "Second?"}));
    const QList<Question> bank = QuestionBank::load(dir.path());
    // An id is the subject and the question's place in that subject's file, counted from 0.
    QCOMPARE(bank, (QList<Question>{{"history:0", "history", "First?"}, {"history:1", "history", "Second?"}}));
}

void TestBank::badFileLeavesOnlyThatSubjectOut_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::newRow("object") << QByteArray(R"({"a": 1})");
    QTest::newRow("number") << QByteArray("7");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("empty") << QByteArray();
    // The byte c3 announces a two-byte sequence, but 28 cannot continue one, so this is not valid
    // UTF-8.
    QTest::newRow("not utf-8") << QByteArray("[\"\xc3\x28\"]");
    QTest::newRow("number element") << QByteArray(R"(["a", 1])");
    // 50 MB of one never-ending array: read whole, rejected, no crash.
    QTest::newRow("50 MB unterminated") << ("[\"" + QByteArray(50 * 1024 * 1024, 'x'));
}

void TestBank::badFileLeavesOnlyThatSubjectOut()
{
    QFETCH(QByteArray, bad);
    QTemporaryDir dir;
    writeFile(dir.filePath("biology.json"), bankJson({"Cells?"}));
    // Physics stands between biology and geography in the subject order, so finding geography in
    // the bank proves that load went on after the bad file.
    writeFile(dir.filePath("physics.json"), bad);
    writeFile(dir.filePath("geography.json"), bankJson({"Rivers?"}));
    const QList<Question> bank = QuestionBank::load(dir.path());
    QCOMPARE(bank.size(), 2);
    QCOMPARE(bank[0].id, QStringLiteral("biology:0"));
    QCOMPARE(bank[1].id, QStringLiteral("geography:0"));
}

void TestBank::bankOrderFollowsSubjects()
{
    QTemporaryDir dir;
    // Written in reverse order: the bank still follows the subject list.
    const QStringList subjects = QuestionBank::subjects();
    for (auto it = subjects.crbegin(); it != subjects.crend(); ++it)
        writeFile(dir.filePath(*it + ".json"), bankJson({*it + " one?", *it + " two?"}));
    const QList<Question> bank = QuestionBank::load(dir.path());
    // A failed QCOMPARE returns from the test, so the loop below never indexes past the end of a
    // shorter bank.
    QCOMPARE(bank.size(), 20);
    for (int i = 0; i < 20; ++i) {
        // Each subject has two questions, so i / 2 picks the subject and i % 2 the place in it.
        // Index 8 gives subject 4, finance, and place 0.
        const QString subject = subjects[i / 2];
        QCOMPARE(bank[i].subject, subject);
        QCOMPARE(bank[i].id, subject + ':' + QString::number(i % 2));
    }
    QCOMPARE(bank[8].text, QStringLiteral("finance one?"));
}

void TestBank::missingFolder()
{
    QVERIFY(QuestionBank::load(QStringLiteral("/nonexistent/pondly/questions")).isEmpty());
}

void TestBank::namedPipeIsLeftOut()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("biology.json"), bankJson({"Cells?"}));
    // Opening a pipe for reading would wait for a writer for ever.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("history.json")).constData(), 0600), 0);
    // The pipe's mode lets its owner read it, so it has to be left out for what it is, not for
    // want of permission.
    const QList<Question> bank = QuestionBank::load(dir.path());
    QCOMPARE(bank.size(), 1);
    QCOMPARE(bank[0].id, QStringLiteral("biology:0"));
}

QTEST_GUILESS_MAIN(TestBank)
#include "tst_bank.moc"
