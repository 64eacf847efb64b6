// The tray item with real tray protocols: a StatusNotifierWatcher of our own on a private
// session bus, and a real XEmbed tray (trayer) on the X server this test runs under. Pondly
// starts before either host, as it does at login, and follows the host as it comes and goes.

#include "support/AppProcess.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Both the bus name a panel owns and the interface name FakeWatcher declares.
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// Blocks for up to 10 s and gives back what the program printed. A program that fails to start or
// takes too long gives an empty string, and the exit code is not looked at, so callers treat empty
// output as "nothing found".
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pondly's top-level windows that are mapped: the fallback window or the open panel.
int shownPondlyWindows()
{
    int shown = 0;
    // xdotool prints one window id a line; skipping empty parts drops the piece after the last
    // newline.
    const QStringList ids = run(QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QStringLiteral("^Pondly$")})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A window counts only when its parent is the root window. The icon inside the tray is named
    // Pondly too but has the tray above it, so it stays out. A window manager that puts windows
    // into frames of its own would hide them from this count as well.
    static const QRegularExpression topLevel(QStringLiteral("Parent window id: 0x[0-9a-f]+ \\(the root window\\)"));
    for (const QString &id : ids) {
        if (topLevel.match(run(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), id})).hasMatch())
            ++shown;
    }
    return shown;
}

// The id of Pondly's icon window inside the tray, or empty.
QString embeddedIcon()
{
    // The class may match more than one window, so the tree of each is searched.
    const QStringList trays = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Matches a line of the window tree such as 0x1a00007 "Pondly": ("pondly" "pondly") and
    // captures the id in front.
    static const QRegularExpression icon(QStringLiteral("(0x[0-9a-f]+) \"Pondly\": \\(\"pondly\""));
    for (const QString &tray : trays) {
        const QRegularExpressionMatch m = icon.match(run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), tray}));
        if (m.hasMatch())
            return m.captured(1);
    }
    return {};
}

// A click with this mouse button in the middle of Pondly's icon in the tray.
void clickEmbeddedIcon(int button)
{
    // The icon has to be embedded already; callers wait until embeddedIcon() is not empty. Without
    // a position the numbers read as 0 and the click would land at 8,8.
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), embeddedIcon()});
    static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(\\d+)"));
    static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(\\d+)"));
    // Eight pixels in from the upper left corner, which lies inside an icon in the 24 pixel high
    // tray: an icon at 1000,0 is clicked at 1008,8.
    const int ix = x.match(info).captured(1).toInt() + 8, iy = y.match(info).captured(1).toInt() + 8;
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(ix), QString::number(iy),
                                    QStringLiteral("click"), QString::number(button)});
}

// One entry of the menu as read over D-Bus. Id 0 belongs to the root of the layout, which
// readLayout() leaves out.
struct MenuItem
{
    int id = 0;
    QVariantMap properties;
};

// Flattens one layout node and all below it into items, a parent before its children. A node is a
// structure of id, properties and an array of children, and the argument is read strictly in that
// order, so each begin needs its end even where the content is not wanted.
void readLayout(const QDBusArgument &argument, QList<MenuItem> &items)
{
    MenuItem item;
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // The root only holds the entries and is not one itself.
    if (item.id != 0)
        items.append(item);
    argument.beginArray();
    while (!argument.atEnd()) {
        // Each child comes wrapped in a variant that holds a structure of the same shape, hence
        // the recursion.
        QDBusVariant child;
        argument >> child;
        readLayout(child.variant().value<QDBusArgument>(), items);
    }
    argument.endArray();
    argument.endStructure();
}

}

// The smallest StatusNotifierWatcher a panel runs: it takes registrations and says a host is there.
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    // Says yes from the start, so an item need not wait for a host to register.
    bool isHostRegistered() const { return true; }
    QStringList registeredItems() const { return items; }
    int protocolVersion() const { return 0; }

    // Grows with each registration and is not trimmed when the service goes away; init() empties
    // it between tests.
    QStringList items;

public Q_SLOTS:
    // Qt fills in the trailing QDBusMessage itself; callers on the bus send just the string. The
    // message is needed for the sender's name: with a service of "/some/path" the item becomes the
    // sender's bus name, such as ":1.5".
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
    {
        // Items may name a path on their own connection instead of a service.
        const QString item = service.startsWith(QLatin1Char('/')) ? message.service() : service;
        items.append(item);
        // Goes out on the bus and also reaches the QSignalSpy in the tests, which take the item's
        // service name from it.
        Q_EMIT StatusNotifierItemRegistered(item);
    }
    // Accepts the call, so that a host registering itself gets no error; isHostRegistered() does
    // not depend on it.
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierHostRegistered();
};

