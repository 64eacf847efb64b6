#pragma once

#include "TrayTooltip.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class Reminder;
class Store;

// The tray item: the status text as its icon, a tooltip that says what it means and a menu,
// rebuilt after every change of the Store (one refresh per burst of changes). A left click
// asks for the panel; hosts that show only the menu get "Open Pondly" for that.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    explicit TrayItem(Store &store, QObject *parent = nullptr);
    ~TrayItem() override;

    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *menu() const { return m_menu.get(); }
    // What the icon shows right now.
    QString text() const { return m_text; }
    // The icon carries the warning badge: saves are failing.
    bool showsWarning() const { return m_warning; }
    QString toolTip() const;
    QRect geometry() const;

    void show();
    // The daily reminder whose time "Remind me at…" shows; none: the item names no time.
    void setReminder(Reminder *reminder);
    void showMessage(const QString &title, const QString &message);

Q_SIGNALS:
    void clicked();
    void historyRequested();
    void subjectsRequested();
    void reminderSettingsRequested();
    void syncFolderRequested();
    void updateCheckRequested();
    void quitRequested();
    void messageClicked();

private:
    void buildMenu();
    TrayTooltip::Status tooltipStatus() const;
    void scheduleRefresh();
    void refresh();

    Store &m_store;
    QSystemTrayIcon *m_tray = nullptr;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_launchAtLogin = nullptr;
    QAction *m_stopSyncing = nullptr;
    QAction *m_reminderItem = nullptr;
    QPointer<Reminder> m_reminder;
    QTimer m_refresh;
    QString m_text;
    bool m_warning = false;
};
