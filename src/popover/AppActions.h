#pragma once

#include <QUrl>

// What the panel asks of the application around it; the shell implements these.
class AppActions
{
public:
    virtual ~AppActions() = default;
    virtual void requestUpdateCheck() = 0;
    virtual void quitApplication() = 0;
};

// Opens an address in the user's default handler (the browser).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void openUrl(const QUrl &url) = 0;
};
