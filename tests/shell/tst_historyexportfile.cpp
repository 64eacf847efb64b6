// The panel's "Export…": the dialog opens in the user's Documents folder, the file it writes
// is readable by others (mode 0644, as pondlyctl export leaves it) and its path is handed on,
// for the panel to say where it went.

#include "support/StoreHistory.h"
#include "support/TestSupport.h"
#include "shell/HistoryExportFile.h"
#include "support/SessionParts.h"
#include "model/HistoryExport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

class TestHistoryExportFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startFolder_data();
    void startFolder();
    void dialogWritesAndSaysWhere();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_oldHome;
    mode_t m_oldMask = 0;
};

void TestHistoryExportFile::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath(QStringLiteral("config"))));
    // Whatever the user's umask, the export is the same.
    m_oldMask = ::umask(077);
}

void TestHistoryExportFile::cleanup()
{
    ::umask(m_oldMask);
    qputenv("HOME", m_oldHome);
    qunsetenv("XDG_CONFIG_HOME");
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
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
    QCOMPARE(HistoryExportFile::startFolder(), documentsExists ? documents : m_home->path());
}

void TestHistoryExportFile::dialogWritesAndSaysWhere()
{
    const QString documents = m_home->filePath(QStringLiteral("Documents"));
    QVERIFY(QDir().mkpath(documents));
    StoreFixture f;
    f.clock->now = march7Noon;
    f.writeBank(QStringLiteral("biology"), {QStringLiteral("What is a gene?"), QStringLiteral("What do ribosomes make?")});
    Session store(f.environment());
    QVERIFY(!store.day().recordAnswer(QStringLiteral("A stretch of DNA.")).address.isEmpty());

    // Answers the dialog as a user would: sees where it opened, saves under the name it offers.
    QString openedIn;
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        openedIn = dialog->directory().absolutePath();
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    answer.start();
    QStringList saved;
    QWidget parent;
    HistoryExportFile::exportWithDialog(store.history(), &parent, [&](const QString &path) { saved.append(path); });

    QCOMPARE(openedIn, documents);
    const QString path = documents + QLatin1String("/pondly-answers.md");
    QTRY_COMPARE(saved, QStringList{path});
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0644));
    QCOMPARE(readFile(path), HistoryExport::markdown(historyOf(store)));
}

QTEST_MAIN(TestHistoryExportFile)
#include "tst_historyexportfile.moc"
