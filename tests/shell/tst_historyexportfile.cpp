// The panel's "Export…": the dialog opens in the user's Documents folder, the file it writes
// is readable by others (mode 0644, as pondlyctl export leaves it) and its path is handed on,
// for the panel to say where it went.

#include "support/FileDialogAnswerer.h"
#include "support/SessionHistory.h"
#include "support/TestSupport.h"
#include "shell/HistoryExportFile.h"
#include "support/SessionParts.h"
#include "model/HistoryExport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

// Checks HistoryExportFile at two levels: its small helpers directly, from tables of rows, and
// exportWithDialog() through a QFileDialog that a FileDialogAnswerer fills in. Qt Test runs init()
// before and cleanup() after each row, so every row gets a fresh temporary home and the same
// strict umask. The dialog tests record an answer in a Session, export its history and compare the
// file's bytes with what HistoryExport makes of the same records. The written path comes back
// through a callback, which they wait for before looking at the file.
class TestHistoryExportFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startFolder_data();
    void startFolder();
    void dialogWritesAndSaysWhere();
    void formatFor_data();
    void formatFor();
    void dialogFollowsTheTypedNameAndReopensOnIt();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_oldHome;
    // The umask belongs to the whole process, so what init() replaced is kept here for cleanup()
    // to put back.
    mode_t m_oldMask = 0;
};

void TestHistoryExportFile::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home->path()));
    // Qt looks for user-dirs.dirs in this folder, which does not exist yet. The developer's own
    // file therefore cannot move Documents out of the temporary home.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath(QStringLiteral("config"))));
    // Whatever the user's umask, the export is the same.
    m_oldMask = ::umask(077);
}

void TestHistoryExportFile::cleanup()
{
    ::umask(m_oldMask);
    qputenv("HOME", m_oldHome);
    qunsetenv("XDG_CONFIG_HOME");
    // Deletes the folder, after HOME has stopped pointing into it.
    m_home.reset();
}

void TestHistoryExportFile::startFolder_data()
{
    QTest::addColumn<bool>("documentsExists");
    QTest::newRow("Documents") << true;
    QTest::newRow("no Documents yet: home") << false;
}

void TestHistoryExportFile::startFolder()
{
    QFETCH(bool, documentsExists);
    const QString documents = m_home->filePath(QStringLiteral("Documents"));
    if (documentsExists)
        QVERIFY(QDir().mkpath(documents));
    // writableLocation() names the folder whether or not it exists, so in the second row the
    // fallback to home has to come from startFolder() itself.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
    QCOMPARE(HistoryExportFile::startFolder(), documentsExists ? documents : m_home->path());
}

