#include "shell/PanelPlacement.h"
#include "shell/PanelWindow.h"
#include "shell/PondlyApp.h"
#include "shell/TrayItem.h"
#include "shell/UpdateDialog.h"
#include "engine/reminder/Reminder.h"
#include "support/SessionParts.h"
#include "popover/PopoverView.h"
#include "popover/ReminderRow.h"
#include "popover/history/ProgressHeader.h"
#include "model/HistoryExport.h"
#include "model/StateCodec.h"
#include "engine/login/XdgAutostartService.h"
#include "support/FileDialogAnswerer.h"
#include "support/SessionHistory.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QCloseEvent>
#include <QSpontaneKeyEvent>
#include <QMenu>
#include <QCursor>
#include <QWindow>
#include <QTest>
#include <QTimer>

class tst_Panel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void clickTogglesThePanel();
    void escapeCloses_data();
    void escapeCloses();
    void focusLossClosesUnlessOurWindowIsActive();
    void withoutTrayAWindowOpensAtStart();
    void firstStartOpensThePanelOnce_data();
    void firstStartOpensThePanelOnce();
    void closingTheWindow_data();
    void closingTheWindow();
    void updatesWithoutFeedNameThePackageManager();
    void newerVersionOffersItsPage();
    void quitLeavesAtOnce();
    void quitWithUnsavedAnswersAsks_data();
    void quitWithUnsavedAnswersAsks();
    void quitSavesTheUnsavedAnswersToAFile_data();
    void quitSavesTheUnsavedAnswersToAFile();
    void trayComesAndGoes();
    void trayMenuReachesThePanel();
    void menuOpensThePanelUnderTheIcon();
    void unplaceablePanelIsACentredWindow();
    void halfTypedAnswerSurvivesClosing();
    void panelFollowsTheContentHeight();
    void startAtLoginWritesTheAutostartEntry();
    void warmUpLeavesTheHistoryReady_data();
    void warmUpLeavesTheHistoryReady();
    void reminderOutlivesItsRow();
    void exportAsksWhereAndWrites_data();
    void exportAsksWhereAndWrites();
    void screenshot();
};

namespace {

// Keeps the addresses it is given instead of starting a browser, in the order they came.
class FakeOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};

class FakeClipboard final : public Clipboard
{
public:
    void setText(const QString &value) override { text = value; }
    // Answers as a desktop whose clipboard outlives the application, whatever was set before.
    bool keptAfterQuit() const override { return true; }
    QString text;
};

// A state file of the day before without answers: Pondly has run here before.
void writeEarlierStart(const SessionFixture &fixture)
{
    State state;
    state.day = QStringLiteral("2025-03-06");
    QVERIFY(writeFile(fixture.statePath(), StateCodec::encode(state)));
}

struct Harness
{
    SessionFixture fixture;
    std::unique_ptr<Session> store;
    // The address is empty, which is the case updatesWithoutFeedNameThePackageManager looks at.
    UpdateController updates{QUrl(), QStringLiteral("0.1.0")};
    // This and the clipboard are owned by the app once the constructor has wrapped them in its
    // options. The plain pointers are for looking at what was recorded, and dangle after
    // app.reset().
    FakeOpener *opener = new FakeOpener;
    FakeClipboard *clipboard = new FakeClipboard;
    int quits = 0;
    std::unique_ptr<PondlyApp> app;

    // firstStart: no state file yet, as for a user who never ran Pondly; otherwise one of the
    // day before, without answers.
    explicit Harness(bool tray = true, std::shared_ptr<LoginItemService> loginItems = {},
                     const QList<AnswerRecord> &history = {}, bool panelPlaceable = true, bool firstStart = false)
    {
        fixture.clock->now = march7Noon;
        if (history.isEmpty() && !firstStart)
            writeEarlierStart(fixture);
        if (!history.isEmpty()) {
            State state;
            state.day = QStringLiteral("2025-03-07");
            // A question still open, so that the first screen needs none of the records.
            state.today = {{QStringLiteral("history:0"), QStringLiteral("history"), QStringLiteral("Who built Hadrian's Wall?")}};
            state.history = history;
            writeFile(fixture.statePath(), StateCodec::encode(state));
        }
        SessionEnvironment env = fixture.environment();
        if (loginItems)
            env.loginItems = loginItems;
        fixture.writeBank(QStringLiteral("biology"), {QStringLiteral("What do ribosomes make?")});
        fixture.writeBank(QStringLiteral("history"), {QStringLiteral("Who built Hadrian's Wall?")});
        fixture.writeBank(QStringLiteral("physics"), {QStringLiteral("Why is the sky blue?")});
        store = std::make_unique<Session>(env);
        PondlyApp::Options options;
        options.trayAvailable = tray;
        options.opener = std::unique_ptr<UrlOpener>(opener);
        options.quit = [this] { ++quits; };
        options.clipboard = std::unique_ptr<Clipboard>(clipboard);
        options.panelPlaceable = panelPlaceable;
        app = std::make_unique<PondlyApp>(*store, updates, std::move(options));
    }

