#pragma once

#include "popover/AppActions.h"

#include <functional>

class UpdateController;

// Opens addresses in the user's browser: through xdg-open where the desktop has one (so that
// its failures are seen), through Qt's desktop services elsewhere.
class DesktopUrlOpener final : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override;
    void openChecked(const QUrl &url, Opened opened) override;
};

// The desktop's CLIPBOARD selection, which Ctrl+V pastes.
class DesktopClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override;
    // On X11: whether a clipboard manager owns CLIPBOARD_MANAGER; Qt hands it the clipboard as
    // the application ends.
    bool keptAfterQuit() const override;
};

// The panel's "Check for updates…", "Quit", the history's "Export…" and "Sync folder…".
class ShellActions final : public AppActions
{
public:
    using Quit = std::function<void()>;

    // quit defaults to leaving the event loop at once; nothing needs saving then.
    explicit ShellActions(UpdateController &updates, Quit quit = {});

    void requestUpdateCheck() override;
    void quitApplication() override;
    void exportHistory() override;
    void chooseSyncFolder() override;
    // Quit without asking the guard.
    void leave() { m_quit(); }
    bool updatesFromFeed() const override;

    // Runs "Export…"; nothing happens until one is set.
    using Export = std::function<void()>;
    void setExport(Export run) { m_export = std::move(run); }
    // Runs "Sync folder…"; nothing happens until one is set.
    void setSyncFolderChoice(Export run) { m_syncFolder = std::move(run); }

    // Asked before leaving; false keeps the application running.
    using QuitGuard = std::function<bool()>;
    void setQuitGuard(QuitGuard guard) { m_quitGuard = std::move(guard); }

private:
    UpdateController &m_updates;
    Quit m_quit;
    QuitGuard m_quitGuard;
    Export m_export;
    Export m_syncFolder;
};
