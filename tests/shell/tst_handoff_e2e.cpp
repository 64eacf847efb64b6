// The hand-off of the real app under a real X server: an answer typed into the panel goes to
// whatever xdg-open PATH offers, and when there is none, or it fails, the prompt is on the
// desktop's clipboard (read back with xclip) and the app says so.
//
// The app answers pondlyctl through the machine-wide /tmp/pondly-debug-state.json, hence the
// pondly_snapshot lock.

#include "engine/HandOff.h"
#include "support/AppProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

const QString snapshotPath = QStringLiteral("/tmp/pondly-debug-state.json");

enum class Opener { Fails, Missing, Succeeds };

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

class TestHandOffE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void handOff_data();
    void handOff();

private:
    QProcessEnvironment environment() const;
    QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr) const;
    QByteArray clipboard() const { return run(m_xclip, {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}); }

    QString m_xdotool;
    QString m_xclip;
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_path;
    std::unique_ptr<QProcess> m_bus;
    QString m_busAddress;
    std::unique_ptr<QProcess> m_app;
    std::unique_ptr<QProcess> m_clipboardOwner;
};

void TestHandOffE2E::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    m_xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (m_xdotool.isEmpty() || m_xclip.isEmpty())
        QSKIP("needs xdotool and xclip (make deps)");
    QVERIFY(QFileInfo(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly")).isExecutable());
}

void TestHandOffE2E::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    for (const char *folder : {"data", "config", "cache", "runtime", "home", "bin"})
        QVERIFY(QDir().mkpath(m_home->filePath(QString::fromLatin1(folder))));
    QVERIFY(::chmod(QFile::encodeName(m_home->filePath(QStringLiteral("runtime"))).constData(), 0700) == 0);
    QFile::remove(snapshotPath);

    m_busAddress = QStringLiteral("unix:path=") + m_home->filePath(QStringLiteral("bus"));
    m_bus = std::make_unique<QProcess>();
    m_bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--address=") + m_busAddress,
                                                  QStringLiteral("--print-address=1")});
    QVERIFY(m_bus->waitForStarted());
    while (!m_bus->canReadLine())
        QVERIFY(m_bus->waitForReadyRead(10000));
}

void TestHandOffE2E::cleanup()
{
    for (auto *process : {&m_app, &m_clipboardOwner, &m_bus}) {
        if (*process) {
            (*process)->kill();
            (*process)->waitForFinished();
            process->reset();
        }
    }
    QFile::remove(snapshotPath);
    m_home.reset();
}

