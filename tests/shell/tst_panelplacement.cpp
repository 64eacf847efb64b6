/*
 * Checks PanelPlacement::place(), which turns a tray icon's rectangle, the pointer position, the
 * list of screens and a panel size into the panel's rectangle. Each row of place_data() feeds one
 * run of place(), which compares the exact corner and size, then checks containment for panels
 * that fit. It is all plain geometry in global coordinates, so layouts of several monitors need no
 * real display.
 */
#include "shell/PanelPlacement.h"

#include <QTest>

using PanelPlacement::Screen;
using Screens = QList<Screen>;
// Lets QtTest carry the screen list as a column, since column values pass through the meta-type
// system.
Q_DECLARE_METATYPE(Screens)

class tst_PanelPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void place_data();
    void place();
    void noScreens();
};

namespace {

// 1920x1080 with a 28 px bar on top.
const Screen topBar{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}};
const Screen bottomBar{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
const Screen leftBar{{0, 0, 1920, 1080}, {48, 0, 1872, 1080}};
const Screen rightBar{{0, 0, 1920, 1080}, {0, 0, 1872, 1080}};
const Screen secondRight{{1920, 0, 1280, 1024}, {1920, 28, 1280, 996}};
const Screen secondLeft{{-1280, 0, 1280, 1024}, {-1280, 0, 1280, 1024}};
const QSize panel(380, 500);

}

void tst_PanelPlacement::place_data()
{
    QTest::addColumn<QRect>("tray");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");

    // Off every screen, so the rows with an icon can reach their expected corner only through the
    // icon.
    const QPoint nowhere(-9999, -9999);

    // Against the icon.
    QTest::newRow("top bar, icon in the middle") << QRect(900, 2, 24, 24) << nowhere << Screens{topBar} << panel << QPoint(722, 30);
    // Centred under the icon the panel would start at 1800 + 12 - 190 = 1622; the right limit,
    // 1920 - 380 = 1540, wins. y is the icon's bottom edge, 26, plus a 4 px gap.
    QTest::newRow("top bar, icon at the right edge") << QRect(1800, 2, 24, 24) << nowhere << Screens{topBar} << panel << QPoint(1540, 30);
    // QRect::right() is x + width - 1, so a clamp built on it would give 1539.
    QTest::newRow("top bar, icon flush with the edge: clamp to x()+width()") << QRect(1900, 2, 20, 24) << nowhere << Screens{topBar} << panel << QPoint(1540, 30);
    QTest::newRow("top bar, icon at the left edge") << QRect(0, 2, 24, 24) << nowhere << Screens{topBar} << panel << QPoint(0, 30);
    QTest::newRow("bottom bar opens upwards") << QRect(1800, 1050, 24, 24) << nowhere << Screens{bottomBar} << panel << QPoint(1540, 540);
    QTest::newRow("left bar opens to the right") << QRect(10, 500, 24, 24) << nowhere << Screens{leftBar} << panel << QPoint(48, 262);
    QTest::newRow("right bar opens to the left") << QRect(1886, 500, 24, 24) << nowhere << Screens{rightBar} << panel << QPoint(1492, 262);
    QTest::newRow("left bar, icon at the bottom corner") << QRect(10, 1050, 24, 24) << nowhere << Screens{leftBar} << panel << QPoint(48, 580);

    // No icon geometry (most Linux trays): against the pointer.
    QTest::newRow("empty geometry, pointer on the top bar") << QRect() << QPoint(1700, 10) << Screens{topBar} << panel << QPoint(1510, 28);
    QTest::newRow("empty geometry, pointer in the bottom corner") << QRect() << QPoint(1919, 1079) << Screens{bottomBar} << panel << QPoint(1540, 540);
    QTest::newRow("empty geometry, pointer at the top left") << QRect() << QPoint(0, 0) << Screens{topBar} << panel << QPoint(0, 28);
    QTest::newRow("pointer off every screen: the nearest one") << QRect() << QPoint(5000, 5000) << Screens{topBar} << panel << QPoint(1540, 580);

    // Larger than the screen: the top left stays reachable.
    QTest::newRow("taller than the screen") << QRect(900, 2, 24, 24) << nowhere << Screens{topBar} << QSize(380, 1200) << QPoint(722, 28);
    // Both limits can't hold: the right one would give 1920 - 2500 = -580, so the left one has the
    // last word.
    QTest::newRow("wider than the screen") << QRect(900, 2, 24, 24) << nowhere << Screens{topBar} << QSize(2500, 500) << QPoint(0, 30);

    // Two monitors.
    QTest::newRow("icon on the second screen") << QRect(3150, 2, 24, 24) << nowhere << Screens{topBar, secondRight} << panel << QPoint(2820, 30);
    QTest::newRow("icon on the first screen by the shared edge") << QRect(1890, 2, 24, 24) << nowhere << Screens{topBar, secondRight} << panel << QPoint(1540, 30);
    QTest::newRow("pointer on the second screen by the shared edge") << QRect() << QPoint(1925, 10) << Screens{topBar, secondRight} << panel << QPoint(1920, 28);
    // With the pointer at y 5 the panel starts at 10: one pixel for the pointer itself, then the 4
    // px gap.
    QTest::newRow("second screen left of the first") << QRect() << QPoint(-20, 5) << Screens{topBar, secondLeft} << panel << QPoint(-380, 10);
    QTest::newRow("second screen, bottom of the shorter screen") << QRect() << QPoint(2500, 1020) << Screens{topBar, secondRight} << panel << QPoint(2310, 516);
}

void tst_PanelPlacement::place()
{
    QFETCH(QRect, tray);
    QFETCH(QPoint, pointer);
    QFETCH(Screens, screens);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);

    const QRect placed = PanelPlacement::place(tray, pointer, screens, size);
    QCOMPARE(placed.topLeft(), expected);
    QCOMPARE(placed.size(), size);

    // Whatever fits lies wholly inside one screen's available area.
    if (size.width() <= 1280 && size.height() <= 996) {
        // The guard's 1280 and 996 are the smallest available width and height above, so only the
        // two oversized rows skip this. One screen has to hold the whole panel; straddling two
        // fails.
        bool inside = false;
        for (const Screen &s : screens)
            inside = inside || s.available.contains(placed);
        QVERIFY2(inside, "the panel leaves the screen");
    }
}

void tst_PanelPlacement::noScreens()
{
    // With no screen to clamp to, the panel keeps the icon's left edge, x 100, instead of centring
    // at 110 - 190 = -80; y is 20 + 4 = 24.
    const QRect placed = PanelPlacement::place(QRect(100, 0, 20, 20), QPoint(), {}, panel);
    QCOMPARE(placed, QRect(QPoint(100, 24), panel));
}

QTEST_GUILESS_MAIN(tst_PanelPlacement)
#include "tst_panelplacement.moc"
