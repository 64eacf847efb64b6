#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

// The data folder as the system names it, in bytes: a path that is not UTF-8 (an old system's
// Latin-1 home folder) is refused in one line, never saved to under a look-alike name.
class tst_DataFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathIsTakenAsTheSystemGivesIt_data();
    void pathIsTakenAsTheSystemGivesIt();
};

void tst_DataFolder::pathIsTakenAsTheSystemGivesIt_data()
{
    QTest::addColumn<QByteArray>("name");  // a folder below the temporary one, in bytes
    QTest::addColumn<bool>("viaHome");     // HOME set to it, XDG_DATA_HOME unset
    QTest::addColumn<bool>("refused");
    QTest::newRow("Latin-1 data folder") << QByteArray("caf\xe9") << false << true;
    QTest::newRow("Latin-1 home folder") << QByteArray("caf\xe9") << true << true;
    QTest::newRow("UTF-8 data folder") << QByteArray("caf\xc3\xa9") << false << false;
    QTest::newRow("UTF-8 home folder") << QByteArray("caf\xc3\xa9") << true << false;
}

void tst_DataFolder::pathIsTakenAsTheSystemGivesIt()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, viaHome);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    const QByteArray folder = base + '/' + name;
    QVERIFY(QDir().mkpath(dir.path() + QLatin1String("/runtime")));
    QFile::setPermissions(dir.path() + QLatin1String("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Bytes, not QStrings: QProcess hands this process's environment on as it is.
    const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_DATA_HOME")};
    ::setenv("HOME", viaHome ? folder.constData() : base.constData(), 1);
    if (viaHome)
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", folder.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base + "/runtime").constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QProcess pondly;
    pondly.setProcessChannelMode(QProcess::SeparateChannels);
    pondly.start(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly"), {});
    QVERIFY(pondly.waitForStarted());
    ::setenv("HOME", saved[0].constData(), 1);
    if (saved[1].isNull())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", saved[1].constData(), 1);

    const QByteArray stateFile = folder + (viaHome ? "/.local/share" : "") + "/Oxlet/state.json";
    if (refused) {
        QVERIFY(pondly.waitForFinished(10000));
        QCOMPARE(pondly.exitCode(), 2);
        const QByteArray said = pondly.readAllStandardError();
        QCOMPARE(said.count('\n'), 1);
        QVERIFY2(said.contains("not valid UTF-8"), said.constData());
        // Nothing saved anywhere: not in the folder, not in a look-alike.
        QVERIFY(!QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).contains(QStringLiteral("caf\ufffd")));
        QVERIFY(!QFile::exists(QFile::decodeName(stateFile)));
    } else {
        // The new day's questions are saved at start, in the folder named.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QFile::decodeName(stateFile)), 10000);
        pondly.kill();
        pondly.waitForFinished(5000);
    }
}

QTEST_GUILESS_MAIN(tst_DataFolder)
#include "tst_datafolder.moc"
