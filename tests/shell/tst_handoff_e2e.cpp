// The hand-off of the real app under a real X server: an answer typed into the panel goes to
// whatever xdg-open PATH offers, and when there is none, or it fails, the prompt is on the
// desktop's clipboard (read back with xclip) and the app says so.
//
// The app answers pondlyctl through the machine-wide /tmp/pondly-debug-state.json, hence the
// pondly_snapshot lock.

#include "engine/handoff/HandOff.h"
#include "support/AppProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

const QString snapshotPath = QStringLiteral("/tmp/pondly-debug-state.json");

enum class Opener { Fails, Missing, Succeeds };

// Whether someone owns the selection on that X server: a clipboard manager owns CLIPBOARD_MANAGER.
bool selectionOwned(const QString &display, const char *selection)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(connection)) {
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(selection)), selection), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t *owner =
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return owned;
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
    void promptOutlivesTheAppWithAClipboardManager();

private:
    QProcessEnvironment environment() const;
    QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr, int timeoutMs = 30000) const;
    // A fake xdg-open in bin that runs script.
    static bool writeOpener(const QString &bin, const QByteArray &script);
    // Starts the app with nothing but bin on its PATH.
    bool startApp(const QString &bin);
    // A read while the clipboard changes hands may get no answer: given up after a while, to be asked again.
    QByteArray clipboard() const
    {
        return run(m_xclip, {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}, nullptr, 5000);
    }

    QString m_xdotool;
    QString m_xclip;
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_path;
    std::unique_ptr<QProcess> m_bus;
    QString m_busAddress;
    std::unique_ptr<QProcess> m_app;
    std::unique_ptr<QProcess> m_clipboardOwner;
    std::unique_ptr<QProcess> m_ownServer; // an X server of one test's own
    std::unique_ptr<QProcess> m_clipboardManager;
    QString m_display; // empty: the X server the tests run under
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
    QVERIFY(makeHomeFolders(*m_home, {"data", "config", "cache", "runtime", "home", "bin"}));
    QFile::remove(snapshotPath);

    m_bus = std::make_unique<QProcess>();
    m_busAddress = startSessionBus(*m_bus, QStringLiteral("unix:path=") + m_home->filePath(QStringLiteral("bus")));
    QVERIFY(!m_busAddress.isEmpty());
}

void TestHandOffE2E::cleanup()
{
    for (auto *process : {&m_app, &m_clipboardOwner, &m_clipboardManager, &m_bus, &m_ownServer})
        stopProcess(*process);
    QFile::remove(snapshotPath);
    m_home.reset();
    m_display.clear();
}

