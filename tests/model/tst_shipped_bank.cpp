/*
 * Checks the question files in two places: in the source folder one subject at a time through
 * QuestionBank::decodeFile(), and in the build folder as one bank through QuestionBank::load().
 * eachFile() runs once for each name from QuestionBank::subjects() and holds every text to the
 * same form, while noRepeatsAcrossFiles() puts all texts into one hash. The last test needs the
 * build to have filled its share folder first, and pins the order in which load() joins the
 * subjects.
 */
#include "model/QuestionBank.h"
#include "support/Files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace {
QString sourceFolder() { return QStringLiteral(PONDLY_SOURCE_DIR "/resources/questions"); }
QString installedFolder() { return QStringLiteral(PONDLY_BUILD_DIR "/share/pondly/questions"); }

// A year at three a day meets no question twice.
constexpr int perSubject = 120;

QString normalised(const QString &s)
{
    // The trim comes last, when a run of white space at either end is already down to one space: "
    // Why  so?" and "why so?" give the same key.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return s.toCaseFolded().replace(space, QStringLiteral(" ")).trimmed();
}
} // namespace

class TestShippedBank : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachFile_data();
    void eachFile();
    void noRepeatsAcrossFiles();
    void loadsWholeBank();
};

void TestShippedBank::eachFile_data()
{
    QTest::addColumn<QString>("subject");
    for (const QString &s : QuestionBank::subjects())
        QTest::newRow(qPrintable(s)) << s;
}

void TestShippedBank::eachFile()
{
    QFETCH(QString, subject);
    const QByteArray bytes = readFile(sourceFolder() + '/' + subject + ".json");
    const auto texts = QuestionBank::decodeFile(bytes);
    QVERIFY2(texts, "not a JSON array of strings");
    QCOMPARE(texts->size(), perSubject);
    for (const QString &t : *texts) {
        QVERIFY2(!t.isEmpty(), "empty question");
        QVERIFY2(t.size() <= 220, qPrintable("too long: " + t));
        QVERIFY2(t == t.trimmed(), qPrintable("white space at an end: " + t));
        QVERIFY2(!t.contains('\n') && !t.contains('\r') && !t.contains(QChar(0x2028)), qPrintable("line break: " + t));
        QVERIFY2(t.endsWith('?'), qPrintable("no question mark: " + t));
    }
}

void TestShippedBank::noRepeatsAcrossFiles()
{
    QHash<QString, QString> seen;
    for (const QString &subject : QuestionBank::subjects()) {
        const auto texts = QuestionBank::decodeFile(readFile(sourceFolder() + '/' + subject + ".json"));
        QVERIFY(texts);
        for (const QString &t : *texts) {
            const QString key = normalised(t);
            // A repeat inside one file is caught too, since the earlier text is in the hash by
            // then.
            QVERIFY2(!seen.contains(key), qPrintable(QString("%1 repeats %2: %3").arg(subject, seen.value(key), t)));
            seen.insert(key, subject);
        }
    }
}

void TestShippedBank::loadsWholeBank()
{
    const QList<Question> bank = QuestionBank::load(installedFolder());
    QCOMPARE(bank.size(), 1200);
    QCOMPARE(bank.first().id, QStringLiteral("biology:0"));
    QCOMPARE(bank[119].id, QStringLiteral("biology:119"));
    // Ids count from 0 again in each subject: place 170 is 170 - 120 = 50 in the second one.
    QCOMPARE(bank[120].id, QStringLiteral("history:0"));
    QCOMPARE(bank[170].id, QStringLiteral("history:50"));
    QCOMPARE(bank.last().id, QStringLiteral("geography:119"));
}

QTEST_GUILESS_MAIN(TestShippedBank)
#include "tst_shipped_bank.moc"
