#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Every run gets its own XDG folders; the real pondly is started in them as a user would.
class tst_SingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void secondStartShowsTheFirst();
    void secondStartOfTheRealApp();
    void otherDataFolderIsAnotherInstance();
    void staleSocketAndLock();
    void socketFolderIsPrivate();

private:
    QString dataFolder() const { return m_home->path() + QLatin1String("/data"); }
    QProcessEnvironment environment() const;
    QProcess *startPondly(const QProcessEnvironment &env);

    std::unique_ptr<QTemporaryDir> m_home;
    QList<QProcess *> m_processes;
};

void tst_SingleInstance::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    for (const char *sub : {"data", "config", "cache", "runtime"})
        QVERIFY(QDir(m_home->path()).mkpath(QLatin1String(sub)));
    QVERIFY(QFile::setPermissions(m_home->path() + QLatin1String("/runtime"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_home->path() + QLatin1String("/runtime")));
}

void tst_SingleInstance::cleanup()
{
    for (QProcess *p : m_processes) {
        p->kill();
        p->waitForFinished(5000);
        delete p;
    }
    m_processes.clear();
}

QProcessEnvironment tst_SingleInstance::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->path() + QLatin1String("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home->path() + QLatin1String("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->path() + QLatin1String("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Off the session bus, so the automation tests running beside us never hear these apps.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QLatin1String("unix:path=") + m_home->path() + QLatin1String("/no-bus"));
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

QProcess *tst_SingleInstance::startPondly(const QProcessEnvironment &env)
{
    auto *p = new QProcess;
    m_processes.append(p);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly"), {});
    return p;
}

void tst_SingleInstance::secondStartShowsTheFirst()
{
    SingleInstance first(dataFolder());
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    QCOMPARE(first.start(), SingleInstance::Role::Primary);

    // The event loop must run here to answer, so no blocking wait.
    QProcess *second = startPondly(environment());
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 10000);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(shown.count(), 1);
}

void tst_SingleInstance::secondStartOfTheRealApp()
{
    QProcess *first = startPondly(environment());
    QVERIFY(first->waitForStarted());
    const QString socket = SingleInstance::socketPath(dataFolder());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);

    QProcess *second = startPondly(environment());
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);

    // The first keeps answering: a later start is sent away as well.
    QProcess *third = startPondly(environment());
    QVERIFY(third->waitForFinished(10000));
    QCOMPARE(third->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_SingleInstance::otherDataFolderIsAnotherInstance()
{
    SingleInstance first(dataFolder());
    QCOMPARE(first.start(), SingleInstance::Role::Primary);
    QTemporaryDir otherData;
    SingleInstance other(otherData.path());
    QCOMPARE(other.start(), SingleInstance::Role::Primary);
    QVERIFY(SingleInstance::socketPath(otherData.path()) != SingleInstance::socketPath(dataFolder()));
    // The same folder by another spelling is the same instance.
    QCOMPARE(SingleInstance::socketPath(dataFolder() + QLatin1String("/./")), SingleInstance::socketPath(dataFolder()));
}

void tst_SingleInstance::staleSocketAndLock()
{
    // A pondly killed without a chance to clean up leaves its lock and socket behind.
    QProcess *crashed = startPondly(environment());
    const QString socket = SingleInstance::socketPath(dataFolder());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
    crashed->kill();
    QVERIFY(crashed->waitForFinished(5000));
    QVERIFY(QFile::exists(socket));

    SingleInstance next(dataFolder());
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    QCOMPARE(next.start(), SingleInstance::Role::Primary);
    QProcess *second = startPondly(environment());
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 10000);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(shown.count(), 1);
}

void tst_SingleInstance::socketFolderIsPrivate()
{
    SingleInstance instance(dataFolder());
    QCOMPARE(instance.start(), SingleInstance::Role::Primary);
    struct stat st{};
    QCOMPARE(::lstat(QFile::encodeName(SingleInstance::socketFolder()).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_mode & 077, 0u);

    // A runtime folder others may enter is not used.
    const QString open = m_home->path() + QLatin1String("/open-runtime");
    QVERIFY(QDir().mkpath(open));
    QVERIFY(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    QVERIFY(!SingleInstance::socketFolder().startsWith(open));
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
