// The reminder's notification against a notification server of the test's own, on a private
// session bus started for the test.

#include "engine/reminder/Reminder.h"
#include "support/SessionParts.h"
#include "shell/DesktopNotifier.h"
#include "shell/PanelWindow.h"
#include "shell/PondlyApp.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <ctime>

// What a desktop's notification daemon offers, recording each call.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Notify() fills this by position, so the order of the fields matters. It differs from the
    // order of the call's arguments: replaces comes second there and fifth here.
    struct Call
    {
        QString app, icon, summary, body;
        uint replaces = 0;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Call> calls;
    QList<uint> closed;
    // Raised before use, so the first new notification gets 42. Zero is not handed out, as it
    // stands for "replaces nothing".
    uint nextId = 41;

public Q_SLOTS:
    // The parameter types make up the D-Bus signature the slot is exported with, so the last int
    // has to stay although nothing reads it.
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        calls.append({app, icon, summary, body, replaces, actions, hints});
        // A replacement keeps its id: replaces 42 returns 42, while replaces 0 returns the next
        // new id.
        return replaces ? replaces : ++nextId;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    // Records the id and sends no signal back, so a test sees just that the close was asked for.
    void CloseNotification(uint id) { closed.append(id); }
};

// The fake server and the notifier under test sit in one process but on two named connections,
// "server" and "client", so every call between them really crosses the bus. The bus is started
// once and shared by the tests.
class TestReminderNotification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void showsAndOpens();
    void actionClosesIt_data();
    void actionClosesIt();
    void noServerNoNotification();
    void reminderOpensThePanel();

private:
    // Plays the user's click: sends the signal a server sends when an action is chosen.
    void invoke(uint id, const QString &action);
    QProcess m_daemon;
    QString m_address;
    // One server for all tests, so a test that counts calls clears the lists first. Ids go on
    // rising from test to test.
    FakeNotificationServer m_server;
};

void TestReminderNotification::initTestCase()
{
    // The reminder test sets a time of day, 13:00, against a clock given in milliseconds; the two
    // agree in a fixed time zone alone. tzset() makes the C library take up the change.
    qputenv("TZ", "UTC");
    tzset();
    // With --nofork the daemon stays this object's child, so kill() at the end reaches it. Its
    // address goes to descriptor 1, the standard output read below.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
    QVERIFY(m_daemon.waitForStarted());
    // A started process has not necessarily printed its address yet, so this waits for a whole
    // line.
    QTRY_VERIFY(m_daemon.canReadLine());
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    QDBusConnection server = QDBusConnection::connectToBus(m_address, QStringLiteral("server"));
    QVERIFY(server.isConnected());
    // The object is registered before the name is claimed, so whoever finds the name also finds
    // the object behind it.
    QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
                                  QDBusConnection::ExportAllSlots));
    QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
}

void TestReminderNotification::cleanupTestCase()
{
    // Both connections are closed before the daemon goes, so neither sees its bus vanish.
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    m_daemon.kill();
    m_daemon.waitForFinished();
}

void TestReminderNotification::invoke(uint id, const QString &action)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    // The id has to go in as a uint and before the action, since the types and order of the
    // arguments form the signal's signature.
    signal << id << action;
    QVERIFY(QDBusConnection(QStringLiteral("server")).send(signal));
}

void TestReminderNotification::showsAndOpens()
{
    m_server.calls.clear();
    DesktopNotifier notifier(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    QSignalSpy finished(&notifier, &DesktopNotifier::finished);
    QSignalSpy open(&notifier, &DesktopNotifier::openRequested);
    notifier.show(QStringLiteral("Pondly — 2 questions are waiting"), QString());
    // The fake server's slot runs in this same thread, so the call is answered while this wait
    // turns the event loop.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(m_server.calls.size(), 1);
    const FakeNotificationServer::Call &call = m_server.calls.first();
    QCOMPARE(call.app, QStringLiteral("Pondly"));
    QCOMPARE(call.summary, QStringLiteral("Pondly — 2 questions are waiting"));
    // Pairs of key and label: a click on it (where shown, a button) answers, the other waits.
    QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Answer now"),
                                        QStringLiteral("later"), QStringLiteral("Not now")}));
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.pondly.Pondly"));
    // Servers may keep a notification whose action was used; this one goes.
    QVERIFY(call.hints.contains(QStringLiteral("resident")));
    QCOMPARE(call.hints.value(QStringLiteral("resident")).toBool(), false);
    // Read after finished has come, when the server's reply with the id is in.
    const uint id = notifier.lastId();
    QVERIFY(id != 0);

    // Another program's notification, or an action not ours, opens nothing.
    invoke(id + 100, QStringLiteral("default"));
    // The id is right this time and the action unknown; the call before had it the other way
    // round. Together they show that both must match.
    invoke(id, QStringLiteral("snooze"));
    // There is no event to wait for when nothing should happen, so the signals get a short time to
    // arrive before the count.
    QTest::qWait(50);
    QCOMPARE(open.size(), 0);

    // The next one replaces it rather than stacking up.
    notifier.show(QStringLiteral("again"), QString());
    QTRY_COMPARE(finished.size(), 2);
    // The first notification was neither closed nor answered, so its id is passed on for the
    // server to reuse.
    QCOMPARE(m_server.calls.last().replaces, id);
}

