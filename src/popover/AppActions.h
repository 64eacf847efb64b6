#pragma once

#include <QUrl>

// What the panel asks of the application around it; the shell implements these.
class AppActions
{
public:
    virtual ~AppActions() = default;
    virtual void requestUpdateCheck() = 0;
    virtual void quitApplication() = 0;
    // Whether updates are looked up in a feed of ours (else the package manager brings them).
    virtual bool updatesFromFeed() const { return false; }
};

// Opens an address in the user's default handler (the browser).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void openUrl(const QUrl &url) = 0;
};
