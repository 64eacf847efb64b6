#include "XEmbedTrayIcon.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The window name Qt's xcb platform docks into the XEmbed tray, with the tray's visual and
// background (a widget's window takes its name with "Window" added).
const QString dockedName = QStringLiteral("QSystemTrayIconSys");
// What GNOME's and most XEmbed trays give an icon until they resize it.
constexpr int side = 22;

}

XEmbedTrayIcon::XEmbedTrayIcon(QMenu *menu, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint)
    , m_menu(menu)
{
    setObjectName(dockedName);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(side, side);
    resize(side, side);
}

void XEmbedTrayIcon::setIcon(const QIcon &icon)
{
    m_icon = icon;
    update();
}

QRect XEmbedTrayIcon::globalGeometry() const
{
    return isVisible() ? QRect(mapToGlobal(QPoint(0, 0)), size()) : QRect();
}

void XEmbedTrayIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The tray's own background shows through (its visual has alpha, or Qt copies the parent's).
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int iconSide = qMin(width(), height());
    m_icon.paint(&p, QRect((width() - iconSide) / 2, (height() - iconSide) / 2, iconSide, iconSide));
}

void XEmbedTrayIcon::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT triggered();
    else if (event->button() == Qt::RightButton && m_menu)
        m_menu->popup(event->globalPosition().toPoint());
}