void TestReminderNotification::actionClosesIt_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("opens");
    // Both actions close the notification, but "default" alone opens the app.
    QTest::newRow("Answer now, or a click on it") << QStringLiteral("default") << true;
    QTest::newRow("Not now") << QStringLiteral("later") << false;
}

void TestReminderNotification::actionClosesIt()
{
    QFETCH(QString, action);
    QFETCH(bool, opens);
    m_server.calls.clear();
    m_server.closed.clear();
    DesktopNotifier notifier(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    QSignalSpy finished(&notifier, &DesktopNotifier::finished);
    QSignalSpy open(&notifier, &DesktopNotifier::openRequested);
    notifier.show(QStringLiteral("Pondly — 2 questions are waiting"), QString());
    QTRY_COMPARE(finished.size(), 1);
    const uint id = notifier.lastId();
    QVERIFY(id != 0);

    invoke(id, action);
    // The close request is awaited before open is counted, as it shows that the signal has arrived
    // and been handled.
    QTRY_COMPARE(m_server.closed, QList<uint>{id});
    QCOMPARE(open.size(), opens ? 1 : 0);
    // Used once: the same action again, as a late duplicate, does nothing more.
    invoke(id, action);
    QTest::qWait(50);
    QCOMPARE(open.size(), opens ? 1 : 0);
    QCOMPARE(m_server.closed.size(), 1);

    // The next reminder is a new notification, not a replacement of the closed one.
    notifier.show(QStringLiteral("again"), QString());
    QTRY_COMPARE(finished.size(), 2);
    // Zero asks for a new notification: the used id was given up when the action closed it.
    QCOMPARE(m_server.calls.last().replaces, 0u);
}

void TestReminderNotification::noServerNoNotification()
{
    // A second bus, on which nobody owns the notification service's name. It needs a connection
    // name of its own, because "client" belongs to the bus with the fake server.
    QProcess bare;
    bare.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                QStringLiteral("--print-address=1")});
    QVERIFY(bare.waitForStarted());
    QTRY_VERIFY(bare.canReadLine());
    const QString address = QString::fromUtf8(bare.readLine()).trimmed();
    {
        // The inner block ends the notifier's life before its connection is closed below.
        DesktopNotifier notifier(QDBusConnection::connectToBus(address, QStringLiteral("bare")));
        QSignalSpy finished(&notifier, &DesktopNotifier::finished);
        notifier.show(QStringLiteral("nobody listens"), QString());
        QTRY_COMPARE(finished.size(), 1);
        // A failed call still emits finished, once, with false, so a caller waiting for it is not
        // left hanging.
        QCOMPARE(finished.at(0).at(0).toBool(), false);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("bare"));
    bare.kill();
    bare.waitForFinished();
}

void TestReminderNotification::reminderOpensThePanel()
{
    m_server.calls.clear();
    StoreFixture fixture;
    fixture.clock->now = march7Noon;
    // Three subjects with one question each; the answer submitted below leaves the two that the
    // summary counts.
    for (const QString subject : {"biology", "history", "physics"})
        fixture.writeBank(subject, {subject + QLatin1String(" question?")});
    Session store(fixture.environment());
    UpdateController updates{QUrl(), QStringLiteral("0.1.0")};
    PondlyApp::Options options;
    options.quit = [] {};
    PondlyApp app(store, updates, std::move(options));
    app.enableReminder(fixture.dir.path() + QLatin1String("/config/pondly/settings.ini"),
                       QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    QVERIFY(app.reminder());
    // The clock stands at noon here, so the reminder is still an hour away when the answer is
    // given.
    app.reminder()->setTime(QTime(13, 0));
    store.day().submitAnswer(QStringLiteral("one done"));

    // The clock counts milliseconds: 3600 * 1000 is one hour, which brings it to exactly 13:00.
    fixture.clock->now = march7Noon + 3600 * 1000;
    // Called directly, so the test does not depend on when the reminder would look at the clock by
    // itself.
    app.reminder()->check();
    QTRY_COMPARE(m_server.calls.size(), 1);
    QCOMPARE(m_server.calls.first().summary, QStringLiteral("Pondly — 2 questions are waiting"));

    // The notification alone must not open the panel; that takes the action sent below.
    QVERIFY(!app.panel()->isVisible());
    // The server records the call before its reply is back, so the id can still be 0 although
    // calls already holds one entry.
    QTRY_VERIFY(app.notifier()->lastId() != 0);
    invoke(app.notifier()->lastId(), QStringLiteral("default"));
    QTRY_VERIFY(app.panel()->isVisible());
    app.panel()->hide();
}

QTEST_MAIN(TestReminderNotification)
#include "tst_reminder_notification.moc"