    // No write replaces a folder: what is recorded stays in memory.
    void keepAnswersFromTheDisk()
    {
        const QString state = fixture.statePath();
        QVERIFY(QFile::remove(state));
        QVERIFY(QDir().mkpath(state));
        QVERIFY(store->day().recordAnswer(QStringLiteral("only in memory")).recorded);
        QVERIFY(store->persistence().saves().hasUnsavedChanges());
    }
};

// Answers the quit prompt with the buttons of these names in turn (the last one from then on)
// whenever it is up, counting how often.
class QuitPromptAnswerer
{
public:
    explicit QuitPromptAnswerer(const QString &button) : QuitPromptAnswerer(QStringList{button}) {}
    explicit QuitPromptAnswerer(const QStringList &buttons)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, buttons] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || box->objectName() != QLatin1String("quitPrompt"))
                return;
            const QString button = buttons.at(std::min<qsizetype>(asked, buttons.size() - 1));
            ++asked;
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                question = label->text();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                consequence = label->text();
            offersFile = box->findChild<QAbstractButton *>(QStringLiteral("saveToFileButton")) != nullptr;
            if (auto *b = box->findChild<QAbstractButton *>(button))
                b->click();
        });
        m_timer.start();
    }
    int asked = 0;
    QString question;
    QString consequence;
    bool offersFile = false;

private:
    QTimer m_timer;
};

// Looks at the flags the window asks for, not at what a window manager draws. Minimise and close
// must both be there, so a window that merely lost all its buttons does not pass.
bool offersNoMaximise(const QWidget *window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    return !(flags & Qt::WindowMaximizeButtonHint) && (flags & Qt::WindowCloseButtonHint)
        && (flags & Qt::WindowMinimizeButtonHint);
}

}

// Runs after each test function and each data row, failed ones included, so that no window left
// showing takes the focus or blocks as a modal one in the next.
void tst_Panel::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
}

