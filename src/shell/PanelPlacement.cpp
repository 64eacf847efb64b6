/*
 * Computes the panel's rectangle from plain geometry, without touching a window. The centre of the
 * anchor, either tray icon or pointer, selects the nearest screen. The anchor's position against
 * that screen's available area selects the side to open on, and the result is then clamped into
 * that area.
 */
#include "PanelPlacement.h"

#include <algorithm>
#include <limits>

namespace PanelPlacement {
namespace {

qint64 distanceSquared(const QRect &r, const QPoint &p)
{
    const qint64 dx = p.x() < r.x() ? r.x() - p.x() : std::max<qint64>(0, qint64(p.x()) - (r.x() + r.width() - 1));
    const qint64 dy = p.y() < r.y() ? r.y() - p.y() : std::max<qint64>(0, qint64(p.y()) - (r.y() + r.height() - 1));
    return dx * dx + dy * dy;
}

const Screen *screenFor(const QPoint &p, const QList<Screen> &screens)
{
    const Screen *best = nullptr;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const Screen &s : screens) {
        const qint64 d = distanceSquared(s.geometry, p);
        // Strictly less, so screens at equal distance resolve to the earlier one in the list; an
        // empty list leaves null.
        if (d < bestDistance) {
            best = &s;
            bestDistance = d;
        }
    }
    return best;
}

// QRect::right() is one pixel short of the edge, so the far edges are x()+width().
int clamp(int value, int low, int length, int areaLength)
{
    // The low edge wins when the panel is longer than the area: low 0, length 500 and area 400
    // give min(value, -100), then 0.
    return std::max(low, std::min(value, low + areaLength - length));
}

}

QRect place(const QRect &trayGeometry, const QPoint &pointer, const QList<Screen> &screens,
            const QSize &panelSize)
{
    const QRect anchor = trayGeometry.isEmpty() ? QRect(pointer, QSize(1, 1)) : trayGeometry;
    const Screen *screen = screenFor(QPoint(anchor.x() + anchor.width() / 2, anchor.y() + anchor.height() / 2), screens);
    if (!screen)
        return QRect(QPoint(anchor.x(), anchor.y() + anchor.height() + gap), panelSize);

    const QRect area = screen->available.isEmpty() ? screen->geometry : screen->available;
    const int w = panelSize.width();
    const int h = panelSize.height();
    // QRect::center() rounds down by one more for even sizes.
    const QPoint c(anchor.x() + anchor.width() / 2, anchor.y() + anchor.height() / 2);

    int x;
    int y;
    if (anchor.x() + anchor.width() <= area.x()) {
        // A panel along the left edge: open to the right of the icon.
        x = anchor.x() + anchor.width() + gap;
        y = c.y() - h / 2;
    } else if (anchor.x() >= area.x() + area.width()) {
        x = anchor.x() - w - gap;
        y = c.y() - h / 2;
    } else {
        x = c.x() - w / 2;
        const QRect &g = screen->geometry;
        // The halves are those of the whole screen. With a height of 1080, an icon at y 1050 and
        // 24 high has its centre at 1062, so a 400 high panel opens above it, at 1050 - 400 - 4 =
        // 646.
        if (c.y() < g.y() + g.height() / 2)
            y = anchor.y() + anchor.height() + gap;
        else
            y = anchor.y() - h - gap;
    }

    return QRect(clamp(x, area.x(), w, area.width()), clamp(y, area.y(), h, area.height()), w, h);
}

}
