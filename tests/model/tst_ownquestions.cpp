/*
 * Checks the rules for question files that users bring themselves: which names can be subjects,
 * which contents are accepted, and how files are loaded from a folder or imported into it. check()
 * and import() return a variant holding either the result or a Problem with its kind and line, and
 * the tests look at both sides. The name and content rules run as tables of rows. The folder tests
 * use real files in a temporary directory, and the import test's steps build on each other, so
 * their order matters.
 */
#include "model/OwnQuestions.h"
#include "support/Files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using Problem = OwnQuestions::Problem;

// Qt Test stores row values by their meta type, so the enum must be declared before addColumn and
// QFETCH use it.
Q_DECLARE_METATYPE(Problem::Kind)

class TestOwnQuestions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void folderLoadsWhatReads();
    void importIsAllOrNothing();
};

void TestOwnQuestions::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letters") << "chemistry" << true << "chemistry";
    QTest::newRow("dash and underscore as spaces") << "word-roots_2" << true << "word roots 2";
    QTest::newRow("capitals and digits") << "Latin101" << true << "Latin101";
    QTest::newRow("a space") << "my words" << false << "";
    QTest::newRow("a dot") << "a.b" << false << "";
    // Question ids are the subject, a colon and a position, as in "chemistry:0".
    QTest::newRow("a colon would split the ids") << "a:b" << false << "";
    QTest::newRow("not ASCII") << QString::fromUtf8("géo") << false << "";
    QTest::newRow("empty") << "" << false << "";
    // Well formed, yet refused, since its ids would collide with those of the subject that comes
    // with the program.
    QTest::newRow("a shipped subject's") << "biology" << false << "";
}

void TestOwnQuestions::names()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QFETCH(QString, shown);
    QCOMPARE(OwnQuestions::isValidName(name), valid);
    // The refused rows carry an empty `shown` that is never compared.
    if (valid)
        QCOMPARE(OwnQuestions::displayName(name), shown);
}

void TestOwnQuestions::accepted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("questions");
    QTest::newRow("a JSON array") << QByteArray(R"(["What is a cell?", "Why \"osmosis\"?"])")
                                  << QStringList{"What is a cell?", "Why \"osmosis\"?"};
    QTest::newRow("plain text, blank lines and CRLF") << QByteArray("What is a cell?\r\n\r\n  Why osmosis?  \r\n")
                                                      << QStringList{"What is a cell?", "Why osmosis?"};
    // A brace at the start or a bracket further on doesn't make a file JSON. Text that opens with
    // a bracket and then fails to parse is refused as NotJson in the table below, not read as
    // lines.
    QTest::newRow("plain text that is not JSON") << QByteArray("{braces} are fine\nso are [brackets]")
                                                 << QStringList{"{braces} are fine", "so are [brackets]"};
    // The letter takes two bytes in UTF-8, so this is 1000 bytes and still accepted. The row with
    // 501 characters further down is one too many.
    QTest::newRow("500 characters, not bytes") << QString(500, QChar(0xe9)).toUtf8() << QStringList{QString(500, QChar(0xe9))};
}

void TestOwnQuestions::accepted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, questions);
    const auto checked = OwnQuestions::check(bytes);
    // Comes before std::get, which throws when the variant holds the other type.
    QVERIFY(std::holds_alternative<QStringList>(checked));
    QCOMPARE(std::get<QStringList>(checked), questions);
}

void TestOwnQuestions::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Problem::Kind>("kind");
    // Lines count from 1, and 0 means that no line applies. otherLine is set for duplicates only
    // and points to the earlier of the two.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("otherLine");
    // The literal is split because a hex escape takes in every hex digit that follows: "\xffee"
    // would be read as one number.
    QTest::newRow("bad UTF-8 on line 3") << QByteArray("One?\nTwo?\nThr\xff" "ee?\n") << Problem::NotUtf8 << 3 << 0;
    // 0xc3 announces a second byte that never comes, so the error belongs to the line where the
    // file ends.
    QTest::newRow("a truncated UTF-8 sequence at the end") << QByteArray("One?\nCaf\xc3") << Problem::NotUtf8 << 2 << 0;
    QTest::newRow("a duplicate in plain text, case and spaces aside")
        << QByteArray("What is a cell?\n\nWhy osmosis?\nwhat is  a CELL?\n") << Problem::Duplicate << 4 << 1;
    QTest::newRow("too long, line 2") << QByteArray("Short?\n") + QByteArray(501, 'x') << Problem::TooLong << 2 << 0;
    QTest::newRow("only blank lines") << QByteArray("\n  \n\n") << Problem::NoQuestions << 0 << 0;
    QTest::newRow("an empty file") << QByteArray() << Problem::NoQuestions << 0 << 0;
    // A blank entry in JSON is an error here, while blank lines in plain text are just skipped.
    QTest::newRow("an empty string in JSON, line 3") << QByteArray("[\n \"One?\",\n \"  \"\n]") << Problem::Empty << 3 << 0;
    QTest::newRow("a number in the array, line 2") << QByteArray("[\"One?\",\n 42, \"Two?\"]") << Problem::NotStrings << 2 << 0;
    QTest::newRow("a nested array, line 3") << QByteArray("[\"One?\",\n\"Two?\",\n [\"x\"]]") << Problem::NotStrings << 3 << 0;
    QTest::newRow("a duplicate in JSON") << QByteArray("[\"One?\",\n\"Two?\",\n\"One?\"]") << Problem::Duplicate << 3 << 1;
    // The comma missing between the two strings is reported on the line where parsing stops.
    QTest::newRow("broken JSON, line 2") << QByteArray("[\"One?\",\n \"Two?\" \"Three?\"]") << Problem::NotJson << 2 << 0;
    QTest::newRow("an empty array") << QByteArray("[]") << Problem::NoQuestions << 0 << 0;
}