// The tray item's signal is emitted by hand, so no tray host has to be running. The mode is
// settled when the app is built, before start().
void tst_Panel::clickTogglesThePanel()
{
    Harness h;
    PanelWindow *panel = h.app->panel();
    QCOMPARE(panel->mode(), PanelWindow::Mode::Panel);
    QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
    QWidget *view = panel->content();

    h.app->start();
    // With a tray, starting shows nothing; the first click does.
    QVERIFY(!panel->isVisible());
    Q_EMIT h.app->trayItem()->clicked();
    QVERIFY(panel->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // The available area leaves out docks and task bars, and the frame is compared, not just the
    // content.
    const QRect available = panel->screen()->availableGeometry();
    QVERIFY2(available.contains(panel->frameGeometry()), "the panel leaves the screen");

    Q_EMIT h.app->trayItem()->clicked();
    QVERIFY(!panel->isVisible());
    Q_EMIT h.app->trayItem()->clicked();
    QVERIFY(panel->isVisible());
    // The one view of the process, kept across closing and opening.
    QCOMPARE(panel->content(), view);
}

void tst_Panel::escapeCloses_data()
{
    QTest::addColumn<bool>("placeable");
    QTest::newRow("the panel") << true;
    // Native Wayland: the tray item opens an ordinary window, which Escape closes as it does the panel.
    QTest::newRow("the window a tray opens on Wayland") << false;
}

void tst_Panel::firstStartOpensThePanelOnce_data()
{
    QTest::addColumn<bool>("firstStart");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("saysWhere");
    QTest::newRow("first start, a tray") << true << true << true << true;
    QTest::newRow("a later start, a tray") << false << true << false << false;
    // The window is open anyway, and there is no tray to point to.
    QTest::newRow("first start, no tray") << true << false << true << false;
}

void tst_Panel::firstStartOpensThePanelOnce()
{
    QFETCH(bool, firstStart);
    QFETCH(bool, tray);
    QFETCH(bool, opens);
    QFETCH(bool, saysWhere);
    Harness h(tray, {}, {}, true, firstStart);
    QCOMPARE(h.store->persistence().startedWithoutState(), firstStart);
    PanelWindow *panel = h.app->panel();
    h.app->start();
    QCOMPARE(panel->isVisible(), opens);
    auto *hint = panel->findChild<QLabel *>(QStringLiteral("trayHint"));
    QVERIFY(hint);
    QTRY_COMPARE(hint->isVisible(), saysWhere);
    if (!saysWhere)
        return;
    QCOMPARE(hint->text(), QStringLiteral("Pondly lives in your tray: click ??? there any time"));
    QCOMPARE(h.app->trayItem()->text(), QStringLiteral("???"));
    // Under the header, above the question.
    QVERIFY(hint->geometry().top() >= panel->findChild<QWidget *>(QStringLiteral("header"))->geometry().bottom());
    QVERIFY(hint->geometry().bottom() <= panel->findChild<QWidget *>(QStringLiteral("screens"))->geometry().top());

    auto *editor = panel->findChild<QPlainTextEdit *>();
    QTest::keyClicks(editor, QStringLiteral("Proteins"));
    auto *answer = panel->findChild<QWidget *>(QStringLiteral("answerButton"));
    QTRY_VERIFY(answer->isEnabled());
    QTest::mouseClick(answer, Qt::LeftButton);
    QTRY_COMPARE(h.store->history().size(), 1);
    QTRY_VERIFY(!hint->isVisible());
    // Closed and opened again: it stays gone.
    Q_EMIT h.app->trayItem()->clicked();
    Q_EMIT h.app->trayItem()->clicked();
    QVERIFY(panel->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(!hint->isVisible());
}

void tst_Panel::escapeCloses()
{
    QFETCH(bool, placeable);
    Harness h(true, {}, {}, placeable);
    PanelWindow *panel = h.app->panel();
    h.app->togglePanel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QTest::keyClick(panel, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QCOMPARE(h.quits, 0);
    // The tray item opens it again.
    h.app->togglePanel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
}

void tst_Panel::focusLossClosesUnlessOurWindowIsActive()
{
    Harness h;
    PanelWindow *panel = h.app->panel();
    // The panel does not close at the moment it loses the focus. It starts this timer and decides
    // when it fires, by which time the window that took the focus is known.
    auto *timer = panel->findChild<QTimer *>(QStringLiteral("panelDeactivateTimer"));
    QVERIFY(timer);
    h.app->togglePanel();
    QVERIFY(QTest::qWaitForWindowActive(panel));

    // Our update dialog takes the focus: the panel stays behind it.
    QSignalSpy fired(timer, &QTimer::timeout);
    h.app->actions().requestUpdateCheck();
    QTRY_VERIFY(h.app->updateDialog() && h.app->updateDialog()->isActiveWindow());
    // Waiting for the timeout gives the next line its meaning: before it, the panel would be
    // visible simply because nothing had been decided yet.
    QTRY_COMPARE(fired.count(), 1);
    QVERIFY(panel->isVisible());

    // Back to the panel, then focus goes to some other program's window.
    h.app->updateDialog()->close();
    panel->activateWindow();
    // The panel must really be active again, or the next line would take no focus away from it.
    QTRY_VERIFY(panel->isActiveWindow());
    // Qt now sees none of this process's windows as active, just as when another program takes the
    // focus.
    QApplication::setActiveWindow(nullptr);
    QTRY_VERIFY(!panel->isVisible());
}

void tst_Panel::withoutTrayAWindowOpensAtStart()
{
    Harness h(false);
    PanelWindow *panel = h.app->panel();
    QVERIFY(!h.app->trayItem());
    QCOMPARE(panel->mode(), PanelWindow::Mode::Window);
    QVERIFY(!(panel->windowFlags() & Qt::FramelessWindowHint));
    h.app->start();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->windowTitle(), QStringLiteral("Pondly"));
    QVERIFY(offersNoMaximise(panel));

    // Another start brings it to the front.
    panel->showMinimized();
    // The same call opens a hidden panel and restores a minimised one; both checks below are
    // needed, as a minimised window still counts as visible.
    h.app->showPanel();
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->isMinimized());
    // A window is no panel: Escape leaves it open.
    QTest::keyClick(panel, Qt::Key_Escape);
    QVERIFY(panel->isVisible());
}

enum class CloseButton { X11, Wayland };
Q_DECLARE_METATYPE(CloseButton)

void tst_Panel::closingTheWindow_data()
{
    QTest::addColumn<CloseButton>("how");
    QTest::addColumn<bool>("trayLater");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QString>("button"); // the quit prompt's, should it ask
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("quits");
    // An X11 window manager sends its close as a spontaneous event; Qt's Wayland client closes
    // the window as the application itself would.
    for (const auto &[how, name] : {std::pair{CloseButton::X11, "X11"}, std::pair{CloseButton::Wayland, "Wayland"}}) {
        QTest::addRow("%s, no tray, all saved: quits", name) << how << false << false << QStringLiteral("keepRunningButton") << 0 << 1;
        QTest::addRow("%s, no tray, unsaved: asks, keeps running", name) << how << false << true << QStringLiteral("keepRunningButton") << 1 << 0;
        QTest::addRow("%s, no tray, unsaved: asks, quits anyway", name) << how << false << true << QStringLiteral("quitAnywayButton") << 1 << 1;
        // Wayland without XWayland, where a tray host started after Pondly: the window stays a window.
        QTest::addRow("%s, a tray came later: hides to it", name) << how << true << true << QStringLiteral("quitAnywayButton") << 0 << 0;
    }
}

namespace {

// Sees a quit's event before the panel's window closes for it, and leaves the test's own loop
// running: it closes the windows as the quit would, then drops the event.
class QuitWithoutLeaving : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != qApp || event->type() != QEvent::Quit)
            return false;
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (window->handle())
                window->close();
        return true;
    }
};

}

