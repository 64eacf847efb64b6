// The API key in the desktop's secret store for real: gnome-keyring-daemon on a bus of the
// test's own, unlocked with a password on its standard input, reached through QtKeychain.

#include "shell/FakeModelServerProcess.h"
#include "shell/KeychainSecretStore.h"
#include "shell/NetworkTransport.h"
#include "engine/grader/Grader.h"
#include "engine/grader/GraderLink.h"
#include "support/SessionParts.h"
#include "support/AppProcess.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {
// One fixed text, so the same value can be looked for in the keyring, the request, the files and
// the log.
const QString key = QStringLiteral("sk-pondly-test-7f3a9c");

// Filled by keepMessage() from the end of initTestCase() on, and searched for the key in the last
// test.
QStringList messages;
// Being the installed handler, it has to print each message itself, or the messages would be kept
// but not seen.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    messages.append(text);
    std::fprintf(stderr, "%s\n", qPrintable(text));
}
}

// Both tests share one bus and one keyring, started in initTestCase(). The first goes through the
// store directly and checks it from outside with secret-tool; the second goes through the grader
// to a fake model server and then looks for the key wherever it must not be. Each store call
// answers through a callback, so the tests wait with the event loop running.
class SecretStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void storedReadBackAndRemoved();
    void keyGoesOnlyToTheServer();

private:
    // Runs secret-tool on the test's bus, for what the store holds seen from outside.
    QByteArray secretTool(const QStringList &arguments);
    // Turns the store's callback into a plain call. The result says whether the callback came in
    // time; whether a secret was there is in found.
    bool read(KeychainSecretStore &store, bool &found, QString &secret, QString &error);

    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
    // Given to the keyring and to each helper tool, so that they all meet on the test's bus.
    QProcessEnvironment m_env;
};

void SecretStoreTest::initTestCase()
{
    QVERIFY(makeHomeFolders(m_home, {"data", "config", "cache", "runtime", "home"}));
    const QString address = startSessionBus(m_bus);
    QVERIFY2(!address.isEmpty(), "dbus-daemon is needed");
    m_env = privateEnvironment(m_home, address, QStringLiteral("offscreen"));
    m_keyring.setProcessEnvironment(m_env);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    QVERIFY2(m_keyring.waitForStarted(), "gnome-keyring-daemon is needed");
    m_keyring.write("test-password");
    // The end of the input marks the end of the password, which is written without a newline.
    m_keyring.closeWriteChannel();
    // This process's own connections (QtKeychain's) go to the test's bus, from their first use.
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "HOME"})
        qputenv(name, m_env.value(QString::fromLatin1(name)).toUtf8());
    // Until the daemon owns the Secret Service's name, asked without starting one: a client's
    // call before then would have the bus start another, locked daemon of its own.
    const auto owned = [this] {
        // The question goes to the bus itself, not to the service, and is put by a separate
        // process, so this one opens no connection yet.
        QProcess ask;
        ask.setProcessEnvironment(m_env);
        ask.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                                QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                                                QStringLiteral("string:org.freedesktop.secrets")});
        // A tool that fails to start, hangs or prints an error counts as "not yet", and the wait
        // below asks again.
        return ask.waitForFinished(10000) && ask.readAllStandardOutput().contains("boolean true");
    };
    QTRY_VERIFY_WITH_TIMEOUT(owned(), 15000);
    // And until its login keyring takes an item.
    const auto probeStored = [this] {
        // Owning the name does not prove that the keyring is unlocked; storing an item does.
        QProcess tool;
        tool.setProcessEnvironment(m_env);
        tool.start(QStringLiteral("secret-tool"), {QStringLiteral("store"), QStringLiteral("--label=probe"),
                                                    QStringLiteral("probe"), QStringLiteral("1")});
        tool.write("probe");
        // secret-tool reads the secret from its standard input up to the end, so it would wait on
        // without this.
        tool.closeWriteChannel();
        // The exit code means something just after a normal exit, so the exit status is looked at
        // first.
        const bool ok = tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        if (!ok)
            qWarning("secret-tool: %s; keyring: %s", tool.readAllStandardError().constData(),
                     m_keyring.readAllStandardError().constData());
        return ok;
    };
    QTRY_VERIFY_WITH_TIMEOUT(probeStored(), 15000);
    // Takes the probe out again, so the tests start without it.
    secretTool({QStringLiteral("clear"), QStringLiteral("probe"), QStringLiteral("1")});
    // Installed last, so what the retries above warn about is not among the messages searched
    // later.
    qInstallMessageHandler(keepMessage);
}

void SecretStoreTest::cleanupTestCase()
{
    // A null handler brings back Qt's default one, before the processes are stopped.
    qInstallMessageHandler(nullptr);
    // The keyring is a client of the bus, so it goes first.
    m_keyring.kill();
    m_keyring.waitForFinished();
    m_bus.kill();
    m_bus.waitForFinished();
}

