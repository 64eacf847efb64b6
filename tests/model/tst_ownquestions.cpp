/*
 * Checks how a user's own question files are judged, loaded, imported and removed. check() takes
 * raw bytes and returns either the questions or a Problem with its position, and the data rows
 * feed it both JSON and plain text. The last two tests work on files in a temporary folder: load()
 * skips what it can't use and reports it, while import() refuses a whole file for one fault. So
 * the same blank or repeated question is passed over by one and refused by the other.
 */
#include "model/OwnQuestions.h"
#include "model/QuestionKey.h"
#include "support/Files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using Problem = OwnQuestions::Problem;

// Lets Problem::Kind be a column of test data, whose values travel through Qt's meta-type system.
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
    // shown matters for valid names only; the refused rows leave it empty.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letters") << "chemistry" << true << "chemistry";
    QTest::newRow("dash and underscore as spaces") << "word-roots_2" << true << "word roots 2";
    QTest::newRow("capitals and digits") << "Latin101" << true << "Latin101";
    QTest::newRow("a space") << "my words" << false << "";
    QTest::newRow("a dot") << "a.b" << false << "";
    // Question ids have the form subject:rest, as in biology:1, so a colon in the subject would
    // make the parts ambiguous.
    QTest::newRow("a colon would split the ids") << "a:b" << false << "";
    QTest::newRow("not ASCII") << QString::fromUtf8("géo") << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("a shipped subject's") << "biology" << false << "";
    QTest::newRow("a shipped subject's in other capitals") << "Biology" << false << "";
}

void TestOwnQuestions::names()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QFETCH(QString, shown);
    QCOMPARE(OwnQuestions::isValidName(name), valid);
    // A refused name never becomes a subject, so its display form isn't checked.
    if (valid)
        QCOMPARE(OwnQuestions::displayName(name), shown);
}

void TestOwnQuestions::accepted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("questions");
    QTest::newRow("a JSON array") << QByteArray(R"(["What is a cell?", "Why \"osmosis\"?"])")
                                  << QStringList{"What is a cell?", "Why \"osmosis\"?"};
    // Blanks around a question are trimmed, and CRLF counts as one line end. Blank lines are
    // allowed only after the last question; refused_data has the rows for the other places.
    QTest::newRow("plain text, CRLF and blank lines after the last")
        << QByteArray("What is a cell?\r\n  Why osmosis?  \r\n\r\n \n") << QStringList{"What is a cell?", "Why osmosis?"};
    // The mark has to be removed before the format is chosen, or the opening bracket would not be
    // the first character and the file would be read as plain text.
    QTest::newRow("a byte order mark before a JSON array")
        << QByteArray("\xEF\xBB\xBF[\"What is a?\",\n \"What is b?\"]\n") << QStringList{"What is a?", "What is b?"};
    QTest::newRow("a byte order mark before plain text") << QByteArray("\xEF\xBB\xBFWhat is a?\n") << QStringList{"What is a?"};
    // Not the file's mark: part of the question, as the loader reads it back.
    QTest::newRow("U+FEFF starting a later line") << QByteArray("Why?\n\xEF\xBB\xBFHow?\n")
                                                 << QStringList{"Why?", QChar(0xFEFF) + QStringLiteral("How?")};
    // The line has a # and a colon just as "#separator:tab" does, so those two signs alone must
    // not make a file count as an export.
    QTest::newRow("a # and a colon that are no export's header")
        << QByteArray("#1: what comes first?\n") << QStringList{"#1: what comes first?"};
    // The two escapes are halves of one character and are joined; a half on its own is refused as
    // BadEscape.
    QTest::newRow("a surrogate pair escaped") << QByteArray(R"(["Why \ud83c\udf0d?"])") << QStringList{QString::fromUtf8("Why 🌍?")};
    // An opening brace doesn't make a file JSON, and brackets on a later line don't either, so
    // both lines are kept as questions.
    QTest::newRow("plain text that is not JSON") << QByteArray("{braces} are fine\nso are [brackets]")
                                                 << QStringList{"{braces} are fine", "so are [brackets]"};
    // Each é takes two bytes in UTF-8, so this question has 1000 bytes and still fits the limit of
    // 500 characters. The 501 letters in refused_data are the first length over it.
    QTest::newRow("500 characters, not bytes") << QString(500, QChar(0xe9)).toUtf8() << QStringList{QString(500, QChar(0xe9))};
}

