/*
 * Carries out what the panel asks of the desktop: opening addresses, filling the clipboard,
 * quitting and a few actions passed on. How addresses open and whether a copy outlives the process
 * depend on the platform built for and, with X11, on the running server. The actions go to the
 * update controller or to callbacks set from outside, and an unset quit guard counts as consent.
 */
#include "ShellActions.h"

#include "OpenerProcess.h"
#include "UpdateController.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QStandardPaths>

#ifdef PONDLY_HAVE_XCB
#include <cstdlib>
#include <xcb/xcb.h>
#endif

void DesktopUrlOpener::openUrl(const QUrl &url)
{
    openChecked(url, {});
}

void DesktopUrlOpener::openChecked(const QUrl &url, Opened opened)
{
    // openUrl() passes an empty function; with this stand-by the paths below can call it untested.
    if (!opened)
        opened = [](bool) {};
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        qWarning("pondly: could not open the browser: no xdg-open on PATH");
        opened(false);
        return;
    }
    OpenerProcess::start(program, QString::fromLatin1(url.toEncoded()), std::move(opened));
#else
    opened(QDesktopServices::openUrl(url));
#endif
}

void DesktopClipboard::setText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

bool DesktopClipboard::keptAfterQuit() const
{
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    return true;
#elif defined(PONDLY_HAVE_XCB) && QT_CONFIG(xcb)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // Two small round trips to the X server, once per copy.
    static constexpr char name[] = "CLIPBOARD_MANAGER";
    // The 0 has the server create a missing atom, and sizeof name - 1 leaves out the closing NUL:
    // 18 - 1 = 17 characters.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool managed = owner && owner->owner != XCB_NONE;
    // xcb leaves replies to the caller to free; owner may be null here, which free() accepts.
    std::free(owner);
    std::free(atom);
    return managed;
#else
    return false;
#endif
}

// An empty quit becomes exit(0), so leave() can call m_quit untested; updates is kept by reference
// and must outlive this object.
ShellActions::ShellActions(UpdateController &updates, Quit quit)
    : m_updates(updates)
    , m_quit(quit ? std::move(quit) : Quit([] { QCoreApplication::exit(0); }))
{
}

void ShellActions::requestUpdateCheck()
{
    m_updates.requestUserCheck();
}

void ShellActions::quitApplication()
{
    if (m_quitGuard && !m_quitGuard())
        return;
    leave();
}

void ShellActions::exportHistory()
{
    if (m_export)
        m_export();
}

bool ShellActions::updatesFromFeed() const
{
    return m_updates.isConfigured();
}

void ShellActions::chooseSyncFolder()
{
    if (m_syncFolder)
        m_syncFolder();
}
