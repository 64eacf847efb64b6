/*
 * Gathers the session's display variables and arguments into a plain struct, then decides from
 * that struct alone which platform to request, so the decision itself reads no global state.
 */
#include "PlatformChoice.h"

#include <QString>
#include <QtGlobal>
#include <cstring>

namespace PlatformChoice {

Session fromEnvironment(int argc, char **argv)
{
    Session s;
    s.sessionType = qgetenv("XDG_SESSION_TYPE");
    s.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    s.display = qgetenv("DISPLAY");
    s.qpaPlatform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            s.platformArgument = true;
    }
    return s;
}

QByteArray platform(const Session &session)
{
    if (!session.qpaPlatform.isEmpty() || session.platformArgument)
        return {};
    const bool wayland = session.sessionType.compare("wayland", Qt::CaseInsensitive) == 0
        || !session.waylandDisplay.isEmpty();
    // Without DISPLAY there is no X server named to connect to, so Qt keeps the choice.
    if (wayland && !session.display.isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}

bool canPlacePanel(const QString &platformName)
{
    // A prefix test, so names such as wayland-egl count too.
    return !platformName.startsWith(QLatin1String("wayland"));
}

}
