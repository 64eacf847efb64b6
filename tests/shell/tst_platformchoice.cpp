/*
 * Checks the rule that picks a Qt platform plugin from the session's environment, and the rule
 * that says on which platforms the panel can be positioned. A result of "xcb" names the plugin to
 * use; an empty one leaves the choice to Qt. The environment comes in as plain values from
 * platform_data(), so the tests neither read nor change the real variables.
 */
#include "shell/PlatformChoice.h"

#include <QTest>

class tst_PlatformChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void platform_data();
    void platform();
    void canPlacePanel();
};

void tst_PlatformChoice::platform_data()
{
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("qpaPlatform");
    QTest::addColumn<bool>("platformArgument");
    // Empty means no override; a null and an empty QByteArray compare equal.
    QTest::addColumn<QByteArray>("expected");

    // Wayland with XWayland: through XWayland, so the panel can sit under the tray item.
    QTest::newRow("wayland session with XWayland") << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0")
                                                   << QByteArray() << false << QByteArray("xcb");
    // No WAYLAND_DISPLAY here: the session type alone is enough, whatever its case.
    QTest::newRow("Wayland, any case") << QByteArray("Wayland") << QByteArray() << QByteArray(":1") << QByteArray() << false
                                       << QByteArray("xcb");
    QTest::newRow("only WAYLAND_DISPLAY says wayland") << QByteArray() << QByteArray("wayland-1") << QByteArray(":0")
                                                       << QByteArray() << false << QByteArray("xcb");
    // Without XWayland Qt picks wayland itself, and the panel is an ordinary window.
    QTest::newRow("wayland without XWayland") << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray()
                                              << QByteArray() << false << QByteArray();
    // The user's own choice always wins.
    QTest::newRow("QT_QPA_PLATFORM set") << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0")
                                         << QByteArray("wayland") << false << QByteArray();
    // Same environment as the first row, so the flag alone turns "xcb" into an empty result.
    QTest::newRow("-platform given") << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0") << QByteArray()
                                     << true << QByteArray();
    // X11 and the rest are left to Qt.
    QTest::newRow("x11 session") << QByteArray("x11") << QByteArray() << QByteArray(":0") << QByteArray() << false
                                 << QByteArray();
    QTest::newRow("tty, nothing set") << QByteArray("tty") << QByteArray() << QByteArray() << QByteArray() << false
                                      << QByteArray();
}

void tst_PlatformChoice::platform()
{
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, qpaPlatform);
    QFETCH(bool, platformArgument);
    QFETCH(QByteArray, expected);
    // Filled by position: four of the five values are byte arrays, so a swapped pair would still
    // compile.
    QCOMPARE(PlatformChoice::platform({sessionType, waylandDisplay, display, qpaPlatform, platformArgument}), expected);
}

void tst_PlatformChoice::canPlacePanel()
{
    QVERIFY(PlatformChoice::canPlacePanel(QStringLiteral("xcb")));
    QVERIFY(PlatformChoice::canPlacePanel(QStringLiteral("offscreen")));
    QVERIFY(!PlatformChoice::canPlacePanel(QStringLiteral("wayland")));
    // A plugin name with a suffix: comparing for equality with "wayland" would miss it.
    QVERIFY(!PlatformChoice::canPlacePanel(QStringLiteral("wayland-egl")));
}

// No application object is created, so the code under test can't rely on one.
QTEST_APPLESS_MAIN(tst_PlatformChoice)
#include "tst_platformchoice.moc"