void TestOwnQuestions::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Problem::Kind, kind);
    QFETCH(int, line);
    QFETCH(int, otherLine);
    const auto checked = OwnQuestions::check(bytes);
    QVERIFY(std::holds_alternative<Problem>(checked));
    QCOMPARE(std::get<Problem>(checked).kind, kind);
    QCOMPARE(std::get<Problem>(checked).line, line);
    QCOMPARE(std::get<Problem>(checked).otherLine, otherLine);
}

// Every file that reads is a subject; one that does not is passed over, named, and the rest load.
void TestOwnQuestions::folderLoadsWhatReads()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("word-roots.json"), R"(["Root of 'bio'?", "", "Root of 'geo'?"])");
    writeFile(dir.filePath("chemistry.json"), R"(["What is a mole?"])");
    writeFile(dir.filePath("broken.json"), R"(["unterminated)");
    writeFile(dir.filePath("numbers.json"), R"([1, 2])");
    writeFile(dir.filePath("my words.json"), R"(["Refused by its name?"])");
    writeFile(dir.filePath("biology.json"), R"(["Not the shipped subject?"])");
    writeFile(dir.filePath("notes.txt"), "Not a subject at all");

    const OwnQuestions::Folder folder = OwnQuestions::load(dir.path());
    // Sorted by name, although word-roots was written first. The questions below follow the same
    // order.
    QCOMPARE(folder.subjects, (QStringList{"chemistry", "word-roots"}));
    // The number in an id is the position in the file's array, so the empty entry at 1 is left out
    // and the next question stays 2. Closing the gap would give that question another one's id.
    const QList<Question> expected{{"chemistry:0", "chemistry", "What is a mole?"},
                                   {"word-roots:0", "word-roots", "Root of 'bio'?"},
                                   // A blank left by a hand edit keeps the others' ids.
                                   {"word-roots:2", "word-roots", "Root of 'geo'?"}};
    QCOMPARE(folder.questions, expected);
    // Holds bare file names, whereas malformed holds full paths. The text file appears in neither
    // list.
    QCOMPARE(folder.refusedNames, (QStringList{"biology.json", "my words.json"}));
    QCOMPARE(folder.malformed, (QStringList{dir.filePath("broken.json"), dir.filePath("numbers.json")}));
    QVERIFY(OwnQuestions::load(dir.filePath("missing")).questions.isEmpty());
}

// A bad file changes nothing, not even a subject of its name that is there already; a good one
// replaces it whole.
void TestOwnQuestions::importIsAllOrNothing()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("own-questions");
    const QString target = folder + "/chemistry.json";
    writeFile(dir.filePath("chemistry.txt"), "What is a mole?\nWhat is a bond?\n");
    // The target folder doesn't exist yet, so the first import has to create it. The subject is
    // the file's name without its ending, and plain text is stored as a .json file that load() can
    // read.
    QCOMPARE(std::get<QString>(OwnQuestions::import(dir.filePath("chemistry.txt"), folder)), QString("chemistry"));
    const QByteArray first = readFile(target);
    QCOMPARE(OwnQuestions::load(folder).questions.size(), 2);

    writeFile(dir.filePath("chemistry.txt"), "What is an acid?\nWhat is a base?\nwhat is an ACID?\n");
    const auto duplicate = OwnQuestions::import(dir.filePath("chemistry.txt"), folder);
    QCOMPARE(std::get<Problem>(duplicate).kind, Problem::Duplicate);
    QCOMPARE(std::get<Problem>(duplicate).line, 3);
    QCOMPARE(readFile(target), first);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"chemistry.json"});

    // This file was never written, yet the answer is BadName and not Unreadable, so the name is
    // judged before the file is opened.
    const auto badName = OwnQuestions::import(dir.filePath("my words.txt"), folder);
    QCOMPARE(std::get<Problem>(badName).kind, Problem::BadName);
    QCOMPARE(std::get<Problem>(badName).detail, QString("my words.txt"));
    QCOMPARE(std::get<Problem>(OwnQuestions::import(dir.filePath("missing.txt"), folder)).kind, Problem::Unreadable);

    writeFile(dir.filePath("chemistry.json"), R"(["What is an acid?", "What is a base?"])");
    QCOMPARE(std::get<QString>(OwnQuestions::import(dir.filePath("chemistry.json"), folder)), QString("chemistry"));
    // None of the earlier questions remain and the ids start again at 0. Importing doesn't merge
    // or append.
    const QList<Question> replaced{{"chemistry:0", "chemistry", "What is an acid?"}, {"chemistry:1", "chemistry", "What is a base?"}};
    QCOMPARE(OwnQuestions::load(folder).questions, replaced);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"chemistry.json"});
}

QTEST_GUILESS_MAIN(TestOwnQuestions)
#include "tst_ownquestions.moc"