// The window manager's close button: nothing may be left running that nothing shows.
void tst_Panel::closingTheWindow()
{
    QFETCH(CloseButton, how);
    QFETCH(bool, trayLater);
    QFETCH(bool, unsaved);
    QFETCH(QString, button);
    QFETCH(int, asked);
    QFETCH(int, quits);
    // Before the panel's, so that the panel sees the quit first.
    QuitWithoutLeaving quitting;
    qApp->installEventFilter(&quitting);
    Harness h(false, {}, {}, false);
    PanelWindow *panel = h.app->panel();
    h.app->start();
    if (trayLater) {
        h.app->setTrayAvailable(true);
        QVERIFY(h.app->trayItem());
        Q_EMIT h.app->trayItem()->clicked();
    }
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->mode(), PanelWindow::Mode::Window);
    if (unsaved)
        h.keepAnswersFromTheDisk();

    QuitPromptAnswerer answerer(button);
    if (how == CloseButton::X11) {
        // As the window manager's close button sends it.
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(panel, &close); // sendEvent would take it for the application's own
        QVERIFY(!close.isAccepted());
    } else {
        // As Qt's Wayland client passes on the compositor's close (xdg_toplevel.close).
        QVERIFY(!panel->windowHandle()->close());
    }
    QCOMPARE(answerer.asked, asked);
    QCOMPARE(h.quits, quits);
    if (quits == 0)
        QCOMPARE(panel->isVisible(), !trayLater);
    if (trayLater) {
        // The item brings it back.
        Q_EMIT h.app->trayItem()->clicked();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
    }
    // The close of a quit, which closes every window before it ends the loop, goes through.
    if (quits == 0 && !trayLater) {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        QVERIFY(!panel->isVisible());
    }
    qApp->removeEventFilter(&quitting);
}

void tst_Panel::updatesWithoutFeedNameThePackageManager()
{
    Harness h;
    h.app->actions().requestUpdateCheck();
    // The dialog is made on demand, so the pointer is tested before it is used.
    QTRY_VERIFY(h.app->updateDialog() && h.app->updateDialog()->isVisible());
    auto *headline = h.app->updateDialog()->findChild<QLabel *>(QStringLiteral("updateHeadline"));
    QCOMPARE(headline->text(), QStringLiteral("Updates come from your package manager"));
    QVERIFY(!h.app->updateDialog()->findChild<QPushButton *>(QStringLiteral("openUpdatePage"))->isVisible());
}

// Uses the dialog alone and hands it finished results, so neither an app nor a network is
// involved. One dialog shows three results in turn, which also checks that a later one replaces
// what an earlier one left.
void tst_Panel::newerVersionOffersItsPage()
{
    FakeOpener opener;
    UpdateDialog dialog(opener);
    UpdateCheckResult result{UpdateCheckResult::Outcome::Newer,
                             {QStringLiteral("1.3.0"), QUrl(QStringLiteral("https://pondly.example/1.3")),
                              QStringLiteral("<b>Calmer</b> colours.")},
                             {}};
    dialog.showResult(result, QStringLiteral("1.2.0"));
    dialog.show();
    auto *open = dialog.findChild<QPushButton *>(QStringLiteral("openUpdatePage"));
    QVERIFY(open->isVisible());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("updateHeadline"))->text(), QStringLiteral("Pondly 1.3.0 is available"));
    // Notes from the feed are text, never markup.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("updateDetail"))->textFormat(), Qt::PlainText);
    // One click does two things: it passes the page's address to the opener and closes the dialog.
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://pondly.example/1.3"))});
    QVERIFY(!dialog.isVisible());

    dialog.showResult({UpdateCheckResult::Outcome::UpToDate, {}, {}}, QStringLiteral("1.2.0"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("updateHeadline"))->text(), QStringLiteral("You're up to date"));
    // The dialog is hidden by now, so isVisible() would be false for any button in it.
    // isVisibleTo() asks whether the button would show if the dialog did.
    QVERIFY(!open->isVisibleTo(&dialog));
    dialog.showResult({UpdateCheckResult::Outcome::Failed, {}, QStringLiteral("The update server answered with error 500.")},
                      QStringLiteral("1.2.0"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("updateDetail"))->text(), QStringLiteral("The update server answered with error 500."));
}