void TestOwnQuestions::accepted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, questions);
    const auto checked = OwnQuestions::check(bytes);
    // std::get throws when the variant holds the other type, so this check has to come first; it
    // leaves the test when it fails.
    QVERIFY(std::holds_alternative<QStringList>(checked));
    QCOMPARE(std::get<QStringList>(checked), questions);
}

void TestOwnQuestions::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Problem::Kind>("kind");
    // Lines and items count from 1, and 0 means that the position doesn't apply: plain text has no
    // items, and a file without questions has no line to point at. The other pair is where the
    // first of two duplicates stands.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("otherLine");
    QTest::addColumn<int>("otherItem");
    // The literal is split after \xff because a hex escape takes in all the hex digits that
    // follow, and the two letters e would become part of it.
    QTest::newRow("bad UTF-8 on line 3") << QByteArray("One?\nTwo?\nThr\xff" "ee?\n") << Problem::NotUtf8 << 3 << 0 << 0 << 0;
    QTest::newRow("a truncated UTF-8 sequence at the end") << QByteArray("One?\nCaf\xc3") << Problem::NotUtf8 << 2 << 0 << 0 << 0;
    QTest::newRow("a duplicate in plain text, case and spaces aside")
        << QByteArray("What is a cell?\nWhy osmosis?\nwhat is  a CELL?\n") << Problem::Duplicate << 3 << 0 << 1 << 0;
    QTest::newRow("too long, line 2") << QByteArray("Short?\n") + QByteArray(501, 'x') << Problem::TooLong << 2 << 0 << 0 << 0;
    QTest::newRow("a blank line between questions") << QByteArray("One?\n\nTwo?\n") << Problem::Empty << 2 << 0 << 0 << 0;
    QTest::newRow("a line of blanks between questions") << QByteArray("One?\r\n \t\r\nTwo?") << Problem::Empty << 2 << 0 << 0 << 0;
    // Blank lines before the first question are refused too, while a file with nothing but blank
    // lines is NoQuestions.
    QTest::newRow("a blank first line") << QByteArray("\r\nOne?\r\n") << Problem::Empty << 1 << 0 << 0 << 0;
    QTest::newRow("only blank lines") << QByteArray("\n  \n\n") << Problem::NoQuestions << 0 << 0 << 0 << 0;
    QTest::newRow("an empty file") << QByteArray() << Problem::NoQuestions << 0 << 0 << 0 << 0;
    QTest::newRow("an empty string in JSON, line 3") << QByteArray("[\n \"One?\",\n \"  \"\n]") << Problem::Empty << 3 << 2 << 0 << 0;
    QTest::newRow("an empty second item on line 1") << QByteArray(R"(["One?", "", "Two?"])") << Problem::Empty << 1 << 2 << 0 << 0;
    QTest::newRow("a number in the array, line 2") << QByteArray("[\"One?\",\n 42, \"Two?\"]") << Problem::NotStrings << 2 << 2 << 0 << 0;
    QTest::newRow("a nested array, line 3") << QByteArray("[\"One?\",\n\"Two?\",\n [\"x\"]]") << Problem::NotStrings << 3 << 3 << 0 << 0;
    QTest::newRow("a duplicate in JSON") << QByteArray("[\"One?\",\n\"Two?\", \"One?\"]") << Problem::Duplicate << 2 << 3 << 1 << 1;
    // Text that starts with a bracket is judged as JSON and isn't tried again as plain text. A
    // syntax error has a line but no item.
    QTest::newRow("broken JSON, line 2") << QByteArray("[\"One?\",\n \"Two?\" \"Three?\"]") << Problem::NotJson << 2 << 0 << 0 << 0;
    QTest::newRow("a byte order mark, then broken JSON") << QByteArray("\xEF\xBB\xBF[\"One?\",\n]") << Problem::NotJson << 2 << 0 << 0 << 0;
    QTest::newRow("an empty array") << QByteArray("[]") << Problem::NoQuestions << 0 << 0 << 0 << 0;
    // The loader would refuse the file that such an import writes.
    QTest::newRow("a lone high surrogate escaped, line 2")
        << QByteArray("[\"One?\",\n \"Two \\ud800?\"]") << Problem::BadEscape << 2 << 2 << 0 << 0;
    QTest::newRow("a lone low surrogate escaped, line 1")
        << QByteArray(R"(["\udc00 first?", "Second?"])") << Problem::BadEscape << 1 << 1 << 0 << 0;
    QTest::newRow("Anki's export") << QByteArray("#separator:tab\n#html:false\nWhat is a cell?\tThe unit of life.\tbiology\n")
                                   << Problem::Exported << 1 << 0 << 0 << 0;
    // This header ends at verdict, while the CSV that HistoryExport writes goes on with remember,
    // so recognising an export can't depend on that last column.
    QTest::newRow("the history's CSV export")
        << QByteArray("date,subject,id,question,answer,verdict\r\n2027-01-08T09:00:00.000+01:00,biology,biology:1,Why?,Because.,right\r\n")
        << Problem::Exported << 1 << 0 << 0 << 0;
    QTest::newRow("columns parted by tabs, line 2") << QByteArray("One?\nWhat is a cell?\tThe unit of life.\n")
                                                    << Problem::Columns << 2 << 0 << 0 << 0;
}

