#pragma once

#include "PanelWindow.h"
#include "ShellActions.h"
#include "UpdateController.h"
#include "UpdateDialog.h"
#include "popover/GraderDialog.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <memory>

class DesktopNotifier;
class Grader;
class GraderLink;
class QAction;
class HttpTransport;
class SecretStore;
class PopoverView;
class Reminder;
class Session;
class TrayHostWatcher;
class TrayItem;

// The application around the one session: the tray item, the one panel of the process (held
// here as its one view), the update dialog and tray message.
class PondlyApp : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        bool trayAvailable = true;
        std::unique_ptr<UrlOpener> opener; // the browser when empty
        ShellActions::Quit quit;           // leaving the event loop when empty
        // When given, it decides trayAvailable and the app follows it for the whole session.
        TrayHostWatcher *trayHosts = nullptr;
        // False where a frameless window cannot be placed (Wayland): the panel is then
        // always an ordinary window, also with a tray.
        bool panelPlaceable = true;
        std::unique_ptr<Clipboard> clipboard; // the desktop's when empty
        // Where the panel's own choices (the export's format) are kept; empty: not kept.
        QString settingsPath;
    };

    PondlyApp(Session &session, UpdateController &updates, Options options, QObject *parent = nullptr);
    ~PondlyApp() override;

    Session &session() const { return m_session; }
    PopoverView *view() const { return m_view; }
    TrayItem *trayItem() const { return m_tray; }
    PanelWindow *panel() const { return m_panel.get(); }
    UpdateDialog *updateDialog() const { return m_dialog; }
    AppActions &actions() { return m_actions; }
    Reminder *reminder() const { return m_reminder.get(); }
    DesktopNotifier *notifier() const { return m_notifier; }

    // Shows the tray item, or the window where there is no tray.
    void start();
    // Once the first screen is up: decodes the rest of the history, works out what the history
    // screen opens with and draws the done card once, so that none of it waits for a reader later.
    void warmUp();
    // The daily reminder, its setting kept in this INI file, its nudge a desktop notification
    // on this bus. Without it the panel offers no reminder.
    void enableReminder(const QString &settingsPath, const QDBusConnection &bus = QDBusConnection::sessionBus());
    // The verdict from a model, its settings kept in this INI file, its requests through the
    // transport and its API keys in the secret store (Qt Network and the desktop's secret
    // store when none is given). Its menu entries are there either way.
    void enableGrader(const QString &settingsPath, std::unique_ptr<HttpTransport> transport = {},
                      std::unique_ptr<SecretStore> secrets = {});
    Grader *grader() const { return m_grader.get(); }
    GraderDialog *graderDialog() const { return m_graderDialog; }
    bool trayAvailable() const { return m_trayAvailable; }
    // A tray host came or went: into the tray (the window closes) or back to the window.
    void setTrayAvailable(bool available);

public Q_SLOTS:
    // Another start of Pondly asked for the panel.
    void showPanel();
    void togglePanel();
    // Opens the panel with the reminder's setting showing: "Remind me at…" of the tray menu.
    void showReminderSettings();
    // "Verdict from a model…".
    void showGraderSettings();
    // The panel, on the history screen.
    void showHistory();
    // "Sync folder…": asks for the folder to sync through and starts syncing there.
    void chooseSyncFolder();
    // Leaves as Quit does once everything is saved, asking nothing: the session is ending.
    void leave();

private:
    void showUpdateResult(const UpdateCheckResult &result);
    void announceRelease(const UpdateFeed::Release &release);
    UpdateDialog *dialog();
    void presentDialog();
    void remind(int openQuestions);
    bool mayQuit();
    void makeTray();
    void closeWindow();
    PanelWindow::Mode panelMode() const;
    // What the panel opens under when the tray's menu asks for it.
    QPoint menuPointer() const;

    Session &m_session;
    UpdateController &m_updates;
    std::unique_ptr<UrlOpener> m_opener;
    std::unique_ptr<Clipboard> m_clipboard;
    ShellActions m_actions;
    TrayHostWatcher *m_trayHosts = nullptr;
    bool m_panelPlaceable = true;
    QString m_settingsPath;
    bool m_trayAvailable = false;
    bool m_started = false;
    TrayItem *m_tray = nullptr;
    // Before the panel, so that it outlives the panel's reminder row, which holds it.
    std::unique_ptr<Reminder> m_reminder;
    // Before the panel too, which shows the grader; the transport and the store outlive it.
    std::unique_ptr<HttpTransport> m_transport;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<Grader> m_grader;
    GraderLink *m_graderLink = nullptr;
    QPointer<GraderDialog> m_graderDialog;
    QAction *m_graderAction = nullptr;
    std::unique_ptr<PanelWindow> m_panel;
    // The panel's content, made here and owned by the panel window.
    PopoverView *m_view = nullptr;
    DesktopNotifier *m_notifier = nullptr;
    QPointer<UpdateDialog> m_dialog;
    QUrl m_announcedPage;
};
