// Pondly's windows as a window manager sees them on a real X server: the icon each one carries
// (_NET_WM_ICON), the buttons the window without a tray offers (_MOTIF_WM_HINTS), and its close
// button (WM_DELETE_WINDOW, sent as a window manager sends it) on the real app.

#include "support/SessionParts.h"
#include "shell/PanelWindow.h"
#include "shell/PondlyApp.h"
#include "shell/UpdateDialog.h"
#include "support/AppProcess.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <memory>

namespace {

class FakeOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &) override {}
};

struct App
{
    StoreFixture fixture;
    std::unique_ptr<Session> store;
    UpdateController updates{QUrl(), QStringLiteral("0.1.0")};
    int quits = 0;
    std::unique_ptr<PondlyApp> app;

    explicit App(bool tray)
    {
        fixture.clock->now = march7Noon;
        fixture.writeBank(QStringLiteral("biology"), {QStringLiteral("What do ribosomes make?")});
        store = std::make_unique<Session>(fixture.environment());
        PondlyApp::Options options;
        options.trayAvailable = tray;
        options.opener = std::make_unique<FakeOpener>();
        options.quit = [this] { ++quits; };
        app = std::make_unique<PondlyApp>(*store, updates, std::move(options));
    }

    // No write replaces a folder: what is recorded stays in memory.
    void keepAnswersFromTheDisk()
    {
        const QString state = fixture.statePath();
        QFile::remove(state);
        QVERIFY(QDir().mkpath(state));
        QVERIFY(store->day().recordAnswer(QStringLiteral("only in memory")).recorded);
    }
};

QByteArray run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput();
}

// The numbers of a 32-bit property, whatever xprop would otherwise draw of it.
QList<quint32> cardinals(WId window, const QString &property)
{
    const QByteArray out = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("-f"),
                                                          property, QStringLiteral("32c"), property});
    QList<quint32> values;
    const int at = out.indexOf('=');
    if (at < 0)
        return values;
    for (const QByteArray &part : out.mid(at + 1).split(','))
        values.append(part.trimmed().toUInt(nullptr, 0));
    return values;
}

struct WmIcon
{
    QSize size;
    QList<quint32> pixels; // ARGB
};

// _NET_WM_ICON: for each size its width, its height, then its pixels.
QList<WmIcon> wmIcons(WId window)
{
    const QList<quint32> data = cardinals(window, QStringLiteral("_NET_WM_ICON"));
    QList<WmIcon> icons;
    for (qsizetype at = 0; at + 2 <= data.size();) {
        WmIcon icon{QSize(int(data[at]), int(data[at + 1])), {}};
        const qsizetype count = qsizetype(icon.size.width()) * icon.size.height();
        at += 2;
        if (count <= 0 || at + count > data.size())
            return {};
        icon.pixels = data.mid(at, count);
        at += count;
        icons.append(icon);
    }
    return icons;
}

// Pondly's own icon in the sizes a taskbar picks from, its smallest as the package ships it.
void checkPondlyIcon(const QList<WmIcon> &icons)
{
    QList<QSize> sizes;
    for (const WmIcon &icon : icons)
        sizes.append(icon.size);
    for (int size : {16, 32, 48})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QStringLiteral("no %1 px icon").arg(size)));
    QImage shipped(QStringLiteral(PONDLY_SOURCE_DIR "/packaging/icons/org.pondly.Pondly-16.png"));
    shipped = shipped.convertToFormat(QImage::Format_ARGB32);
    QList<quint32> expected;
    for (int y = 0; y < shipped.height(); ++y)
        for (int x = 0; x < shipped.width(); ++x)
            expected.append(shipped.pixel(x, y));
    QCOMPARE(icons.at(sizes.indexOf(QSize(16, 16))).pixels, expected);
}

// What a window manager sends when its close button is pressed.
void pressCloseButton(WId window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    QVERIFY(connection && !xcb_connection_has_error(connection));
    auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so that the server has handled it before the connection goes: it may drop what a
    // closing connection sent last.
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_send_event_checked(connection, false, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char *>(&event)));
    const bool sent = !error;
    free(error);
    xcb_disconnect(connection);
    QVERIFY(sent);
}

enum class Window { NoTray, Panel, UpdateDialog, QuitPrompt };

}

class tst_Window : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void everyWindowCarriesTheIcon_data();
    void everyWindowCarriesTheIcon();
    void windowOffersNoMaximise();
    void realAppQuitsFromItsCloseButton();
    void screenshot();
};

void tst_Window::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under xvfb-run)");
    for (const char *tool : {"xprop", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("needs xprop and xdotool (make deps)");
    }
}

void tst_Window::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
}

void tst_Window::everyWindowCarriesTheIcon_data()
{
    QTest::addColumn<Window>("window");
    QTest::newRow("the window without a tray") << Window::NoTray;
    QTest::newRow("the panel") << Window::Panel;
    QTest::newRow("the update dialog") << Window::UpdateDialog;
    QTest::newRow("the quit prompt") << Window::QuitPrompt;
}