// Nothing is unsaved, so there must be no prompt. No answerer is running: a prompt would hold the
// test up here.
void tst_Panel::quitLeavesAtOnce()
{
    Harness h;
    h.app->actions().quitApplication();
    QCOMPARE(h.quits, 1);
}

void tst_Panel::quitWithUnsavedAnswersAsks_data()
{
    QTest::addColumn<QString>("button");
    // The number of quits after the first attempt; the second attempt adds one in both rows.
    QTest::addColumn<int>("quits");
    QTest::newRow("keep running") << QStringLiteral("keepRunningButton") << 0;
    QTest::newRow("quit anyway") << QStringLiteral("quitAnywayButton") << 1;
}

void tst_Panel::quitWithUnsavedAnswersAsks()
{
    QFETCH(QString, button);
    QFETCH(int, quits);
    Harness h;
    h.keepAnswersFromTheDisk();

    QuitPromptAnswerer answerer(button);
    h.app->actions().quitApplication();
    QCOMPARE(answerer.asked, 1);
    QCOMPARE(answerer.question, QStringLiteral("Some answers are not saved yet"));
    // (The singular is the English catalogue's, which this test does not install.)
    QVERIFY2(answerer.consequence.startsWith(QLatin1String("1 answer")), qPrintable(answerer.consequence));
    QVERIFY(answerer.consequence.endsWith(QLatin1String(" will be lost if you quit now.")));
    QVERIFY(answerer.offersFile);
    QCOMPARE(h.quits, quits);

    // Once the answers reach the disk, Quit leaves at once again.
    QVERIFY(QDir(h.fixture.statePath()).removeRecursively());
    h.app->actions().quitApplication();
    QCOMPARE(answerer.asked, 1);
    QCOMPARE(h.quits, quits + 1);
    QVERIFY(!h.store->persistence().saves().hasUnsavedChanges());
}

void tst_Panel::quitSavesTheUnsavedAnswersToAFile_data()
{
    QTest::addColumn<bool>("chooseFile"); // false: the file dialog is cancelled
    QTest::addColumn<int>("quits");
    QTest::addColumn<int>("asked");
    QTest::newRow("saved where chosen, then quits") << true << 1 << 1;
    // Back to the question; then "Keep Pondly running".
    QTest::newRow("cancelled: asked again") << false << 0 << 2;
}

