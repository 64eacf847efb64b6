// The verdict from a model with the real app: settings.ini turns it on and names a fake model
// server on loopback; answers come through pondlyctl, the grade through pondlyctl grade and the
// state file. A quit while a grade runs leaves the answer on disk and ends within the bound.
//
// The app answers pondlyctl through the machine-wide /tmp/pondly-debug-state.json, hence the
// pondly_snapshot lock.

#include "shell/FakeModelServerProcess.h"
#include "support/AppProcess.h"
#include "engine/persist/QuitBound.h"

#include <QJsonArray>
#include <QSettings>

#include <csignal>

namespace {
// Shared by every app on the machine, not kept under the test's own home, so init() and cleanup()
// both remove it: a leftover from one run must not be there when the next app starts.
const QString snapshotPath = QStringLiteral("/tmp/pondly-debug-state.json");
}

// Each test runs its own app with a fresh home and session bus, while one fake model server serves
// them all. The model name passed to startApp() picks the case: "good" yields a grade, "nosuch" a
// failure, and "neverends" a grade that stays pending. Results are checked twice, in what
// pondlyctl prints and in the record saved on disk.
class GraderE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void answerIsGradedAndKept();
    void gradeSaysWhyThereIsNone();
    void quitWhileAGradeRuns();

private:
    bool startApp(const QString &server, const QString &model);
    QProcessEnvironment environment() const;
    QJsonObject savedRecord(qsizetype i) const;
    QString statePath() const { return m_home->filePath(QStringLiteral("data/Oxlet/state.json")); }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_bus;
    QString m_busAddress;
    std::unique_ptr<QProcess> m_app;
    // Started by the first init() and left running by cleanup(), so its request log spans tests.
    FakeServer m_server;
};

void GraderE2E::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(makeHomeFolders(*m_home, {"data", "config/pondly", "cache", "runtime", "home"}));
    QFile::remove(snapshotPath);
    m_bus = std::make_unique<QProcess>();
    m_busAddress = startSessionBus(*m_bus);
    QVERIFY(!m_busAddress.isEmpty());
    // Port 0 means not started yet; later tests reuse the running server.
    if (m_server.port == 0)
        QVERIFY(m_server.start(QStringLiteral("ollama")));
}

void GraderE2E::cleanup()
{
    // Both processes end before m_home is reset, because that deletes the folder they work in.
    for (auto *process : {&m_app, &m_bus})
        stopProcess(*process);
    QFile::remove(snapshotPath);
    m_home.reset();
}

