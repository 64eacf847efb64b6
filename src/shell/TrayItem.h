#pragma once

#include "TrayTooltip.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class DaySession;
class LoginItem;
class QuestionSource;
class Reminder;
class Session;
class StatePersistence;
class SyncController;
class XEmbedTrayIcon;
class QWidget;

// The tray item: the status text as its icon, a tooltip that says what it means and a menu,
// rebuilt after every change of the session's parts (one refresh per burst of changes). A left click
// asks for the panel; hosts that show only the menu get "Open Pondly" for that.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    explicit TrayItem(Session &session, QObject *parent = nullptr);
    ~TrayItem() override;

    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *menu() const { return m_menu.get(); }
    // What the icon shows right now.
    QString text() const { return m_text; }
    // The icon carries the warning badge: saves are failing.
    bool showsWarning() const { return m_warning; }
    QString toolTip() const;
    QRect geometry() const;
    // Where the pointer was when the menu last opened: on the icon, where hosts that report no
    // icon geometry let the panel open, rather than on the menu entry chosen.
    std::optional<QPoint> menuPointer() const { return m_menuPointer; }

    void show();
    // Shows the item through an XEmbed icon of its own too (see XEmbedTrayIcon), or no more.
    void setXEmbedStandIn(bool on);
    QWidget *xembedStandIn() const;
    // The daily reminder whose time "Remind me at…" shows; none: the item names no time.
    void setReminder(Reminder *reminder);
    void showMessage(const QString &title, const QString &message);

Q_SIGNALS:
    void clicked();
    // "Open Pondly" in the menu: opens the panel, never closes it.
    void openRequested();
    void historyRequested();
    void subjectsRequested();
    void reminderSettingsRequested();
    void graderSettingsRequested();
    void syncFolderRequested();
    void updateCheckRequested();
    void quitRequested();
    void messageClicked();

private:
    void buildMenu();
    TrayTooltip::Status tooltipStatus() const;
    void scheduleRefresh();
    void refresh();

    DaySession &m_day;
    QuestionSource &m_questions;
    StatePersistence &m_persistence;
    SyncController &m_sync;
    LoginItem &m_loginItem;
    QSystemTrayIcon *m_tray = nullptr;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<XEmbedTrayIcon> m_standIn; // holds the menu
    bool m_shown = false;
    QAction *m_launchAtLogin = nullptr;
    QAction *m_stopSyncing = nullptr;
    QAction *m_reminderItem = nullptr;
    QPointer<Reminder> m_reminder;
    QTimer m_refresh;
    QString m_text;
    bool m_warning = false;
    std::optional<QPoint> m_menuPointer;
};