// Another disk (a USB stick) takes what the full one cannot: only the answers not on disk.
void tst_Panel::quitSavesTheUnsavedAnswersToAFile()
{
    QFETCH(bool, chooseFile);
    QFETCH(int, quits);
    QFETCH(int, asked);
    Harness h;
    h.fixture.clock->now = march7Noon - 60 * 1000;
    QVERIFY(h.store->day().recordAnswer(QStringLiteral("on disk")).recorded);
    QVERIFY(h.store->flush(5000));
    h.fixture.clock->now = march7Noon;
    h.keepAnswersFromTheDisk();
    h.fixture.clock->now = march7Noon + 60 * 1000;
    QVERIFY(h.store->day().recordAnswer(QStringLiteral("also only in memory")).recorded);
    const QList<AnswerRecord> unsaved = h.store->unsavedAnswers();
    QCOMPARE(unsaved.size(), 2);

    const QString stick = h.fixture.dir.filePath(QStringLiteral("usb-stick"));
    QVERIFY(QDir().mkpath(stick));
    const FileDialogAnswerer files([&](QFileDialog *dialog) {
        if (!chooseFile) {
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return;
        }
        dialog->setDirectory(stick);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("answers"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    QuitPromptAnswerer answerer(QStringList{QStringLiteral("saveToFileButton"), QStringLiteral("keepRunningButton")});
    h.app->actions().quitApplication();
    QCOMPARE(answerer.consequence, QStringLiteral("2 answers will be lost if you quit now."));
    QCOMPARE(files.shown, 1);
    QCOMPARE(answerer.asked, asked);
    QCOMPARE(h.quits, quits);
    const QString written = stick + QLatin1String("/answers.json");
    QCOMPARE(QFileInfo::exists(written), chooseFile);
    if (chooseFile)
        QCOMPARE(readFile(written), HistoryExport::json(unsaved));
}

// A tray host that appears and vanishes several times: the window and the item take turns,
// and the one view keeps what was typed.
void tst_Panel::trayComesAndGoes()
{
    Harness h(false);
    PanelWindow *panel = h.app->panel();
    h.app->start();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    auto *editor = panel->findChild<QPlainTextEdit *>();
    QVERIFY(editor);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("Prot"));

    for (int cycle = 0; cycle < 3; ++cycle) {
        // Where the user puts the window is where it comes back, not where the panel was.
        const QPoint left(40 + 60 * cycle, 50 + 30 * cycle);
        panel->move(left);
        QTRY_COMPARE(panel->pos(), left);
        h.app->setTrayAvailable(true);
        QVERIFY(h.app->trayItem());
        QVERIFY(!panel->isVisible());
        QCOMPARE(panel->mode(), PanelWindow::Mode::Panel);
        QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
        Q_EMIT h.app->trayItem()->clicked();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->findChild<QPlainTextEdit *>(), editor);
        QCOMPARE(editor->toPlainText(), QStringLiteral("Prot"));

        QVERIFY(panel->pos() != left);
        h.app->setTrayAvailable(false);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->mode(), PanelWindow::Mode::Window);
        QCOMPARE(panel->pos(), left);
        QVERIFY(!(panel->windowFlags() & Qt::FramelessWindowHint));
        QVERIFY(offersNoMaximise(panel));
        QCOMPARE(panel->windowTitle(), QStringLiteral("Pondly"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("Prot"));
    }
    QCOMPARE(historyOf(*h.store).size(), 0);
}

void tst_Panel::trayMenuReachesThePanel()
{
    Harness h;
    h.store->day().submitAnswer(QStringLiteral("Proteins"));
    h.app->start();
    PanelWindow *panel = h.app->panel();
    auto *view = qobject_cast<PopoverView *>(panel->content());
    QVERIFY(view);

    Q_EMIT h.app->trayItem()->historyRequested();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QTRY_COMPARE(view->screen(), PopoverView::Screen::History);
    // Asked again while open: it stays, on the history.
    Q_EMIT h.app->trayItem()->historyRequested();
    QVERIFY(panel->isVisible());
    QTRY_COMPARE(view->screen(), PopoverView::Screen::History);

    // "Remind me at…" opens the panel's reminder setting.
    h.app->enableReminder(h.fixture.dir.path() + QLatin1String("/settings.ini"),
                          QDBusConnection(QStringLiteral("no bus")));
    panel->hide();
    Q_EMIT h.app->trayItem()->reminderSettingsRequested();
    QTRY_VERIFY(panel->isVisible());
    QTRY_VERIFY(view->reminderSettingsShown());

    // Quit from the menu goes the footer's way.
    Q_EMIT h.app->trayItem()->quitRequested();
    QCOMPARE(h.quits, 1);
}

// Hosts that report no icon geometry (StatusNotifierItem) leave the pointer to place the panel
// by: for "Open Pondly" that is where it was when the menu opened, on the icon, not on the entry.
void tst_Panel::menuOpensThePanelUnderTheIcon()
{
    Harness h;
    h.app->start();
    PanelWindow *panel = h.app->panel();
    TrayItem *tray = h.app->trayItem();
    const QRect screen = panel->screen()->geometry();
    const QPoint icon(screen.center().x(), screen.top() + 5);
    const QPoint entry = icon + QPoint(-120, 140);
    QCursor::setPos(icon);
    QTRY_COMPARE(QCursor::pos(), icon);
    Q_EMIT tray->menu()->aboutToShow();
    QCursor::setPos(entry);
    QTRY_COMPARE(QCursor::pos(), entry);

    tray->menu()->findChild<QAction *>(QStringLiteral("openAction"))->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QList<PanelPlacement::Screen> screens;
    for (QScreen *s : QGuiApplication::screens())
        screens.append({s->geometry(), s->availableGeometry()});
    QCOMPARE(panel->pos(), PanelPlacement::place(QRect(), icon, screens, panel->size()).topLeft());
    // Asked again while open, it stays open: the menu never closes it.
    tray->menu()->findChild<QAction *>(QStringLiteral("openAction"))->trigger();
    QVERIFY(panel->isVisible());
}

// Wayland without XWayland: a frameless panel cannot be placed, so the tray item opens an
// ordinary window in the middle of the screen.
void tst_Panel::unplaceablePanelIsACentredWindow()
{
    SessionFixture fixture;
    fixture.clock->now = march7Noon;
    fixture.writeBank(QStringLiteral("biology"), {QStringLiteral("What do ribosomes make?")});
    writeEarlierStart(fixture);
    Session store(fixture.environment());
    UpdateController updates{QUrl(), QStringLiteral("0.1.0")};
    PondlyApp::Options options;
    options.trayAvailable = true;
    options.opener = std::make_unique<FakeOpener>();
    options.quit = [] {};
    options.panelPlaceable = false;
    PondlyApp app(store, updates, std::move(options));
    app.start();
    PanelWindow *panel = app.panel();
    QVERIFY(!panel->isVisible());
    QCOMPARE(panel->mode(), PanelWindow::Mode::Window);
    QVERIFY(!(panel->windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(offersNoMaximise(panel));

    Q_EMIT app.trayItem()->clicked();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->windowTitle(), QStringLiteral("Pondly"));
    const QPoint centre = panel->screen()->availableGeometry().center();
    // Within the window frame's size of the middle.
    QVERIFY2((panel->frameGeometry().center() - centre).manhattanLength() <= 40, "the window is not centred");
    Q_EMIT app.trayItem()->clicked();
    QVERIFY(!panel->isVisible());
}

void tst_Panel::halfTypedAnswerSurvivesClosing()
{
    Harness h;
    h.app->togglePanel();
    PanelWindow *panel = h.app->panel();
    // Key input needs an active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(panel));
    auto *editor = panel->findChild<QPlainTextEdit *>();
    QVERIFY(editor);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("Prot"));
    // Escape from inside the editor reaches the panel.
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());

    h.app->togglePanel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->findChild<QPlainTextEdit *>(), editor);
    QCOMPARE(editor->toPlainText(), QStringLiteral("Prot"));
}