void TestOwnQuestions::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Problem::Kind, kind);
    QFETCH(int, line);
    QFETCH(int, item);
    QFETCH(int, otherLine);
    QFETCH(int, otherItem);
    const auto checked = OwnQuestions::check(bytes);
    QVERIFY(std::holds_alternative<Problem>(checked));
    // The reference points into checked, which lives to the end of the test.
    const Problem &problem = std::get<Problem>(checked);
    QCOMPARE(problem.kind, kind);
    // All four positions are compared in every row, so a number set where none applies fails as
    // well.
    QCOMPARE(problem.line, line);
    QCOMPARE(problem.item, item);
    QCOMPARE(problem.otherLine, otherLine);
    QCOMPARE(problem.otherItem, otherItem);
}

// Every file that reads is a subject; one that does not is passed over, named, and the rest load.
void TestOwnQuestions::folderLoadsWhatReads()
{
    QTemporaryDir dir;
    // Holds a blank and a repeat that differs only in outer blanks. check() would refuse these,
    // but load() keeps the two good questions.
    writeFile(dir.filePath("word-roots.json"), R"(["Root of 'bio'?", "", "Root of 'geo'?", " Root of 'bio'? "])");
    // This file and the next are two files only where the file system tells capitals from small
    // letters.
    writeFile(dir.filePath("chemistry.json"), R"(["What is a mole?"])");
    writeFile(dir.filePath("Chemistry.json"), R"(["Shown as one with chemistry?"])");
    writeFile(dir.filePath("latin.json"), "\xEF\xBB\xBF[\"Amo, amas?\"]");
    writeFile(dir.filePath("broken.json"), R"(["unterminated)");
    writeFile(dir.filePath("numbers.json"), R"([1, 2])");
    writeFile(dir.filePath("my words.json"), R"(["Refused by its name?"])");
    writeFile(dir.filePath("biology.json"), R"(["Not the shipped subject?"])");
    writeFile(dir.filePath("Physics.json"), R"(["Nor in capitals?"])");
    writeFile(dir.filePath("notes.txt"), "Not a subject at all");
    // Larger than an import may be, though each question is fine.
    QByteArray huge = "[";
    // The current size is used as the question's text, which keeps the questions different from
    // each other: 1?, then 6?, then 11?. Size is therefore the only reason to refuse the file.
    while (huge.size() <= OwnQuestions::largestFile)
        huge += "\"" + QByteArray::number(huge.size()) + "?\",";
    // Closes the array with an item that has no comma after it, so that the file is valid JSON.
    huge += "\"last?\"]";
    writeFile(dir.filePath("huge.json"), huge);

    const OwnQuestions::Folder folder = OwnQuestions::load(dir.path());
    // The lists are in case-sensitive order, capitals first. So Chemistry.json is met before
    // chemistry.json and wins, and the later one is reported in sameNames. notes.txt appears in no
    // list, as it isn't a .json file.
    QCOMPARE(folder.subjects, (QStringList{"Chemistry", "latin", "word-roots"}));
    // Builds the id from subject and text, as the loader has to, so the same question gets the
    // same id on each load.
    const auto own = [](const QString &subject, const QString &text) {
        return Question{QuestionKey::ownId(subject, text), subject, text};
    };
    // A blank and a repeat left by a hand edit are passed over.
    const QList<Question> expected{own("Chemistry", "Shown as one with chemistry?"), own("latin", "Amo, amas?"),
                                   own("word-roots", "Root of 'bio'?"), own("word-roots", "Root of 'geo'?")};
    QCOMPARE(folder.questions, expected);
    QCOMPARE(folder.refusedNames, (QStringList{"Physics.json", "biology.json", "my words.json"}));
    QCOMPARE(folder.sameNames, QStringList{"chemistry.json"});
    // Unreadable JSON and an array of numbers are reported alike. This list and tooBig hold full
    // paths, whereas refusedNames and sameNames hold bare file names.
    QCOMPARE(folder.malformed, (QStringList{dir.filePath("broken.json"), dir.filePath("numbers.json")}));
    QCOMPARE(folder.tooBig, QStringList{dir.filePath("huge.json")});
    // A folder that doesn't exist counts as one without questions.
    QVERIFY(OwnQuestions::load(dir.filePath("missing")).questions.isEmpty());
}