void TestHistoryExportFile::dialogWritesAndSaysWhere()
{
    const QString documents = m_home->filePath(QStringLiteral("Documents"));
    QVERIFY(QDir().mkpath(documents));
    SessionFixture f;
    f.clock->now = march7Noon;
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("What is a gene?"), QStringLiteral("What do ribosomes make?")});
    Session store(f.environment());
    // Gives the export a record to write; without one the comparison of contents below would prove
    // little.
    QVERIFY(!store.day().recordAnswer(QStringLiteral("A stretch of DNA.")).address.isEmpty());

    // Answers the dialog as a user would: sees where it opened, saves under the name it offers.
    QString openedIn;
    const FileDialogAnswerer answer([&](QFileDialog *dialog) {
        openedIn = dialog->directory().absolutePath();
        // Queued, so that the dialog is accepted from its event loop after this callback has
        // returned, not in the middle of it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    QStringList saved;
    QWidget parent;
    HistoryExportFile::exportWithDialog(store.history(), &parent, {}, [&](const QString &path) { saved.append(path); });

    QCOMPARE(openedIn, documents);
    const QString path = documents + QLatin1String("/pondly-answers.md");
    // Polls, so a path handed on after exportWithDialog() has returned counts too. The checks
    // below need the file to be there.
    QTRY_COMPARE(saved, QStringList{path});
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits of st_mode. Under the umask 077 a file created with 0666
    // would end up as 0600, so 0644 cannot come from the default creation mode.
    QCOMPARE(info.st_mode & 0777, mode_t(0644));
    QCOMPARE(readFile(path), HistoryExport::markdown(historyOf(store)));
}

// A known extension in the typed name decides the format, in upper or lower case; otherwise the
// filter does. A suffix is added only to a name without one: "mine" with Csv becomes "mine.csv",
// while "answers.v2" with Json keeps its name and is written as JSON.
void TestHistoryExportFile::formatFor_data()
{
    using Format = HistoryExport::Format;
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Format>("filter");
    QTest::addColumn<Format>("written");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension: the filter's") << "mine" << Format::Csv << Format::Csv << "mine.csv";
    QTest::newRow("csv typed, Markdown selected") << "mine.csv" << Format::Markdown << Format::Csv << "mine.csv";
    QTest::newRow("upper case") << "MINE.JSON" << Format::Markdown << Format::Json << "MINE.JSON";
    QTest::newRow("md typed, CSV selected") << "notes.md" << Format::Csv << Format::Markdown << "notes.md";
    QTest::newRow("txt is Anki's") << "deck.txt" << Format::Json << Format::Anki << "deck.txt";
    QTest::newRow("an extension of no format: the filter's") << "answers.v2" << Format::Json << Format::Json << "answers.v2";
    // Only the last part of the path may be searched for an extension: the last dot of the whole
    // path is in "my.notes".
    QTest::newRow("a dotted folder, no extension") << "/home/ada/my.notes/answers" << Format::Json << Format::Json
                                                   << "/home/ada/my.notes/answers.json";
}

void TestHistoryExportFile::formatFor()
{
    QFETCH(QString, typed);
    QFETCH(HistoryExport::Format, filter);
    QFETCH(HistoryExport::Format, written);
    QFETCH(QString, saved);
    const QString chosen = HistoryExportFile::filterOf(filter);
    // The dialog knows the format only as filter text, so that text must lead back to the format
    // it was made from.
    QCOMPARE(HistoryExportFile::formatOf(chosen), filter);
    QCOMPARE(HistoryExportFile::formatFor(typed, chosen), written);
    // Takes the format decided on, not the one the filter stands for; the two differ when the
    // typed extension overrules the filter.
    QCOMPARE(HistoryExportFile::withSuffix(typed, written), saved);
}

void TestHistoryExportFile::dialogFollowsTheTypedNameAndReopensOnIt()
{
    const QString documents = m_home->filePath(QStringLiteral("Documents"));
    QVERIFY(QDir().mkpath(documents));
    const QString settings = m_home->filePath(QStringLiteral("config/pondly/settings.ini"));
    SessionFixture f;
    f.clock->now = march7Noon;
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("What is a gene?"), QStringLiteral("What do ribosomes make?")});
    Session store(f.environment());
    QVERIFY(store.day().recordAnswer(QStringLiteral("A stretch of DNA.")).recorded);

    // Each time the dialog opens: what it offers, then the name typed, with Markdown selected.
    struct Offered
    {
        QString filter, name;
    };
    QList<Offered> offered;
    const FileDialogAnswerer answer([&](QFileDialog *dialog) {
        const QStringList files = dialog->selectedFiles();
        // Read before anything is changed below, so that it holds the dialog's own offer.
        offered.append({dialog->selectedNameFilter(), files.isEmpty() ? QString() : QFileInfo(files.first()).fileName()});
        // Comes before the typing, since a change of type can rename the suggestion in the name
        // field.
        dialog->selectNameFilter(HistoryExportFile::filterOf(HistoryExport::Format::Markdown));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->selectAll();
        // This opening is already in the list, so size 1 means the first dialog and 2 the second.
        QTest::keyClicks(name, offered.size() == 1 ? QStringLiteral("mine.csv") : QStringLiteral("again.csv"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    QStringList saved;
    QWidget parent;
    for (int i = 0; i < 2; ++i) {
        HistoryExportFile::exportWithDialog(store.history(), &parent, settings, [&](const QString &path) { saved.append(path); });
        // Waits for each export to finish before the next dialog opens, which has to see the
        // format the first one remembered.
        QTRY_COMPARE(saved.size(), i + 1);
    }
    const QString path = documents + QLatin1String("/mine.csv");
    // Both names keep .csv although Markdown was selected each time: the typed extension wins.
    QCOMPARE(saved, (QStringList{path, documents + QLatin1String("/again.csv")}));
    QCOMPARE(readFile(path), HistoryExport::csv(historyOf(store)));
    QCOMPARE(offered.size(), 2);
    QCOMPARE(offered.at(0).filter, HistoryExportFile::filterOf(HistoryExport::Format::Markdown));
    QCOMPARE(offered.at(0).name, QStringLiteral("pondly-answers.md"));
    // The second time it opens on the format written the first time.
    QCOMPARE(offered.at(1).filter, HistoryExportFile::filterOf(HistoryExport::Format::Csv));
    // The remembered format changes the extension offered, but the base name is the standard one
    // again, not the "mine" typed before.
    QCOMPARE(offered.at(1).name, QStringLiteral("pondly-answers.csv"));
    QCOMPARE(HistoryExportFile::lastFormat(settings), HistoryExport::Format::Csv);
}

// The .moc file is included because the Q_OBJECT class is declared in this source file and not in
// a header.
QTEST_MAIN(TestHistoryExportFile)
#include "tst_historyexportfile.moc"