// The app and each pondlyctl run get the same environment, so they share one home and bus. English
// is forced because the tests match words in the error output.
QProcessEnvironment GraderE2E::environment() const
{
    QProcessEnvironment env = privateEnvironment(*m_home, m_busAddress, QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    return env;
}

bool GraderE2E::startApp(const QString &server, const QString &model)
{
    {
        // As a hand edit would: read at start like the other settings.
        QSettings settings(m_home->filePath(QStringLiteral("config/pondly/settings.ini")), QSettings::IniFormat);
        // These values reach the disk at the latest when settings is destroyed at the end of this
        // block, before the app starts and reads them.
        settings.setValue(QStringLiteral("grader/enabled"), true);
        settings.setValue(QStringLiteral("grader/server"), server);
        settings.setValue(QStringLiteral("grader/model"), model);
    }
    const QString app = makeBundle(m_home->filePath(QStringLiteral("bundle")), threeSubjectBank());
    if (app.isEmpty())
        return false;
    m_app = std::make_unique<QProcess>();
    m_app->setProcessEnvironment(environment());
    m_app->setStandardOutputFile(QProcess::nullDevice());
    m_app->setStandardErrorFile(m_home->filePath(QStringLiteral("stderr.txt")));
    m_app->start(app, {});
    return m_app->waitForStarted() && waitUntilAnswers(*m_app, statePath(), environment());
}

// A missing file, broken JSON or an index past the end gives an empty object, so callers can poll.
// A check that a key is absent would pass on that too, so the tests check the answer as well.
QJsonObject GraderE2E::savedRecord(qsizetype i) const
{
    QFile file(statePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("history").toArray().at(i).toObject();
}

void GraderE2E::answerIsGradedAndKept()
{
    QVERIFY(startApp(m_server.base(), QStringLiteral("good")));
    const CtlRun answered = runCtl(environment(), {QStringLiteral("answer"), QStringLiteral("Light scatters off air")});
    QCOMPARE(answered.exitCode, 0);
    // The hook's reply is as it always was.
    QCOMPARE(QJsonDocument::fromJson(answered.out).object().keys(), (QStringList{"menuTitle", "wouldOpen"}));
    // Read without polling: the answer must be on disk by the time pondlyctl returns.
    QCOMPARE(savedRecord(0).value("answer").toString(), QStringLiteral("Light scatters off air"));
    CtlRun grade;
    // Exit code 0 means a grade exists. The assignment inside the condition keeps the successful
    // run's output for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((grade = runCtl(environment(), {QStringLiteral("grade")})).exitCode == 0, 20000);
    const QJsonObject printed = QJsonDocument::fromJson(grade.out).object();
    // QJsonObject returns its keys sorted, so the expected list must be alphabetical.
    QCOMPARE(printed.keys(), (QStringList{"date", "missed", "model", "remember", "verdict"}));
    QCOMPARE(printed.value("verdict").toString(), QStringLiteral("partly"));
    QCOMPARE(printed.value("model").toString(), QStringLiteral("good"));
    // The grade may be printed before it is saved, so the file is polled separately.
    QTRY_VERIFY_WITH_TIMEOUT(savedRecord(0).contains("grade"), 10000);
    const QJsonObject record = savedRecord(0);
    QCOMPARE(record.value("grade").toObject(), printed);
    QCOMPARE(record.value("answer").toString(), QStringLiteral("Light scatters off air"));
    // A suggestion, until the user confirms it.
    QVERIFY(!record.contains("verdict"));
    // This test runs first on the shared server, so the count is its own: repeated grade calls
    // must not ask the model again.
    QCOMPARE(m_server.requests().size(), 1);
    // The export carries it.
    const CtlRun csv = runCtl(environment(), {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv")});
    QCOMPARE(csv.exitCode, 0);
    // The comma and the line end pin this text as the row's whole last field, unquoted.
    QVERIFY(csv.out.contains(",Short waves scatter most.\r\n"));
}

void GraderE2E::gradeSaysWhyThereIsNone()
{
    QVERIFY(startApp(m_server.base(), QStringLiteral("nosuch")));
    CtlRun none = runCtl(environment(), {QStringLiteral("grade")});
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.err.contains("no grade yet"), none.err.constData());
    QCOMPARE(runCtl(environment(), {QStringLiteral("answer"), QStringLiteral("one")}).exitCode, 0);
    CtlRun failed;
    // Polls the text, since exit code 1 also covers no grade yet and still grading.
    QTRY_VERIFY_WITH_TIMEOUT((failed = runCtl(environment(), {QStringLiteral("grade")})).err.contains("failed"), 20000);
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(failed.err.contains("grading failed: no such model"), failed.err.constData());
    QCOMPARE(savedRecord(0).value("answer").toString(), QStringLiteral("one"));
    QVERIFY(!savedRecord(0).contains("grade"));
}

void GraderE2E::quitWhileAGradeRuns()
{
    QVERIFY(startApp(m_server.base(), QStringLiteral("neverends")));
    QCOMPARE(runCtl(environment(), {QStringLiteral("answer"), QStringLiteral("Light scatters")}).exitCode, 0);
    CtlRun grading = runCtl(environment(), {QStringLiteral("grade")});
    QCOMPARE(grading.exitCode, 1);
    QVERIFY2(grading.err.contains("still grading"), grading.err.constData());
    QCOMPARE(::kill(pid_t(m_app->processId()), SIGTERM), 0);
    // The app gets its own quit bound plus five seconds of slack for a slow machine.
    QVERIFY(m_app->waitForFinished(quitBoundMs + 5000));
    // Dying from the signal itself would count as a crash exit, so this shows that the app handled
    // SIGTERM and quit by itself.
    QCOMPARE(m_app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(savedRecord(0).value("answer").toString(), QStringLiteral("Light scatters"));
    QVERIFY(!savedRecord(0).contains("grade"));
}

QTEST_GUILESS_MAIN(GraderE2E)
#include "tst_grader_e2e.moc"