QProcessEnvironment TestHandOffE2E::environment() const
{
    QProcessEnvironment env = privateEnvironment(*m_home, m_busAddress, QStringLiteral("xcb"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    if (!m_display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), m_display);
    return env;
}

QByteArray TestHandOffE2E::run(const QString &program, const QStringList &arguments, int *exitCode, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

bool TestHandOffE2E::writeOpener(const QString &bin, const QByteArray &script)
{
    QFile file(bin + QLatin1String("/xdg-open"));
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool TestHandOffE2E::startApp(const QString &bin)
{
    QProcessEnvironment appEnv = environment();
    appEnv.insert(QStringLiteral("PATH"), bin);
    m_app = std::make_unique<QProcess>();
    m_app->setProcessEnvironment(appEnv);
    m_app->setStandardOutputFile(QProcess::nullDevice());
    m_app->start(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly"), {});
    return m_app->waitForStarted();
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
        QVERIFY(writeOpener(bin, QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > '%1.tmp' && /bin/mv '%1.tmp' '%1'\nexit %2\n")
                                     .arg(record)
                                     .arg(opener == Opener::Fails ? 4 : 0)
                                     .toUtf8()));
    }
    QVERIFY(startApp(bin));
    const QString statePath = m_home->filePath(QStringLiteral("data/Oxlet/state.json"));
    const bool answers = waitUntilAnswers(*m_app, statePath, environment());
    if (!answers)
        qDebug("the app does not answer; it said: %s", m_app->readAllStandardError().constData());
    QVERIFY(answers);
    const QJsonObject state = QJsonDocument::fromJson(readFile(snapshotPath)).object();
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
    QCOMPARE(QJsonDocument::fromJson(readFile(snapshotPath)).object().value(QLatin1String("historyCount")).toInt(), 1);

    if (opener != Opener::Missing) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 30000);
        QCOMPARE(readFile(record), long_ ? bare : address);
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

// X11 selections die with their owner: once Pondly has quit, the prompt is still there only
// because a clipboard manager took it over, as Qt hands it one when the application ends.
void TestHandOffE2E::promptOutlivesTheAppWithAClipboardManager()
{
    const QString manager = QStandardPaths::findExecutable(QStringLiteral("xfce4-clipman"));
    if (manager.isEmpty())
        QSKIP("needs xfce4-clipman (make deps)");
    // Its own X server: a clipboard manager would change the clipboard of every other test.
    m_ownServer = std::make_unique<QProcess>();
    m_ownServer->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1280x800x24")});
    if (!m_ownServer->waitForStarted())
        QSKIP("needs Xvfb");
    while (!m_ownServer->canReadLine())
        QVERIFY(m_ownServer->waitForReadyRead(10000));
    m_display = QLatin1Char(':') + QString::fromLatin1(m_ownServer->readLine().trimmed());

    m_clipboardManager = std::make_unique<QProcess>();
    m_clipboardManager->setProcessEnvironment(environment());
    m_clipboardManager->setProcessChannelMode(QProcess::MergedChannels);
    m_clipboardManager->setStandardOutputFile(QProcess::nullDevice());
    m_clipboardManager->start(manager, {});
    QVERIFY(m_clipboardManager->waitForStarted());
    // The manager answers for CLIPBOARD_MANAGER once it runs.
    QVERIFY(!selectionOwned(m_display, "CLIPBOARD_MANAGER"));
    // It starts its settings daemon on the bus first, which takes a while on a busy machine.
    QDeadlineTimer managerUp(60000);
    while (!selectionOwned(m_display, "CLIPBOARD_MANAGER") && !managerUp.hasExpired()
           && m_clipboardManager->state() == QProcess::Running)
        QTest::qWait(100);
    if (!selectionOwned(m_display, "CLIPBOARD_MANAGER"))
        QSKIP("xfce4-clipman did not take CLIPBOARD_MANAGER on this X server");

    // The browser does not open: the prompt goes to the clipboard.
    const QString bin = m_home->filePath(QStringLiteral("bin"));
    QVERIFY(writeOpener(bin, "#!/bin/sh\nexit 4\n"));
    QVERIFY(startApp(bin));
    QVERIFY(waitUntilAnswers(*m_app, m_home->filePath(QStringLiteral("data/Oxlet/state.json")), environment()));
    const QJsonObject state = QJsonDocument::fromJson(readFile(snapshotPath)).object();
    const Question question{QString(), state.value(QLatin1String("currentSubject")).toString(),
                            state.value(QLatin1String("currentQuestion")).toString()};

    int code = -1;
    const QByteArray window = run(m_xdotool, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--name"), QStringLiteral("^Pondly$")}, &code).split('\n').first();
    QCOMPARE(code, 0);
    run(m_xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)}, &code);
    QCOMPARE(code, 0);
    const QString answer = QStringLiteral("Proteins");
    run(m_xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), answer}, &code);
    QCOMPARE(code, 0);
    run(m_xdotool, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+Return")}, &code);
    QCOMPARE(code, 0);
    const QByteArray prompt = HandOff::prompt(question, answer).toUtf8();
    QTRY_COMPARE_WITH_TIMEOUT(clipboard(), prompt, 60000);

    m_app->terminate();
    QVERIFY(m_app->waitForFinished(30000));
    QCOMPARE(m_app->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(clipboard(), prompt, 30000);
}

QTEST_GUILESS_MAIN(TestHandOffE2E)
#include "tst_handoff_e2e.moc"
