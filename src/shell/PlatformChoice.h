#pragma once

#include <QByteArray>

// Which Qt platform Pondly asks for. A frameless panel cannot be placed under its tray item
// on Wayland, so a Wayland session with XWayland runs Pondly through XWayland ("xcb"); the
// user's own choice (QT_QPA_PLATFORM, -platform) always wins.
namespace PlatformChoice {

struct Session
{
    QByteArray sessionType;    // XDG_SESSION_TYPE
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray display;        // DISPLAY
    QByteArray qpaPlatform;    // QT_QPA_PLATFORM
    bool platformArgument = false; // -platform on the command line
};

Session fromEnvironment(int argc, char **argv);

// The platform to ask for, or empty to leave the choice to Qt.
QByteArray platform(const Session &session);

// Whether a frameless panel can be put where we want it on this platform.
bool canPlacePanel(const QString &platformName);

}