// The bus, the connection and the watcher object last for the whole run; home, app and tray belong
// to one test. A status notifier host "comes" and "goes" by taking and releasing the service name,
// an XEmbed host by starting and killing trayer, and the tests read Pondly's reaction from the
// number of its top-level windows.
class tst_TrayHosts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void statusNotifierComesAndGoes();
    void xembedTrayComesAndGoes();
    void xembedTrayAfterAStatusNotifierHost();
    // Not a check (make screenshots): the tray menu open on a real tray host.
    void trayMenuScreenshot();

private:
    QProcessEnvironment environment() const;
    void startApp();
    bool watcherUp();
    void watcherDown();
    QVariant itemProperty(const QString &service, const QString &name);
    QList<MenuItem> menuItems(const QString &service, const QString &path);
    void startTray();
    void stopTray();

    QProcess m_bus;
    QString m_busAddress;
    // Made in initTestCase(), since the private bus has no address before that; still null if the
    // setup failed earlier.
    std::unique_ptr<QDBusConnection> m_connection;
    FakeWatcher m_watcher;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_app;
    std::unique_ptr<QProcess> m_tray;
};

void tst_TrayHosts::initTestCase()
{
    // Trays, clicks and screenshots here all go through X11, so another platform would fail later
    // in less obvious ways.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Names the missing tool at once; without this, run() would return empty text and the tests
    // would time out.
    for (const char *tool : {"xdotool", "xwininfo", "trayer", "dbus-daemon"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
    m_busAddress = startSessionBus(m_bus);
    QVERIFY(!m_busAddress.isEmpty());
    // The name is this process's handle for the connection, and cleanupTestCase() closes it by the
    // same name.
    m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_busAddress, QStringLiteral("tray-test")));
    QVERIFY(m_connection->isConnected());
    // Exported before the service name is taken, so Pondly finds a working object the moment the
    // name appears on the bus.
    QVERIFY(m_connection->registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                             | QDBusConnection::ExportAllProperties));
}

void tst_TrayHosts::cleanupTestCase()
{
    // Our reference goes first, then the connection is closed by name, and the bus it speaks to is
    // killed last.
    m_connection.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-test"));
    m_bus.kill();
    m_bus.waitForFinished();
}

void tst_TrayHosts::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(makeHomeFolders(*m_home, {"data", "config", "cache", "runtime", "home"}));
    m_watcher.items.clear();
}

// Runs after failed tests too, so it must cope with a tray, watcher or app that was not started.
void tst_TrayHosts::cleanup()
{
    stopTray();
    watcherDown();
    if (m_app) {
        // Asks politely first, so the app can shut down in its own way, and kills it after 10 s so
        // that a hang cannot reach the next test.
        m_app->terminate();
        if (!m_app->waitForFinished(10000)) {
            m_app->kill();
            m_app->waitForFinished();
        }
        m_app.reset();
    }
    // Last, because the app may use its folders until it has ended.
    m_home.reset();
}

