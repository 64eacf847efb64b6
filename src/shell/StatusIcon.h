#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QString>

// The tray item's icon: the status text ("???", "✓") drawn into a square pixmap in a rounded
// semibold face, dark ink inside a light halo so it reads on light and dark panels alike.
namespace StatusIcon {

// Quicksand when fontconfig has it, else the desktop's sans.
QFont font();

// One square image of side logicalSize * devicePixelRatio device pixels. With warning, a small
// coral badge with "!" sits in the bottom right corner (saves are failing).
QImage render(const QString &text, int logicalSize, qreal devicePixelRatio, bool warning = false);

// Every size a tray host may ask for, up to the 2x and 4x sizes of HiDPI panels.
QIcon icon(const QString &text, bool warning = false);

}
