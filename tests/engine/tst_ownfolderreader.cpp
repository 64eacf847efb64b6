#include "engine/bank/OwnFolderReader.h"
#include "model/QuestionKey.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestOwnFolderReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOnAWorkerWhenTheFilesChange();
    void readNowDropsTheReadingOnItsWay();
};

namespace {
QStringList textsOf(const QSignalSpy &spy)
{
    QStringList texts;
    for (const Question &q : spy.last().at(0).value<OwnQuestions::Folder>().questions)
        texts.append(q.text);
    return texts;
}
}

// The first reading always tells, a later one only when a file changed, and only then on a
// worker; a folder that is not there reads as empty.
void TestOwnFolderReader::readsOnAWorkerWhenTheFilesChange()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("own");
    OwnFolderReader reader(folder);
    QSignalSpy changed(&reader, &OwnFolderReader::changed);
    reader.refresh();
    QVERIFY(reader.isReading());
    QTRY_COMPARE(changed.size(), 1);
    QVERIFY(textsOf(changed).isEmpty());

    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + "/latin.json", R"(["Amo, amas?", "Veni, vidi?"])");
    reader.refresh();
    reader.refresh(); // one reading at a time
    QTRY_COMPARE(changed.size(), 2);
    QCOMPARE(textsOf(changed), (QStringList{"Amo, amas?", "Veni, vidi?"}));
    QCOMPARE(changed.last().at(0).value<OwnQuestions::Folder>().questions.first().id,
             QuestionKey::ownId("latin", "Amo, amas?"));

    // Nothing changed: the look alone, and no worker woken (an idle minute costs no thread).
    reader.refresh();
    QVERIFY(!reader.isReading());
    QVERIFY(reader.waitForReading(10000));
    QCOMPARE(changed.size(), 2);

    writeFile(folder + "/latin.json", R"(["Amo, amas, amat?"])");
    reader.refresh();
    QVERIFY(reader.waitForReading(10000));
    QCOMPARE(changed.size(), 3);
    QCOMPARE(textsOf(changed), QStringList{"Amo, amas, amat?"});
}

void TestOwnFolderReader::readNowDropsTheReadingOnItsWay()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("greek.json"), R"(["Alpha?"])");
    OwnFolderReader reader(dir.path());
    QSignalSpy changed(&reader, &OwnFolderReader::changed);
    reader.refresh();
    QVERIFY(QFile::remove(dir.filePath("greek.json")));
    reader.readNow();
    QVERIFY(!reader.isReading());
    QCOMPARE(changed.size(), 1);
    QVERIFY(textsOf(changed).isEmpty());
    // What the dropped reading found does not come after.
    QTest::qWait(50);
    QCOMPARE(changed.size(), 1);
}

QTEST_GUILESS_MAIN(TestOwnFolderReader)
#include "tst_ownfolderreader.moc"