void tst_Panel::panelFollowsTheContentHeight()
{
    Harness h;
    h.app->togglePanel();
    PanelWindow *panel = h.app->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QWidget *view = panel->content();
    const int before = panel->height();

    // The done-for-today card is shorter than a question with its editor.
    for (int i = 0; i < 3; ++i)
        h.store->day().submitAnswer(QStringLiteral("An answer"));
    QTRY_VERIFY(panel->height() != before);
    QTRY_COMPARE(panel->height(), view->height() + 2);
    QCOMPARE(view->height(), view->heightForWidth(view->width()) > 0 ? view->heightForWidth(view->width()) : view->sizeHint().height());
    QVERIFY(panel->screen()->availableGeometry().contains(panel->frameGeometry()));
}

// The footer's switch reaches the XDG autostart folder through the Session.
void tst_Panel::startAtLoginWritesTheAutostartEntry()
{
    QTemporaryDir config;
    const QString folder = config.path() + QLatin1String("/autostart");
    auto autostart = std::make_shared<XdgAutostartService>(folder, QStringLiteral("/opt/pondly/bin/pondly"));
    Harness h(true, autostart);
    h.app->togglePanel();
    PanelWindow *panel = h.app->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    auto *menu = panel->findChild<QMenu *>(QStringLiteral("footerMenu"));
    QVERIFY(menu);
    auto *item = menu->findChild<QAction *>(QStringLiteral("launchAtLoginAction"));
    QVERIFY(item);
    QVERIFY(!item->isChecked());
    // Through the "⋯" menu: the panel stays open while its menu is.
    const auto choose = [&] {
        QTest::mouseClick(panel->findChild<QWidget *>(QStringLiteral("moreButton")), Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(panel->isVisible());
    };

    choose();
    QVERIFY(h.store->loginItem().enabled());
    const QString entry = folder + QLatin1String("/org.pondly.Pondly.desktop");
    QVERIFY(QFile::exists(entry));
    QVERIFY(readFile(entry).contains("/opt/pondly/bin/pondly"));
    QCOMPARE(autostart->status(), LoginItemStatus::Enabled);
    QTRY_VERIFY(item->isChecked());

    choose();
    QVERIFY(!h.store->loginItem().enabled());
    QVERIFY(!QFile::exists(entry));
    QTRY_VERIFY(!item->isChecked());
}

void tst_Panel::warmUpLeavesTheHistoryReady_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("in the tray, the panel closed") << true;
    QTest::newRow("a window, shown at start") << false;
}

// After the first screen the history is decoded and the history screen's progress worked
// out, so that opening it later does neither.
void tst_Panel::warmUpLeavesTheHistoryReady()
{
    QFETCH(bool, tray);
    // Both records fall on the day before the clock's, so the summary below has 2 records but a
    // streak of 1.
    const double yesterday = ReferenceDate::fromUnixMSecs(march7Noon - oneDay);
    Harness h(tray, {},
              {{QStringLiteral("biology:0"), QStringLiteral("biology"), QStringLiteral("What do ribosomes make?"),
                QStringLiteral("Proteins."), yesterday - 60, Verdict::Right},
               {QStringLiteral("physics:0"), QStringLiteral("physics"), QStringLiteral("Why is the sky blue?"),
                QStringLiteral("Scattering."), yesterday, Verdict::None}});
    h.app->start();
    h.app->warmUp();
    // The records arrive from the worker; the history screen comes a step after them, and its
    // progress in the step after that.
    ProgressHeader *header = nullptr;
    // The assignment inside the condition is meant: it is tried again until the header exists, and
    // leaves the pointer for the lines after.
    QTRY_VERIFY((header = h.app->panel()->findChild<ProgressHeader *>(QStringLiteral("progressHeader"))));
    QTRY_COMPARE(header->computations(), 1);
    QCOMPARE(header->summary().records, 2);
    QCOMPARE(header->summary().streak, 1);

    h.app->showHistory();
    QTRY_VERIFY(header->isVisible());
    // Still one computation after opening: the screen shows what the warm-up worked out.
    QCOMPARE(header->computations(), 1);
}