QProcessEnvironment tst_TrayHosts::environment() const
{
    QProcessEnvironment env = privateEnvironment(*m_home, m_busAddress, QStringLiteral("xcb"));
    // Leaves no trace of a Wayland session around the test, so the app sees plain X11.
    env.remove(QStringLiteral("XDG_SESSION_TYPE"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

void tst_TrayHosts::startApp()
{
    // A failed check in here leaves just this function and the calling test runs on, though it is
    // already marked as failed.
    m_app = std::make_unique<QProcess>();
    m_app->setProcessEnvironment(environment());
    m_app->setProcessChannelMode(QProcess::ForwardedChannels);
    m_app->start(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly"), {});
    QVERIFY(m_app->waitForStarted());
    // No tray host yet: the fallback window.
    QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 1, 20000);
}

// Taking the name is all it needs to look like a panel arriving, as the object has been exported
// since initTestCase(). False when the bus does not grant the name.
bool tst_TrayHosts::watcherUp()
{
    return m_connection->registerService(watcherService);
}

void tst_TrayHosts::watcherDown()
{
    // cleanup() calls this whatever the test did, so both a missing connection and a name not held
    // are fine.
    if (m_connection && m_connection->interface()->isServiceRegistered(watcherService))
        m_connection->unregisterService(watcherService);
}

// Reads one property of the tray item through the standard Properties interface. An error or a
// timeout gives an invalid QVariant, which callers see as an empty string or 0 in their
// comparison.
QVariant tst_TrayHosts::itemProperty(const QString &service, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({itemInterface, name});
    // Blocks without running the event loop, so the watcher answers nobody until the reply is in.
    const QDBusMessage reply = m_connection->call(get, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps its value in a variant, which is taken off here.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QList<MenuItem> tst_TrayHosts::menuItems(const QString &service, const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, menuInterface, QStringLiteral("GetLayout"));
    // Start at the root (0), go down through all levels (-1), and an empty list of names asks for
    // all properties.
    call.setArguments({0, -1, QStringList()});
    const QDBusMessage reply = m_connection->call(call, QDBus::Block, 10000);
    QList<MenuItem> items;
    // A good reply has two arguments, the revision and the layout; on an error the list stays
    // empty.
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
        readLayout(reply.arguments().at(1).value<QDBusArgument>(), items);
    return items;
}

void tst_TrayHosts::startTray()
{
    m_tray = std::make_unique<QProcess>();
    // The place matters to others: trayMenuScreenshot() grabs the top right corner, and
    // clickEmbeddedIcon() counts on the height.
    m_tray->start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                             QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                                             QStringLiteral("--height"), QStringLiteral("24")});
    QVERIFY(m_tray->waitForStarted());
}

void tst_TrayHosts::stopTray()
{
    // Lets cleanup() call this after tests that ran no tray or have already stopped it.
    if (!m_tray)
        return;
    m_tray->kill();
    m_tray->waitForFinished();
    m_tray.reset();
}

void tst_TrayHosts::statusNotifierComesAndGoes()
{
    startApp();
    // Set up before the watcher arrives, so the first registration is counted.
    QSignalSpy registered(&m_watcher, &FakeWatcher::StatusNotifierItemRegistered);

    // More than one round, because the item has to register again after a host has left, not just
    // the first time.
    for (int cycle = 0; cycle < 3; ++cycle) {
        // A host arrives: the item registers and the window goes.
        QVERIFY(watcherUp());
        // The spy keeps counting across rounds: 1 in the first, 3 in the last, so a round without
        // its own registration fails.
        QTRY_VERIFY_WITH_TIMEOUT(registered.count() == cycle + 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 0, 20000);
        const QString item = registered.last().constFirst().toString();

        // What the item says and does is checked once; the later rounds are about coming and
        // going.
        if (cycle == 0) {
            QCOMPARE(itemProperty(item, QStringLiteral("Title")).toString(), QStringLiteral("Pondly"));
            // (icon name, pixmaps, title, text): the tooltip says what the label means.
            const QDBusArgument tip = itemProperty(item, QStringLiteral("ToolTip")).value<QDBusArgument>();
            QString iconName, title, text;
            tip.beginStructure();
            tip >> iconName;
            tip.beginArray();
            // The pixmaps are not compared, but they lie between the icon name and the title, so
            // they have to be read past.
            while (!tip.atEnd()) {
                int w = 0, h = 0;
                QByteArray bytes;
                tip.beginStructure();
                tip >> w >> h >> bytes;
                tip.endStructure();
            }
            tip.endArray();
            tip >> title >> text;
            tip.endStructure();
            // Joined before comparing, so it does not matter how the sentence is split between
            // title and text. The home is new, hence all 3 questions are left.
            QCOMPARE(title + text, QStringLiteral("Pondly — 3 questions left today"));

            const QString menuPath = itemProperty(item, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
            QVERIFY(!menuPath.isEmpty());
            QList<MenuItem> menu = menuItems(item, menuPath);
            QStringList labels;
            // Separators carry no label; the dash stands for them in the expected list.
            for (const MenuItem &entry : menu)
                labels.append(entry.properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                                  ? QStringLiteral("—")
                                  : entry.properties.value(QStringLiteral("label")).toString());
            QCOMPARE(labels, (QStringList{QStringLiteral("Open Pondly"), QStringLiteral("History"), QStringLiteral("Subjects…"), QStringLiteral("Start at login"),
                                          QStringLiteral("Remind me at…"), QStringLiteral("Verdict from a model…"), QStringLiteral("Sync folder…"), QStringLiteral("Stop syncing"), QStringLiteral("Check for updates…"), QStringLiteral("—"), QStringLiteral("Quit")}));
            // Counting from 0, entry 3 is "Start at login", as the comparison above has just
            // confirmed.
            const MenuItem launch = menu.at(3);
            QCOMPARE(launch.properties.value(QStringLiteral("toggle-type")).toString(), QStringLiteral("checkmark"));
            QCOMPARE(launch.properties.value(QStringLiteral("toggle-state")).toInt(), 0);

            // "Start at login" from the menu writes the autostart entry, as the footer's switch does.
            QDBusMessage event = QDBusMessage::createMethodCall(item, menuPath, menuInterface, QStringLiteral("Event"));
            // Entry id, event name, data and timestamp. The types are part of the call, so the
            // empty string goes in a variant and the time is unsigned.
            event.setArguments({launch.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QString())), 0u});
            QCOMPARE(m_connection->call(event, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage);
            const QString entry = m_home->filePath(QStringLiteral("config/autostart/org.pondly.Pondly.desktop"));
            // The reply only tells that the event was taken; the file may follow later, so it is
            // polled for.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(entry), 10000);
            // The layout is fetched anew, since menu still holds the state from before the click.
            QTRY_COMPARE_WITH_TIMEOUT(menuItems(item, menuPath).at(3).properties.value(QStringLiteral("toggle-state")).toInt(), 1, 10000);
            // The same event again switches it back off, and the entry file has to go.
            QCOMPARE(m_connection->call(event, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage);
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(entry), 10000);

            // A left click on the item opens the panel; another closes it.
            QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"), itemInterface,
                                                                   QStringLiteral("Activate"));
            activate.setArguments({100, 10});
            QCOMPARE(m_connection->call(activate, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage);
            QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 1, 10000);
            QCOMPARE(m_connection->call(activate, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage);
            // The panel must be closed before the host goes: it would count as a shown window just
            // like the fallback window awaited below.
            QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 0, 10000);
        }

        // The host goes: the window comes back.
        watcherDown();
        QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 1, 20000);
    }
    QCOMPARE(m_app->state(), QProcess::Running);
}

