#include "ShellActions.h"

#include "UpdateController.h"

#include <QCoreApplication>
#include <QDesktopServices>

void DesktopUrlOpener::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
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
    m_quit();
}

bool ShellActions::updatesFromFeed() const
{
    return m_updates.isConfigured();
}