void tst_Window::everyWindowCarriesTheIcon()
{
    QFETCH(Window, window);
    App a(window == Window::NoTray ? false : true);
    QWidget *shown = nullptr;
    switch (window) {
    case Window::NoTray:
        a.app->start();
        shown = a.app->panel();
        break;
    case Window::Panel:
        a.app->togglePanel();
        shown = a.app->panel();
        break;
    case Window::UpdateDialog:
        a.app->actions().requestUpdateCheck();
        QTRY_VERIFY(a.app->updateDialog() && a.app->updateDialog()->isVisible());
        shown = a.app->updateDialog();
        break;
    case Window::QuitPrompt: {
        a.keepAnswersFromTheDisk();
        // Looked at while it waits for an answer, then told to keep Pondly running.
        bool looked = false;
        QList<WmIcon> icons;
        QTimer reader;
        reader.setInterval(20);
        connect(&reader, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (looked || w->objectName() != QLatin1String("quitPrompt") || !w->isVisible())
                    continue;
                looked = true;
                icons = wmIcons(w->winId());
                w->findChild<QAbstractButton *>(QStringLiteral("keepRunningButton"))->click();
            }
        });
        reader.start();
        a.app->actions().quitApplication();
        QVERIFY(looked);
        QCOMPARE(a.quits, 0);
        checkPondlyIcon(icons);
        return;
    }
    }
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    checkPondlyIcon(wmIcons(shown->winId()));
}

void tst_Window::windowOffersNoMaximise()
{
    constexpr quint32 hasFunctions = 1, hasDecorations = 2;
    constexpr quint32 minimiseFunction = 0x08, maximiseFunction = 0x10, closeFunction = 0x20;
    constexpr quint32 titleDecoration = 0x08, maximiseDecoration = 0x40;
    App a(false);
    a.app->start();
    PanelWindow *window = a.app->panel();
    // As it opens, and as it comes back after a tray came and went.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QList<quint32> hints = cardinals(window->winId(), QStringLiteral("_MOTIF_WM_HINTS"));
        QVERIFY2(hints.size() >= 3, "no _MOTIF_WM_HINTS");
        QCOMPARE(hints[0] & (hasFunctions | hasDecorations), hasFunctions | hasDecorations);
        QCOMPARE(hints[1] & (minimiseFunction | maximiseFunction | closeFunction), minimiseFunction | closeFunction);
        QCOMPARE(hints[2] & (titleDecoration | maximiseDecoration), titleDecoration);
        a.app->setTrayAvailable(true);
        QVERIFY(!window->isVisible());
        a.app->setTrayAvailable(false);
    }
}

// The real app without a tray: its window has the icon, and its close button ends the
// process rather than leaving it running unseen.
void tst_Window::realAppQuitsFromItsCloseButton()
{
    QTemporaryDir home;
    QVERIFY(makeHomeFolders(home, {"data", "config", "cache", "runtime", "home"}));
    // A bus of its own, with no tray host on it.
    QProcess bus;
    const QString address = startSessionBus(bus, QStringLiteral("unix:path=") + home.filePath(QStringLiteral("bus")));
    QVERIFY(!address.isEmpty());
    const QProcessEnvironment env = privateEnvironment(home, address, QStringLiteral("xcb"));

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly"), {});
    QVERIFY(app.waitForStarted());
    // Other tests' apps may show windows of the same name on this server: ours has our pid.
    WId window = 0;
    const auto ours = [&] {
        const QByteArray found = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                  QStringLiteral("--name"), QStringLiteral("^Pondly$")});
        for (const QByteArray &line : found.split('\n')) {
            const WId candidate = line.trimmed().toULongLong();
            if (candidate && cardinals(candidate, QStringLiteral("_NET_WM_PID")) == QList<quint32>{quint32(app.processId())})
                window = candidate;
        }
        return window != 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(ours(), 60000);
    checkPondlyIcon(wmIcons(window));
    if (QTest::currentTestFailed())
        return;

    // The first start's state file on disk, so that Quit finds nothing unsaved to ask about
    // however slow the disk is.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.filePath(QStringLiteral("data/Oxlet/state.json"))), 30000);
    pressCloseButton(window);
    QVERIFY2(app.state() == QProcess::NotRunning || app.waitForFinished(30000),
             "the app runs on after its window was closed");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    bus.kill();
    bus.waitForFinished();
}

// Not a check: the window without a tray as the X server shows it, in build/screenshots.
void tst_Window::screenshot()
{
    App a(false);
    a.app->start();
    PanelWindow *window = a.app->panel();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(PONDLY_BUILD_DIR "/screenshots"));
    const QRect area = window->frameGeometry();
    const QImage shot = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(PONDLY_BUILD_DIR "/screenshots/window-xcb.png")));
}

int main(int argc, char **argv)
{
    // Without an X server Qt would abort before the test can skip.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tst_Window test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"
