#pragma once

#include <QIcon>
#include <QWidget>

class QMenu;

// The tray item as an XEmbed tray icon of our own, for a session whose Qt has settled on
// StatusNotifierItem (a host was there at start) when only an XEmbed tray (tint2, trayer) is
// left: Qt's own tray icon cannot change its protocol within a process. A small window that
// Qt's xcb platform docks into the tray by its name, as it does Qt's own XEmbed icon.
class XEmbedTrayIcon : public QWidget
{
    Q_OBJECT

public:
    explicit XEmbedTrayIcon(QMenu *menu, QWidget *parent = nullptr);

    void setIcon(const QIcon &icon);
    // Where the icon sits in the tray, in global coordinates.
    QRect globalGeometry() const;

Q_SIGNALS:
    // A left click on the icon.
    void triggered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QMenu *m_menu;
    QIcon m_icon;
};
