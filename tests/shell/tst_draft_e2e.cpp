// A half-typed answer across the end of the real app: typed into its window under a real X
// server (xdotool), then Quit, SIGTERM or a crash, and a second start. The draft is back under
// its question: Ctrl+Return there records it.
//
// The app answers pondlyctl through the machine-wide /tmp/pondly-debug-state.json, hence the
// pondly_snapshot lock; its window is found by its name, hence pondly_window_name.

#include "support/AppProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>

namespace {

const QString snapshotPath = QStringLiteral("/tmp/pondly-debug-state.json");

enum class End { QuitButton, Sigterm, Crash };

}

class TestDraftE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void draftOutlivesTheApp_data();
    void draftOutlivesTheApp();

private:
    QProcessEnvironment environment() const;
    QByteArray run(const QStringList &arguments, int *exitCode = nullptr) const;
    // Starts the app and returns its window's id once it answers.
    QByteArray startApp();
    QString draftPath() const { return m_home->filePath(QStringLiteral("data/Oxlet/draft.json")); }
    QString statePath() const { return m_home->filePath(QStringLiteral("data/Oxlet/state.json")); }

    QString m_xdotool;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_bus;
    QString m_busAddress;
    std::unique_ptr<QProcess> m_app;
};

void TestDraftE2E::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (m_xdotool.isEmpty())
        QSKIP("needs xdotool (make deps)");
    QVERIFY(QFileInfo(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly")).isExecutable());
}

void TestDraftE2E::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(makeHomeFolders(*m_home, {"data", "config", "cache", "runtime", "home"}));
    QFile::remove(snapshotPath);

    m_bus = std::make_unique<QProcess>();
    m_busAddress = startSessionBus(*m_bus, QStringLiteral("unix:path=") + m_home->filePath(QStringLiteral("bus")));
    QVERIFY(!m_busAddress.isEmpty());
}

void TestDraftE2E::cleanup()
{
    for (auto *process : {&m_app, &m_bus})
        stopProcess(*process);
    QFile::remove(snapshotPath);
    m_home.reset();
}

QProcessEnvironment TestDraftE2E::environment() const
{
    QProcessEnvironment env = privateEnvironment(*m_home, m_busAddress, QStringLiteral("xcb"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    // English words, so that the test knows where Quit is.
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

QByteArray TestDraftE2E::run(const QStringList &arguments, int *exitCode) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(m_xdotool, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

QByteArray TestDraftE2E::startApp()
{
    m_app = std::make_unique<QProcess>();
    m_app->setProcessEnvironment(environment());
    m_app->setStandardOutputFile(QProcess::nullDevice());
    m_app->start(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly"), {});
    if (!m_app->waitForStarted() || !waitUntilAnswers(*m_app, statePath(), environment()))
        return {};
    // Without a tray the panel is a window of its own, shown at start.
    int code = -1;
    const QByteArray window = run({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), QStringLiteral("^Pondly$")}, &code).split('\n').first();
    if (code != 0)
        return {};
    run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)});
    return window;
}

void TestDraftE2E::draftOutlivesTheApp_data()
{
    QTest::addColumn<End>("end");
    QTest::newRow("Quit, at once") << End::QuitButton;
    QTest::newRow("SIGTERM, at once") << End::Sigterm;
    QTest::newRow("a crash, after the delay") << End::Crash;
}

void TestDraftE2E::draftOutlivesTheApp()
{
    QFETCH(End, end);
    QByteArray window = startApp();
    QVERIFY(!window.isEmpty());
    const QString draft = QStringLiteral("Half an answer");
    int code = -1;
    run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), draft}, &code);
    QCOMPARE(code, 0);

    switch (end) {
    case End::QuitButton: {
        // Quit is the footer's last button, at the window's bottom right.
        const QList<QByteArray> geometry =
            run({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(window)}).split('\n');
        int width = 0;
        int height = 0;
        for (const QByteArray &line : geometry) {
            if (line.startsWith("WIDTH="))
                width = line.mid(6).toInt();
            if (line.startsWith("HEIGHT="))
                height = line.mid(7).toInt();
        }
        QVERIFY(width > 100 && height > 100);
        run({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(window),
             QString::number(width - 28), QString::number(height - 26), QStringLiteral("click"), QStringLiteral("1")},
            &code);
        QCOMPARE(code, 0);
        break;
    }
    case End::Sigterm:
        QCOMPARE(::kill(pid_t(m_app->processId()), SIGTERM), 0);
        break;
    case End::Crash:
        // What the delay wrote is all a crash leaves.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(draftPath()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(readFile(draftPath()).contains(draft.toUtf8()), 10000);
        QCOMPARE(::kill(pid_t(m_app->processId()), SIGKILL), 0);
        break;
    }
    // Nothing is asked: the draft is no unsaved answer.
    QVERIFY(m_app->waitForFinished(30000));
    if (end != End::Crash) {
        QCOMPARE(m_app->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app->exitCode(), 0);
    }
    QVERIFY(readFile(draftPath()).contains(draft.toUtf8()));
    QCOMPARE(QFileInfo(draftPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // The second start shows it under the same question: answering sends it.
    window = startApp();
    QVERIFY(!window.isEmpty());
    run({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+Return")}, &code);
    QCOMPARE(code, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(draftPath()), 10000);
    QCOMPARE(runCtl(environment(), {QStringLiteral("state")}).exitCode, 0);
    const QJsonArray history =
        QJsonDocument::fromJson(readFile(statePath())).object().value(QLatin1String("history")).toArray();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first()[QLatin1String("answer")].toString(), draft);
}

QTEST_GUILESS_MAIN(TestDraftE2E)
#include "tst_draft_e2e.moc"