// Returns the tool's standard output followed by its standard error, or "fail" if it did not end
// normally or the bus had no such service. The exit code is not looked at.
QByteArray SecretStoreTest::secretTool(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(m_env);
    tool.start(QStringLiteral("secret-tool"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit)
        return "fail";
    const QByteArray err = tool.readAllStandardError();
    return err.contains("not provided by any .service") || err.contains("ServiceUnknown") ? "fail"
                                                                                       : tool.readAllStandardOutput() + err;
}

bool SecretStoreTest::read(KeychainSecretStore &store, bool &found, QString &secret, QString &error)
{
    bool done = false;
    // The name is derived from the server's address, so the test's write and remove use the same
    // address to meet this entry.
    store.read(Grader::secretName(QUrl(QStringLiteral("https://gpu.example.org/v1"))),
               [&](bool f, const QString &s, const QString &e) {
                   found = f;
                   secret = s;
                   error = e;
                   done = true;
               });
    // Turns the event loop until the callback has set done, for 20 seconds at most.
    return QTest::qWaitFor([&] { return done; }, 20000);
}

void SecretStoreTest::storedReadBackAndRemoved()
{
    KeychainSecretStore store;
    const QString name = Grader::secretName(QUrl(QStringLiteral("https://gpu.example.org/v1")));
    // Starts as true, so that the check below passes only if the callback has really set it to
    // false.
    bool found = true;
    QString secret, error;
    QVERIFY(read(store, found, secret, error));
    // A missing key is no error: the error stays empty and found alone tells.
    QCOMPARE(error, QString());
    QVERIFY(!found);

    // An empty string means success here, so the start value has to be something else for the wait
    // to notice the callback.
    QString written = QStringLiteral("not yet");
    store.write(name, key, [&](const QString &e) { written = e; });
    QTRY_VERIFY_WITH_TIMEOUT(written != u"not yet", 20000);
    QCOMPARE(written, QString());
    // In the keyring itself, under the app's name.
    const QByteArray listed = secretTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                                          QStringLiteral("org.pondly.Pondly")});
    // Looks past the store's own word: the key must be in what another program finds on the same
    // bus.
    QVERIFY2(listed.contains(key.toUtf8()), listed.constData());

    QVERIFY(read(store, found, secret, error));
    QVERIFY(found);
    QCOMPARE(secret, key);

    QString removed = QStringLiteral("not yet");
    store.remove(name, [&](const QString &e) { removed = e; });
    QTRY_VERIFY_WITH_TIMEOUT(removed != u"not yet", 20000);
    QCOMPARE(removed, QString());
    // Reading after the removal gives the same answer as before the first write: no error, nothing
    // found.
    QVERIFY(read(store, found, secret, error));
    QVERIFY(!found);
    QVERIFY(!secretTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                         QStringLiteral("org.pondly.Pondly")})
                 .contains(key.toUtf8()));
}

// The key is kept through the grader, sent in the one header that needs it, and found nowhere
// else: not in the settings, not in the state file, not in what was logged.
void SecretStoreTest::keyGoesOnlyToTheServer()
{
    FakeServer server;
    QVERIFY(server.start(QStringLiteral("ollama")));
    SessionFixture home;
    home.clock->now = march7Noon;
    home.writeBank(QStringLiteral("physics"), {QStringLiteral("Why is the sky blue?")});
    Session store(home.environment());
    KeychainSecretStore secrets;
    NetworkTransport transport;
    Grader grader(home.clock, home.settingsPath(), transport, &secrets);
    // This is a copy; changes to it count once setSettings() hands it back, which happens twice
    // here.
    Grader::Settings s = grader.settings();
    s.enabled = true;
    s.server = server.base();
    s.model = QStringLiteral("good");
    grader.setSettings(s);
    QString stored = QStringLiteral("not yet");
    grader.storeKey(s.server, key, &grader, [&](const QString &e) { stored = e; });
    QTRY_VERIFY_WITH_TIMEOUT(stored != u"not yet", 20000);
    QCOMPARE(stored, QString());
    // Set after the store has confirmed the key, so the settings do not promise a key that is not
    // there.
    s.keyStored = true;
    grader.setSettings(s);

    // Has to exist before the answer is recorded. Nothing calls it afterwards: it takes the new
    // answer to the grader and the grade back into the history.
    GraderLink link(store.history(), grader, home.clock);
    QVERIFY(store.day().recordAnswer(QStringLiteral("Light scatters")).recorded);
    // The grade shows that the whole round trip is over, so the server has its request by now.
    QTRY_VERIFY_WITH_TIMEOUT(store.history().last()->grade().has_value(), 20000);
    // The state file is read below, so what is still waiting to be written must be on disk first.
    QVERIFY(store.flush(5000));

    const QList<QJsonObject> requests = server.requests();
    // With exactly one request, the checks on the first one cover all that was sent.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().value("headers").toObject().value("authorization").toString(), QStringLiteral("Bearer ") + key);
    // The header above must carry the key, the body not even once.
    QCOMPARE(requests.first().value("body").toString().count(key), 0);
    for (const QString &path : {home.settingsPath(), home.statePath()}) {
        QFile file(path);
        // A file that cannot be opened fails the test, so a wrong path does not pass as a file
        // without the key.
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY2(!file.readAll().contains(key.toUtf8()), qPrintable(path));
    }
    // The settings do remember that a key exists, as a flag without its value.
    QVERIFY(QSettings(home.settingsPath(), QSettings::IniFormat).value(QStringLiteral("grader/keyStored")).toBool());
    // Covers the first test's messages too, since the list is not cleared between the tests.
    for (const QString &m : std::as_const(messages))
        QVERIFY2(!m.contains(key), qPrintable(m));
}

// No widgets are used here, but the callbacks and the network need an event loop, which a core
// application provides.
QTEST_GUILESS_MAIN(SecretStoreTest)
#include "tst_secretstore.moc"