// A bad file changes nothing, not even a subject of its name that is there already; a good one
// replaces it whole.
void TestOwnQuestions::importIsAllOrNothing()
{
    QTemporaryDir dir;
    // The folder isn't created here; the first import has to do that.
    const QString folder = dir.filePath("own-questions");
    const QString target = folder + "/chemistry.json";
    writeFile(dir.filePath("chemistry.txt"), "What is a mole?\nWhat is a bond?\n");
    // Success returns the subject's name, taken from the file name without its ending. Plain text
    // is stored as chemistry.json, the form that load() reads.
    QCOMPARE(std::get<QString>(OwnQuestions::import(dir.filePath("chemistry.txt"), folder)), QString("chemistry"));
    // These bytes are what the refused imports below must leave untouched.
    const QByteArray first = readFile(target);
    QCOMPARE(OwnQuestions::load(folder).questions.size(), 2);

    writeFile(dir.filePath("chemistry.txt"), "What is an acid?\nWhat is a base?\nwhat is an ACID?\n");
    const auto duplicate = OwnQuestions::import(dir.filePath("chemistry.txt"), folder);
    QCOMPARE(std::get<Problem>(duplicate).kind, Problem::Duplicate);
    QCOMPARE(std::get<Problem>(duplicate).line, 3);
    QCOMPARE(readFile(target), first);
    // Hidden files are listed too, so a temporary file left by a refused import would show up.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"chemistry.json"});

    // No file of this name is ever written, yet the answer is BadName and not Unreadable: the name
    // is judged before the file is opened.
    const auto badName = OwnQuestions::import(dir.filePath("my words.txt"), folder);
    QCOMPARE(std::get<Problem>(badName).kind, Problem::BadName);
    QCOMPARE(std::get<Problem>(badName).detail, QString("my words.txt"));
    QCOMPARE(std::get<Problem>(OwnQuestions::import(dir.filePath("missing.txt"), folder)).kind, Problem::Unreadable);

    // A name that differs in case only would show as the same subject.
    writeFile(dir.filePath("Chemistry.txt"), "What is an ion?\n");
    const auto sameName = OwnQuestions::import(dir.filePath("Chemistry.txt"), folder);
    QCOMPARE(std::get<Problem>(sameName).kind, Problem::SameName);
    // The detail names the subject that is already there, not the file being imported.
    QCOMPARE(std::get<Problem>(sameName).detail, QString("chemistry"));
    QCOMPARE(readFile(target), first);

    // The same name in the same capitals is a replacement. The questions about the mole and the
    // bond have to be gone afterwards, not joined by the new ones.
    writeFile(dir.filePath("chemistry.json"), R"(["What is an acid?", "What is a base?"])");
    QCOMPARE(std::get<QString>(OwnQuestions::import(dir.filePath("chemistry.json"), folder)), QString("chemistry"));
    const QList<Question> replaced{{QuestionKey::ownId("chemistry", "What is an acid?"), "chemistry", "What is an acid?"},
                                   {QuestionKey::ownId("chemistry", "What is a base?"), "chemistry", "What is a base?"}};
    QCOMPARE(OwnQuestions::load(folder).questions, replaced);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"chemistry.json"});

    // Takes the subject's name, as import() returned it, and must leave no file behind, hidden
    // ones included.
    QVERIFY(OwnQuestions::remove("chemistry", folder));
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(OwnQuestions::load(folder).subjects.isEmpty());
}

// Needs no GUI, and the .moc include has to follow because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestOwnQuestions)
#include "tst_ownquestions.moc"
