#pragma once

#include "popover/AppActions.h"

#include <functional>

class UpdateController;

// Opens addresses in the user's browser.
class DesktopUrlOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override;
};

// The panel's "Updates" and "Quit".
class ShellActions final : public AppActions
{
public:
    using Quit = std::function<void()>;

    // quit defaults to leaving the event loop at once; nothing needs saving then.
    explicit ShellActions(UpdateController &updates, Quit quit = {});

    void requestUpdateCheck() override;
    void quitApplication() override;
    bool updatesFromFeed() const override;

private:
    UpdateController &m_updates;
    Quit m_quit;
};