// The panel's reminder row holds the reminder: it must be there as long as the row is.
void tst_Panel::reminderOutlivesItsRow()
{
    Harness h;
    h.app->enableReminder(h.fixture.dir.filePath(QStringLiteral("reminder.ini")));
    auto *row = h.app->panel()->findChild<ReminderRow *>();
    QVERIFY(row);
    // Turns null as soon as the reminder is destroyed, so it can be asked during the teardown.
    QPointer<Reminder> reminder(h.app->reminder());
    bool reminderThere = false;
    // Runs while the row is being destroyed. The flag starts as false, so the test also fails if
    // the row is never destroyed.
    connect(row, &QObject::destroyed, this, [&] { reminderThere = !reminder.isNull(); });
    h.app.reset();
    QVERIFY(reminderThere);
}

void tst_Panel::exportAsksWhereAndWrites_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("Markdown, suffix added") << "answers" << "Markdown (*.md)" << "answers.md" << QByteArray("#");
    QTest::newRow("CSV, suffix added") << "answers" << "CSV (*.csv)" << "answers.csv" << QByteArray("date,");
    // The extension typed names the format, whichever filter is selected.
    QTest::newRow("typed suffix decides") << "answers.txt" << "JSON (*.json)" << "answers.txt" << QByteArray("#separator:tab");
    QTest::newRow("a suffix of no format kept") << "answers.v2" << "JSON (*.json)" << "answers.v2" << QByteArray("[");
}

// "Export…" of the panel reaches the shell, whose dialog asks where; the file holds the history.
void tst_Panel::exportAsksWhereAndWrites()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, starts);
    Harness h(true, {},
              {{QStringLiteral("physics:0"), QStringLiteral("physics"), QStringLiteral("Why is the sky blue?"),
                QStringLiteral("Scattering."), ReferenceDate::fromUnixMSecs(march7Noon - oneDay), Verdict::None}});
    const QString folder = h.fixture.dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    bool answered = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The timer keeps running after the dialog has been filled in, and a tick may still find
        // it open before the queued accept; the flag stops a second round.
        if (!dialog || answered)
            return;
        answered = true;
        // As a user does: the folder, the type (which renames the suggestion), then the name.
        dialog->setDirectory(folder);
        dialog->selectNameFilter(filter);
        // The object name of the line edit in Qt's own file dialog; a native dialog of the desktop
        // has no such child.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(typed);
        // Queued, so the dialog is closed after this handler has returned and not from within it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll.start(20);
    // Returns once the dialog is closed and the file written, which is why the timer starts before
    // it and the checks can follow directly.
    h.app->actions().exportHistory();
    QVERIFY(answered);
    const QString path = QDir(folder).filePath(written);
    // On failure the message lists the files that were written, which shows a wrong suffix at
    // once.
    QVERIFY2(QFile::exists(path), qPrintable(QDir(folder).entryList(QDir::Files).join(QLatin1Char(' '))));
    const QByteArray bytes = readFile(path);
    QVERIFY2(bytes.startsWith(starts), bytes.left(40).constData());
    QVERIFY(bytes.contains("Scattering."));
}

// Not a check: a picture of the open panel to look at, in build/screenshots.
void tst_Panel::screenshot()
{
    Harness h;
    h.app->togglePanel();
    PanelWindow *panel = h.app->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // Lets pending layout and paint events run, so that the picture shows the finished panel.
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(PONDLY_BUILD_DIR "/screenshots"));
    // Part of the file name, so a run on one platform does not overwrite the picture from another.
    const QString platform = QGuiApplication::platformName();
    QImage shot;
    if (platform == QLatin1String("xcb")) {
        // The screen as the X server shows it, a margin around the panel.
        const QRect area = panel->frameGeometry().adjusted(-24, -24, 24, 24);
        shot = panel->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    } else {
        // Elsewhere the widget paints itself into the picture, without its surroundings.
        shot = panel->grab().toImage();
    }
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(PONDLY_BUILD_DIR "/screenshots/panel-%1.png").arg(platform)));
}

// Makes a full QApplication, which the widgets in these tests need; a guiless main would not do.
QTEST_MAIN(tst_Panel)
#include "tst_panel.moc"