void tst_TrayHosts::xembedTrayComesAndGoes()
{
    startApp();
    QTest::qWait(2000); // the host finishes starting a little after Pondly, as at login
    for (int cycle = 0; cycle < 3; ++cycle) {
        startTray();
        // Wait for the icon itself first, because the fallback window should go when there is
        // something to replace it.
        QTRY_VERIFY_WITH_TIMEOUT(!embeddedIcon().isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 0, 20000);

        if (cycle == 0) {
            // A click on the icon in the tray opens the panel.
            clickEmbeddedIcon(1);
            QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 1, 10000);
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        }

        stopTray();
        QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 1, 20000);
    }
    QCOMPARE(m_app->state(), QProcess::Running);
}

// Qt settles on StatusNotifierItem for good when a host is there first; a panel that then
// gives way to an XEmbed tray (tint2) still gets the item, and the panel opens under it.
void tst_TrayHosts::xembedTrayAfterAStatusNotifierHost()
{
    startApp();
    QSignalSpy registered(&m_watcher, &FakeWatcher::StatusNotifierItemRegistered);
    QVERIFY(watcherUp());
    // The item has to register here, or the rest would repeat the plain XEmbed case above.
    QTRY_VERIFY_WITH_TIMEOUT(registered.count() == 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 0, 20000);
    watcherDown();
    QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 1, 20000);

    for (int cycle = 0; cycle < 2; ++cycle) {
        startTray();
        QTRY_VERIFY_WITH_TIMEOUT(!embeddedIcon().isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 0, 20000);

        clickEmbeddedIcon(1);
        QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 1, 10000);
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        // Down to 0 before the tray stops, so the 1 that follows can only be the fallback window
        // and not the panel still open.
        QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 0, 10000);

        stopTray();
        QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 1, 20000);
    }
    // And the host that Qt speaks to takes the item back.
    QVERIFY(watcherUp());
    // One from the start and one now: the tray rounds in between add no registration to the count.
    QTRY_VERIFY_WITH_TIMEOUT(registered.count() == 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 0, 20000);
    QCOMPARE(m_app->state(), QProcess::Running);
}

void tst_TrayHosts::trayMenuScreenshot()
{
    startApp();
    startTray();
    QTRY_VERIFY_WITH_TIMEOUT(!embeddedIcon().isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(shownPondlyWindows(), 0, 20000);
    // Button 3 is the right one, which opens the menu instead of the panel.
    clickEmbeddedIcon(3);
    // A fixed wait, as there is no window of a known name to poll for while the menu opens.
    QTest::qWait(1500);
    QScreen *screen = QGuiApplication::primaryScreen();
    // The top right corner, where startTray() puts the tray: on a screen 1280 wide it begins at x
    // = 920.
    const QRect area(screen->geometry().width() - 360, 0, 360, 240);
    // Window 0 means the whole screen, so the picture holds the tray and the menu together.
    const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QVERIFY(!shot.isNull());
    QDir().mkpath(QStringLiteral(PONDLY_BUILD_DIR "/screenshots"));
    QVERIFY(shot.save(QStringLiteral(PONDLY_BUILD_DIR "/screenshots/tray-menu.png")));
    // Closes the menu, so that it does not hold the pointer and keyboard when cleanup() ends the
    // app.
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
}

// Unlike a guiless main this gives the test a GUI application, which platformName() and the screen
// grab need.
QTEST_MAIN(tst_TrayHosts)
#include "tst_trayhosts.moc"
