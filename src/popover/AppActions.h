#pragma once

#include "engine/handoff/Clipboard.h"
#include "engine/handoff/UrlOpener.h"

// What the panel asks of the application around it; the shell implements these.
class AppActions
{
public:
    virtual ~AppActions() = default;
    virtual void requestUpdateCheck() = 0;
    virtual void quitApplication() = 0;
    // The history's "Export…": the shell asks where and writes the file.
    virtual void exportHistory() = 0;
    // "Sync folder…": the shell asks for the folder and hands it to the Store.
    virtual void chooseSyncFolder() {}
    // Whether updates are looked up in a feed of ours (else the package manager brings them).
    virtual bool updatesFromFeed() const { return false; }
};
