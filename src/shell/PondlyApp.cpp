#include "PondlyApp.h"

#include "DesktopNotifier.h"
#include "HistoryExportFile.h"
#include "HistoryWarmUp.h"
#include "PanelWindow.h"
#include "QuitPrompt.h"
#include "TrayHostWatcher.h"
#include "TrayItem.h"
#include "UpdateDialog.h"
#include "engine/persist/QuitBound.h"
#include "engine/reminder/Reminder.h"
#include "engine/Session.h"
#include "engine/day/DaySession.h"
#include "engine/history/History.h"
#include "engine/persist/StatePersistence.h"
#include "engine/sync/SyncController.h"
#include "KeychainSecretStore.h"
#include "NetworkTransport.h"
#include "engine/grader/Grader.h"
#include "engine/grader/GraderLink.h"
#include "popover/GraderDialog.h"
#include "popover/PopoverView.h"
#include "popover/SyncStatusText.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The sizes a window manager or taskbar asks for; larger ones only fill the window's property.
QIcon windowIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/org.pondly.Pondly-%1.png").arg(size), QSize(size, size));
    return icon;
}

}

PondlyApp::PondlyApp(Session &session, UpdateController &updates, Options options, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_updates(updates)
    , m_opener(options.opener ? std::move(options.opener) : std::make_unique<DesktopUrlOpener>())
    , m_clipboard(options.clipboard ? std::move(options.clipboard) : std::make_unique<DesktopClipboard>())
    , m_actions(updates, std::move(options.quit))
    , m_trayHosts(options.trayHosts)
    , m_panelPlaceable(options.panelPlaceable)
    , m_settingsPath(options.settingsPath)
    , m_trayAvailable(m_trayHosts ? m_trayHosts->isAvailable() : options.trayAvailable)
{
    m_actions.setQuitGuard([this] { return mayQuit(); });
    m_actions.setExport([this] {
        HistoryExportFile::exportWithDialog(m_session.history(), m_panel.get(), m_settingsPath,
                                            [this](const QString &path) { m_view->showExported(path); });
    });
    m_actions.setSyncFolderChoice([this] { chooseSyncFolder(); });
    // Every window of ours, the dialogs too, shows it in the taskbar and the window switcher.
    QGuiApplication::setWindowIcon(windowIcon());
    m_view = new PopoverView(m_session, m_actions, *m_opener);
    m_view->setClipboard(m_clipboard.get());
    m_panel = std::make_unique<PanelWindow>(m_view, panelMode());
    connect(m_view, &PopoverView::contentSizeChanged, m_panel.get(), &PanelWindow::fitContent);
    connect(m_panel.get(), &PanelWindow::closeRequested, this, &PondlyApp::closeWindow);
    connect(m_panel.get(), &PanelWindow::dismissRequested, this, [this] {
        // As Escape closes the panel; without a tray nothing would bring the window back.
        if (m_trayAvailable)
            m_panel->hide();
    });

    if (m_trayAvailable)
        makeTray();
    if (m_trayHosts)
        connect(m_trayHosts, &TrayHostWatcher::availableChanged, this, &PondlyApp::setTrayAvailable);

    connect(&m_updates, &UpdateController::userCheckStarted, this, [this] {
        dialog()->showChecking();
        presentDialog();
    });
    connect(&m_updates, &UpdateController::userCheckFinished, this, &PondlyApp::showUpdateResult);
    connect(&m_updates, &UpdateController::newerVersionFound, this, &PondlyApp::announceRelease);
}

PondlyApp::~PondlyApp()
{
    delete m_dialog;
    delete m_graderDialog;
    delete m_graderLink;
}

PanelWindow::Mode PondlyApp::panelMode() const
{
    return m_trayAvailable && m_panelPlaceable ? PanelWindow::Mode::Panel : PanelWindow::Mode::Window;
}

void PondlyApp::makeTray()
{
    if (m_tray)
        return;
    // Qt settles the tray protocol with the first item it makes.
    if (m_trayHosts)
        m_trayHosts->commit();
    m_tray = new TrayItem(m_session, this);
    if (m_trayHosts) {
        m_tray->setXEmbedStandIn(m_trayHosts->needsXEmbedStandIn());
        connect(m_trayHosts, &TrayHostWatcher::xembedStandInChanged, m_tray, &TrayItem::setXEmbedStandIn);
    }
    m_tray->setReminder(m_reminder.get());
    connect(m_tray, &TrayItem::clicked, this, &PondlyApp::togglePanel);
    connect(m_tray, &TrayItem::openRequested, this, [this] {
        if (!m_panel->isVisible())
            m_panel->showAt(m_tray->geometry(), menuPointer());
        else
            m_panel->present();
    });
    connect(m_tray, &TrayItem::historyRequested, this, &PondlyApp::showHistory);
    connect(m_tray, &TrayItem::subjectsRequested, m_view, &PopoverView::openSubjects);
    connect(m_tray, &TrayItem::reminderSettingsRequested, this, &PondlyApp::showReminderSettings);
    connect(m_tray, &TrayItem::graderSettingsRequested, this, &PondlyApp::showGraderSettings);
    connect(m_tray, &TrayItem::syncFolderRequested, this, &PondlyApp::chooseSyncFolder);
    connect(m_tray, &TrayItem::updateCheckRequested, this, [this] { m_actions.requestUpdateCheck(); });
    connect(m_tray, &TrayItem::quitRequested, this, [this] { m_actions.quitApplication(); });
    connect(m_tray, &TrayItem::messageClicked, this, [this] {
        if (m_announcedPage.isValid())
            m_opener->openUrl(m_announcedPage);
    });
}

void PondlyApp::closeWindow()
{
    // Without a tray a closed window would leave nothing on screen to reach Pondly by, so
    // closing it is quitting.
    if (m_trayAvailable)
        m_panel->hide();
    else
        m_actions.quitApplication();
}

void PondlyApp::start()
{
    m_started = true;
    if (!m_trayAvailable) {
        m_panel->present();
        return;
    }
    m_tray->show();
    // The very first start: a small icon alone is easily missed, so the panel opens once and
    // says where Pondly lives.
    if (m_session.persistence().startedWithoutState()) {
        m_view->setTrayHint(true);
        m_panel->showAt(m_tray->geometry(), QCursor::pos());
    }
}

void PondlyApp::warmUp()
{
    // A timer rather than a queued call: calls queued while the queue is being gone through
    // run in the same turn of the loop, with nothing in between.
    static constexpr int nextTurnMs = 1;
    new HistoryWarmUp(m_panel.get(), [history = &m_session.history(), view = QPointer<PopoverView>(m_view)] {
        // The records are decoded on a worker; the screens are prepared from them once they are
        // here, one step per turn of the loop, so that whatever came in meanwhile runs in
        // between.
        history->whenComplete(view, [view] {
            QTimer::singleShot(0, view, [view] {
                view->buildHistoryScreen();
                QTimer::singleShot(nextTurnMs, view, [view] {
                    view->prepareHistory();
                    QTimer::singleShot(nextTurnMs, view, [view] {
                        view->prepareScreens();
#ifdef __GLIBC__
                        // The file's bytes are freed under the records made from them; give
                        // those pages back, or the idle app keeps a second copy of the history.
                        malloc_trim(0);
#endif
                    });
                });
            });
        });
    });
}

void PondlyApp::setTrayAvailable(bool available)
{
    if (available == m_trayAvailable)
        return;
    m_trayAvailable = available;
    // A window has no tray to point to; the tray's arrival keeps a first start's line.
    m_view->setTrayHint(available && m_session.persistence().startedWithoutState());
    if (available) {
        makeTray();
        // The window closes; the item opens the same view, with whatever it holds.
        m_panel->setMode(panelMode());
        m_panel->hide();
        if (m_started)
            m_tray->show();
    } else {
        // The item stays, so that it comes back by itself when a host returns.
        m_panel->setMode(panelMode());
        if (m_started)
            m_panel->present();
    }
}

void PondlyApp::showPanel()
{
    m_panel->present();
}

QPoint PondlyApp::menuPointer() const
{
    return m_tray && m_tray->menuPointer() ? *m_tray->menuPointer() : QCursor::pos();
}

void PondlyApp::togglePanel()
{
    m_panel->toggleAt(m_tray ? m_tray->geometry() : QRect(), QCursor::pos());
}

void PondlyApp::enableReminder(const QString &settingsPath, const QDBusConnection &bus)
{
    m_view->setReminder(nullptr);
    delete m_notifier;
    m_reminder = std::make_unique<Reminder>(m_session.day(), settingsPath);
    connect(&m_session, &Session::minutePassed, m_reminder.get(), &Reminder::check);
    m_notifier = new DesktopNotifier(bus, this);
    connect(m_reminder.get(), &Reminder::due, this, &PondlyApp::remind);
    connect(m_notifier, &DesktopNotifier::openRequested, this, &PondlyApp::showPanel);
    m_view->setReminder(m_reminder.get());
    if (m_tray)
        m_tray->setReminder(m_reminder.get());
}

void PondlyApp::enableGrader(const QString &settingsPath, std::unique_ptr<HttpTransport> transport,
                             std::unique_ptr<SecretStore> secrets)
{
    m_view->setGrader(nullptr);
    delete m_graderDialog;
    delete m_graderLink;
    m_grader.reset();
    m_transport = transport ? std::move(transport) : std::make_unique<NetworkTransport>();
    m_secrets = secrets ? std::move(secrets) : std::make_unique<KeychainSecretStore>();
    m_grader = std::make_unique<Grader>(std::make_shared<SystemClock>(), settingsPath, *m_transport, m_secrets.get());
    m_graderLink = new GraderLink(m_session.history(), *m_grader, std::make_shared<SystemClock>(), this);
    m_view->setGrader(m_grader.get());
    if (!m_graderAction) {
        m_graderAction = new QAction(tr("Verdict from a model…"), this);
        m_graderAction->setObjectName(QStringLiteral("graderMenuAction"));
        connect(m_graderAction, &QAction::triggered, this, &PondlyApp::showGraderSettings);
        m_view->addMenuAction(m_graderAction);
    }
}

void PondlyApp::showGraderSettings()
{
    if (!m_grader)
        return;
    if (!m_graderDialog) {
        m_graderDialog = new GraderDialog(*m_grader);
        m_graderDialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_graderDialog->show();
    m_graderDialog->raise();
    m_graderDialog->activateWindow();
}

void PondlyApp::showReminderSettings()
{
    if (!m_reminder)
        return;
    m_view->showReminderSettings();
    if (!m_panel->isVisible())
        m_panel->showAt(m_tray ? m_tray->geometry() : QRect(), menuPointer());
}

void PondlyApp::remind(int openQuestions)
{
    m_notifier->show(tr("Pondly — %n questions are waiting", nullptr, openQuestions), QString());
}

void PondlyApp::showHistory()
{
    m_view->openHistory();
    if (!m_panel->isVisible())
        m_panel->showAt(m_tray ? m_tray->geometry() : QRect(), menuPointer());
}

void PondlyApp::chooseSyncFolder()
{
    SyncController &sync = m_session.sync();
    QString start = sync.folder().isEmpty() ? QDir::homePath() : sync.folder();
    QWidget *parent = m_panel->isVisible() ? m_panel.get() : nullptr;
    for (;;) {
        const QString folder = QFileDialog::getExistingDirectory(
            parent, tr("Choose a folder that a sync tool (Syncthing, Nextcloud, Dropbox) keeps alike on your computers"),
            start);
        if (folder.isEmpty())
            return;
        const SyncPlace::Refusal refusal = sync.setFolder(folder);
        if (refusal == SyncPlace::Refusal::None)
            return;
        // Said, and asked again: a folder that would carry the state file is no sync folder.
        QMessageBox::warning(parent, tr("Sync folder"), SyncStatusText::refusalText(refusal));
        start = folder;
    }
}

UpdateDialog *PondlyApp::dialog()
{
    if (!m_dialog) {
        // Top level, so closing the panel leaves it open; above the panel, which stays on top.
        m_dialog = new UpdateDialog(*m_opener);
        m_dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    return m_dialog;
}

void PondlyApp::showUpdateResult(const UpdateCheckResult &result)
{
    dialog()->showResult(result, m_updates.currentVersion());
    presentDialog();
}

void PondlyApp::presentDialog()
{
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void PondlyApp::announceRelease(const UpdateFeed::Release &release)
{
    if (!m_tray || !m_trayAvailable)
        return;
    m_announcedPage = release.url;
    m_tray->showMessage(tr("Pondly %1 is available").arg(release.version),
                        tr("Click to open its page."));
}

bool PondlyApp::mayQuit()
{
    // Once the write in progress is done (within the quit bound) Quit leaves; while saves fail
    // the user decides, once.
    if (m_session.flush(quitBoundMs))
        return true;
    return QuitPrompt::quitAnyway(m_session.unsavedAnswers());
}

void PondlyApp::leave()
{
    m_actions.leave();
}
