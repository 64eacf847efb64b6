#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

class QSystemTrayIcon;
class Store;

// The tray item: the status text as its icon and tooltip, rebuilt after every change of the
// Store (one refresh per burst of changes). A left click asks for the panel.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    explicit TrayItem(Store &store, QObject *parent = nullptr);
    ~TrayItem() override;

    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // What the icon shows right now.
    QString text() const { return m_text; }
    // The icon carries the warning badge: saves are failing.
    bool showsWarning() const { return m_warning; }
    QRect geometry() const;

    void show();
    void showMessage(const QString &title, const QString &message);

Q_SIGNALS:
    void clicked();
    void messageClicked();

private:
    void scheduleRefresh();
    void refresh();

    Store &m_store;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer m_refresh;
    QString m_text;
    bool m_warning = false;
};
