#include "ShellActions.h"

#include "OpenerProcess.h"
#include "UpdateController.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QStandardPaths>

void DesktopUrlOpener::openUrl(const QUrl &url)
{
    openChecked(url, {});
}

void DesktopUrlOpener::openChecked(const QUrl &url, Opened opened)
{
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
