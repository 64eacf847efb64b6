#pragma once

#include <QWidget>

class PlainButton;
class QAction;
class QMenu;

// The panel's last row: History, then "⋯" and Quit. "⋯" opens a menu of the rarer settings:
// "Start at login", "Reminder…" and "Check for updates…", with room for more above the last.
class FooterRow : public QWidget
{
    Q_OBJECT

public:
    explicit FooterRow(QWidget *parent = nullptr);

    // historyShown: the history screen is open, so its button leads back.
    void setState(bool launchAtLogin, bool historyShown, int records);
    // Where the app has a reminder to set; without one the menu has no "Reminder…".
    void setReminderOffered(bool offered);
    // Where updates come from, for the update item's tooltip: a feed's release page or the
    // package manager.
    void setUpdatesFromFeed(bool fromFeed);

    // Adds an item to the "⋯" menu, above "Check for updates…", after the items added before.
    // The action keeps its owner; its triggered() is the owner's to connect.
    void addMenuAction(QAction *action);
    QMenu *menu() const { return m_menu; }
    // Opens the menu above the "⋯" button, as a click on it does.
    void openMenu();

Q_SIGNALS:
    void launchAtLoginToggled();
    void historyToggled();
    void updateCheckRequested();
    void quitRequested();
    void reminderToggled();

private:
    void closeMenuOnTrigger(QAction *action);

    PlainButton *m_history;
    PlainButton *m_more;
    PlainButton *m_quit;
    QMenu *m_menu;
    QAction *m_launchAtLogin;
    QAction *m_reminder;
    QAction *m_updatesSeparator;
    QAction *m_updates;
};
