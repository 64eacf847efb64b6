/*
 * Runs the tray icon and its menu against a Session built on fixture files, then reads back text,
 * tooltip, menu state and pixels. Answers, skips and setting changes go in through the Session or
 * by triggering menu actions; where the tray may follow only once the event loop runs, the checks
 * wait with QTRY macros. The rendering tests call StatusIcon directly and need no Session. The
 * last test writes a sheet of icons to look at.
 */
#include "shell/StatusIcon.h"
#include "shell/TrayItem.h"
#include "engine/reminder/Reminder.h"
#include "support/SessionParts.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

class tst_TrayItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheStore();
    void emptyDayShowsCheckMark();
    void badgeWhileSavesFail();
    void menu();
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void reminderItemShowsTheTimeSet_data();
    void reminderItemShowsTheTimeSet();
    void image_data();
    void image();
    void iconIsCrispOnHiDpi();
    void picture();
};

namespace {

// A day with three questions open, the state the tray tests start counting from. Clock and banks
// are set up before the Session is built, so it finds them as it starts.
struct Day
{
    // Declared before the store: members are destroyed in reverse order, so the Session goes
    // before the fixture it was built on.
    SessionFixture fixture;
    std::unique_ptr<Session> store;

    Day()
    {
        fixture.clock->now = march7Noon;
        fixture.writeBank(QStringLiteral("biology"), {QStringLiteral("What do ribosomes make?"), QStringLiteral("Why do leaves fall?")});
        fixture.writeBank(QStringLiteral("history"), {QStringLiteral("Who built Hadrian's Wall?"), QStringLiteral("When did Rome fall?")});
        fixture.writeBank(QStringLiteral("physics"), {QStringLiteral("Why is the sky blue?"), QStringLiteral("What is inertia?")});
        store = std::make_unique<Session>(fixture.environment());
    }
};

// Counts the pixels the predicate accepts; a null image has no rows and gives 0.
int count(const QImage &image, auto predicate)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += predicate(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

}

void tst_TrayItem::followsTheStore()
{
    Day day;
    TrayItem tray(*day.store);
    QCOMPARE(tray.text(), QStringLiteral("???"));
    QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("Pondly — 3 questions left today"));
    QVERIFY(!tray.trayIcon()->icon().isNull());
    // Kept to compare with the icon after one answer, since the text could change while the
    // picture stayed the same.
    const QImage threeMarks = tray.trayIcon()->icon().pixmap(QSize(22, 22)).toImage();

    QVERIFY(day.store->day().submitAnswer(QStringLiteral("Proteins")).isValid());
    QTRY_COMPARE(tray.text(), QStringLiteral("??"));
    QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("Pondly — 2 questions left today"));
    QVERIFY(tray.trayIcon()->icon().pixmap(QSize(22, 22)).toImage() != threeMarks);

    day.store->day().submitAnswer(QStringLiteral("Romans"));
    day.store->day().submitAnswer(QStringLiteral("Scattering"));
    // Two answers in a row take the count from 2 to 0; only the end state is checked, not the
    // single mark between them.
    QTRY_COMPARE(tray.text(), QStringLiteral("✓"));
    QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("Pondly — done for today"));

    // One more question brings one mark back.
    day.store->day().askAnother();
    QTRY_COMPARE(tray.text(), QStringLiteral("?"));
    QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("Pondly — 1 question left today"));
}

void tst_TrayItem::emptyDayShowsCheckMark()
{
    SessionFixture fixture; // no bank at all
    fixture.clock->now = march7Noon;
    Session store(fixture.environment());
    TrayItem tray(store);
    // Checked without waiting: the text has to be right as soon as the tray is built. No questions
    // at all looks the same as a finished day.
    QCOMPARE(tray.text(), QStringLiteral("✓"));
}

void tst_TrayItem::badgeWhileSavesFail()
{
    Day day;
    TrayItem tray(*day.store);
    QVERIFY(!tray.showsWarning());
    const QString state = day.fixture.statePath();
    // The file has to go first, because mkpath cannot make a folder where a file stands.
    QVERIFY(QFile::remove(state));
    QVERIFY(QDir().mkpath(state)); // no write replaces a folder
    day.store->day().submitAnswer(QStringLiteral("Proteins"));
    QTRY_VERIFY(tray.showsWarning());
    // The answer counts although it could not be saved: three marks become two.
    QCOMPARE(tray.text(), QStringLiteral("??"));
    const QImage shown = tray.trayIcon()->icon().pixmap(QSize(22, 22)).toImage();
    // QImage comparison also compares the format, so the icon's image is converted to the one
    // render is expected to return.
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             StatusIcon::render(QStringLiteral("??"), 22, 1.0, true));
    // Without this the comparison above would prove little: if the warning flag drew nothing, a
    // plain icon would match as well.
    QVERIFY(StatusIcon::render(QStringLiteral("??"), 22, 1.0, true) != StatusIcon::render(QStringLiteral("??"), 22, 1.0));

    // With the folder gone the path can be written again, and skipping a question gives the
    // Session something new to save, which clears the warning.
    QVERIFY(QDir(state).removeRecursively());
    day.store->day().skipQuestion();
    QTRY_VERIFY(!tray.showsWarning());
}

