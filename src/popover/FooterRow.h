#pragma once

#include <QWidget>

class MiniCheckBox;
class PlainButton;

// The panel's last row: "Start at login", then History, Updates and Quit.
class FooterRow : public QWidget
{
    Q_OBJECT

public:
    explicit FooterRow(QWidget *parent = nullptr);

    // historyShown: the history screen is open, so its button leads back.
    void setState(bool launchAtLogin, bool historyShown, int records);
    // Where updates come from, for the Updates tooltip: a feed's release page or the package manager.
    void setUpdatesFromFeed(bool fromFeed);

Q_SIGNALS:
    void launchAtLoginToggled();
    void historyToggled();
    void updateCheckRequested();
    void quitRequested();

private:
    MiniCheckBox *m_launchAtLogin;
    PlainButton *m_history;
    PlainButton *m_updates;
    PlainButton *m_quit;
};
