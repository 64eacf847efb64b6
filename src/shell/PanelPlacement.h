#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the tray panel goes: against the tray icon (or the pointer when the platform reports
// no icon geometry, as most Linux trays do), on the screen that holds it, fully inside that
// screen's available area.
namespace PanelPlacement {

struct Screen
{
    QRect geometry;  // the whole screen, panels included
    QRect available; // without panels and docks
};

inline constexpr int gap = 4;

QRect place(const QRect &trayGeometry, const QPoint &pointer, const QList<Screen> &screens,
            const QSize &panelSize);

}