void tst_TrayItem::menu()
{
    Day day;
    TrayItem tray(*day.store);
    QCOMPARE(tray.trayIcon()->contextMenu(), tray.menu());
    QStringList labels;
    // actions() lists hidden entries too, so "Stop syncing" is among the labels and its visibility
    // is checked on its own below. A separator is written as a dash so that its place is compared
    // as well.
    for (QAction *action : tray.menu()->actions())
        labels.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    QCOMPARE(labels, (QStringList{QStringLiteral("Open Pondly"), QStringLiteral("History"), QStringLiteral("Subjects…"), QStringLiteral("Start at login"),
                                  QStringLiteral("Remind me at…"), QStringLiteral("Verdict from a model…"), QStringLiteral("Sync folder…"), QStringLiteral("Stop syncing"), QStringLiteral("Check for updates…"), QStringLiteral("—"), QStringLiteral("Quit")}));

    // "Stop syncing" only while syncing.
    QVERIFY(!tray.menu()->findChild<QAction *>(QStringLiteral("stopSyncingAction"))->isVisible());
    QSignalSpy subjects(&tray, &TrayItem::subjectsRequested);
    tray.menu()->findChild<QAction *>(QStringLiteral("subjectsAction"))->trigger();
    QCOMPARE(subjects.size(), 1);

    // The checkbox follows the Session, also when the change comes from elsewhere (the footer).
    auto *launch = tray.menu()->findChild<QAction *>(QStringLiteral("launchAtLoginAction"));
    QVERIFY(launch->isCheckable());
    QVERIFY(!launch->isChecked());
    launch->trigger();
    QVERIFY(day.store->loginItem().enabled());
    QVERIFY(launch->isChecked());
    // This change does not start at the action, so the action has to hear of it from the Session.
    day.store->loginItem().setEnabled(false);
    QTRY_VERIFY(!launch->isChecked());

    // A refused registration leaves it showing what the system reports.
    day.fixture.loginItems->registerSucceeds = false;
    // Triggering a checkable action ticks it before anything is registered, so the tray has to
    // take the tick back after the refusal.
    launch->trigger();
    QVERIFY(!day.store->loginItem().enabled());
    QVERIFY(!launch->isChecked());

    struct Case
    {
        const char *action;
        void (TrayItem::*signal)();
    };
    // A new spy each round, so one action's count cannot hide another's; the action's name is the
    // failure message.
    for (const Case &c : {Case{"openAction", &TrayItem::openRequested}, Case{"historyAction", &TrayItem::historyRequested},
                          Case{"updatesAction", &TrayItem::updateCheckRequested}, Case{"quitAction", &TrayItem::quitRequested}}) {
        QSignalSpy spy(&tray, c.signal);
        tray.menu()->findChild<QAction *>(QLatin1String(c.action))->trigger();
        QVERIFY2(spy.count() == 1, c.action);
    }
}

void tst_TrayItem::reminderItemShowsTheTimeSet_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QTime>("time"); // invalid: off
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no reminder offered") << false << QTime() << "en_US" << "Remind me at…";
    QTest::newRow("off") << true << QTime() << "en_US" << "Remind me at…";
    QTest::newRow("set, 12-hour clock") << true << QTime(18, 30) << "en_US" << "Remind me at 6:30 PM…";
    QTest::newRow("set, 24-hour clock") << true << QTime(7, 5) << "en_GB" << "Remind me at 07:05…";
}

void tst_TrayItem::reminderItemShowsTheTimeSet()
{
    QFETCH(bool, offered);
    QFETCH(QTime, time);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // A default-constructed QLocale copies the current default, which is put back at the end for
    // the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    Day day;
    TrayItem tray(*day.store);
    Reminder reminder(day.store->day(), day.fixture.dir.filePath(QStringLiteral("settings.ini")));
    if (offered)
        tray.setReminder(&reminder);
    // Set after the reminder was handed to the tray, so the item has to follow a change and not
    // just read the time once.
    if (time.isValid())
        reminder.setTime(time);
    auto *item = tray.menu()->findChild<QAction *>(QStringLiteral("reminderAction"));
    QTRY_COMPARE(item->text(), expected);
    if (offered) {
        // Turned off from the panel: the time goes from the item too.
        reminder.setTime(std::nullopt);
        QTRY_COMPARE(item->text(), QStringLiteral("Remind me at…"));
    }
    QLocale::setDefault(before);
}