QProcessEnvironment TestHandOffE2E::environment() const
{
    QProcessEnvironment env = privateEnvironment(*m_home, m_busAddress, QStringLiteral("xcb"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    return env;
}

QByteArray TestHandOffE2E::run(const QString &program, const QStringList &arguments, int *exitCode) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

void TestHandOffE2E::handOff_data()
{
    QTest::addColumn<Opener>("opener");
    QTest::addColumn<int>("answerLength");
    QTest::newRow("xdg-open exits 4") << Opener::Fails << 0;
    QTest::newRow("no xdg-open on PATH") << Opener::Missing << 0;
    QTest::newRow("xdg-open opens") << Opener::Succeeds << 0;
    QTest::newRow("xdg-open opens, long answer") << Opener::Succeeds << 9000;
}

void TestHandOffE2E::handOff()
{
    QFETCH(Opener, opener);
    QFETCH(int, answerLength);

    // The fake opener records its arguments; the app's PATH holds nothing else.
    const QString bin = m_home->filePath(QStringLiteral("bin"));
    const QString record = m_home->filePath(QStringLiteral("opened"));
    if (opener != Opener::Missing) {
        QFile script(bin + QLatin1String("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > '%1.tmp' && /bin/mv '%1.tmp' '%1'\nexit %2\n")
                         .arg(record)
                         .arg(opener == Opener::Fails ? 4 : 0)
                         .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    QProcessEnvironment appEnv = environment();
    appEnv.insert(QStringLiteral("PATH"), bin);

    m_app = std::make_unique<QProcess>();
    m_app->setProcessEnvironment(appEnv);
    m_app->setStandardOutputFile(QProcess::nullDevice());
    m_app->start(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly"), {});
    QVERIFY(m_app->waitForStarted());
    const QString statePath = m_home->filePath(QStringLiteral("data/Oxlet/state.json"));
    const bool answers = waitUntilAnswers(*m_app, statePath, environment());
    if (!answers)
        qDebug("the app does not answer; it said: %s", m_app->readAllStandardError().constData());
    QVERIFY(answers);
    const QJsonObject state = QJsonDocument::fromJson(readAll(snapshotPath)).object();
    const Question question{QString(), state.value(QLatin1String("currentSubject")).toString(),
                            state.value(QLatin1String("currentQuestion")).toString()};
    QVERIFY(!question.text.isEmpty());

    // Without a tray the panel is a window of its own, shown at start.
    int code = -1;
    const QByteArray window = run(m_xdotool, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--name"), QStringLiteral("^Pondly$")}, &code).split('\n').first();
    QCOMPARE(code, 0);
    QVERIFY(!window.isEmpty());

    // The answer arrives through the clipboard (typing 9,000 characters takes long) and Ctrl+V.
    const QString answer = answerLength > 0 ? QString(answerLength, QLatin1Char('w'))
                                            : QStringLiteral("Proteins, from the code the messenger RNA carries.");
    m_clipboardOwner = std::make_unique<QProcess>();
    m_clipboardOwner->setProcessEnvironment(environment());
    m_clipboardOwner->start(m_xclip, {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    QVERIFY(m_clipboardOwner->waitForStarted());
    m_clipboardOwner->write(answer.toUtf8());
    m_clipboardOwner->closeWriteChannel();
    QTRY_COMPARE_WITH_TIMEOUT(clipboard(), answer.toUtf8(), 10000);

    run(m_xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)}, &code);
    QCOMPARE(code, 0);
    run(m_xdotool, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+v")}, &code);
    QCOMPARE(code, 0);
    QTest::qWait(300);
    run(m_xdotool, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+Return")}, &code);
    QCOMPARE(code, 0);

    const QString prompt = HandOff::prompt(question, answer);
    const QByteArray address = HandOff::address(QStringLiteral(PONDLY_CHAT_URL), prompt).toEncoded();
    const QByteArray bare = HandOff::bareAddress(QStringLiteral(PONDLY_CHAT_URL)).toEncoded();
    const bool long_ = address.size() > HandOff::maxAddressBytes;
    QCOMPARE(long_, answerLength > 0);

    // Recorded in any case.
    QTRY_COMPARE_WITH_TIMEOUT(runCtl(environment(), {QStringLiteral("state")}).exitCode, 0, 30000);
    QCOMPARE(QJsonDocument::fromJson(readAll(snapshotPath)).object().value(QLatin1String("historyCount")).toInt(), 1);

    if (opener != Opener::Missing) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 30000);
        QCOMPARE(readAll(record), long_ ? bare : address);
    }
    if (opener == Opener::Succeeds && !long_) {
        // The browser took it: the clipboard is left alone.
        QTest::qWait(500);
        QCOMPARE(clipboard(), answer.toUtf8());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), prompt.toUtf8(), 30000);
    }
    QCOMPARE(m_app->state(), QProcess::Running);

    m_app->terminate();
    QVERIFY(m_app->waitForFinished(30000));
    const QByteArray errors = m_app->readAllStandardError();
    QCOMPARE(errors.contains("pondly: could not open the browser"), opener != Opener::Succeeds);
}

QTEST_GUILESS_MAIN(TestHandOffE2E)
#include "tst_handoff_e2e.moc"