void tst_TrayItem::image_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("dpr");

    QTest::newRow("three marks, 22 px") << "???" << 22 << 1.0;
    QTest::newRow("one mark, 16 px") << "?" << 16 << 1.0;
    QTest::newRow("check mark, 22 px") << "✓" << 22 << 1.0;
    QTest::newRow("three marks, 22 px at 2x") << "???" << 22 << 2.0;
    QTest::newRow("check mark, 24 px at 1.5x") << "✓" << 24 << 1.5;
}

void tst_TrayItem::image()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(qreal, dpr);

    const QImage image = StatusIcon::render(text, size, dpr);
    // The side in device pixels: 24 px at 1.5 gives 36.
    const int side = qRound(size * dpr);
    QCOMPARE(image.size(), QSize(side, side));

    // Dark ink for light panels, a light halo around it for dark ones, and clear corners.
    const int ink = count(image, [](QColor c) { return c.alpha() > 200 && c.lightnessF() < 0.35; });
    // Alpha above 200 leaves out faint edge pixels, and anything with a lightness between 0.35 and
    // 0.85 counts as neither ink nor halo.
    const int halo = count(image, [](QColor c) { return c.alpha() > 200 && c.lightnessF() > 0.85; });
    // At least a fortieth of the area, rounded down, must be exceeded: at 22 px that is 484 / 40,
    // so more than 12 pixels, and at 2x more than 48.
    QVERIFY2(ink > side * side / 40, qPrintable(QString::number(ink)));
    QVERIFY2(halo > side * side / 40, qPrintable(QString::number(halo)));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(side - 1, side - 1).alpha(), 0);
}

void tst_TrayItem::iconIsCrispOnHiDpi()
{
    const QIcon icon = StatusIcon::icon(QStringLiteral("??"));
    // A 22 px slot on a 2x panel gets a 44 px image drawn at that size, not a scaled 22 px one.
    const QPixmap pixmap = icon.pixmap(QSize(22, 22), 2.0);
    QCOMPARE(pixmap.size(), QSize(44, 44));
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The pixmap carries a ratio of 2; reset to 1, it describes the same thing as the 44 px image
    // rendered at 1x below.
    image.setDevicePixelRatio(1.0);
    QCOMPARE(image, StatusIcon::render(QStringLiteral("??"), 44, 1.0));
}

// Not a check: the icons on a light and a dark panel, at 1x and 2x, in build/screenshots.
void tst_TrayItem::picture()
{
    const QStringList texts{QStringLiteral("???"), QStringLiteral("??"), QStringLiteral("?"), QStringLiteral("✓")};
    // Five columns, four texts and the warning, each with a 1x and a 2x cell of 56 px, over two
    // rows: 560 by 112 px.
    QImage sheet(5 * 2 * 56, 2 * 56, QImage::Format_ARGB32);
    QPainter p(&sheet);
    p.fillRect(0, 0, sheet.width(), 56, QColor(236, 236, 236));
    p.fillRect(0, 56, sheet.width(), 56, QColor(36, 31, 49));
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < texts.size(); ++i) {
            // The offset of 17 centres a 22 px icon in its row: 17 + 22 + 17 = 56.
            p.drawImage(QPoint(i * 112 + 8, row * 56 + 17), StatusIcon::render(texts[i], 22, 1.0));
            p.drawImage(QPoint(i * 112 + 50, row * 56 + 6), StatusIcon::render(texts[i], 22, 2.0));
        }
        // While saves fail.
        p.drawImage(QPoint(4 * 112 + 8, row * 56 + 17), StatusIcon::render(texts[1], 22, 1.0, true));
        p.drawImage(QPoint(4 * 112 + 50, row * 56 + 6), StatusIcon::render(texts[1], 22, 2.0, true));
    }
    // Painting has to end before the image is saved.
    p.end();
    // Saving does not create missing folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(PONDLY_BUILD_DIR "/screenshots"));
    QVERIFY(sheet.save(QStringLiteral(PONDLY_BUILD_DIR "/screenshots/tray-icons.png")));
}

// Creates the application object before the tests run; menus, pixmaps and the tray icon need one.
QTEST_MAIN(tst_TrayItem)
#include "tst_trayitem.moc"
