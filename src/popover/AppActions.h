#pragma once

#include <QString>
#include <QUrl>
#include <functional>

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
    // Called once: whether the address was handed to a browser.
    using Opened = std::function<void(bool opened)>;

    virtual ~UrlOpener() = default;
    virtual void openUrl(const QUrl &url) = 0;
    // Opens and reports the outcome, at once or a few seconds later. An opener that cannot
    // tell reports success.
    virtual void openChecked(const QUrl &url, Opened opened)
    {
        openUrl(url);
        if (opened)
            opened(true);
    }
};

// The desktop's clipboard, where the hand-off puts the prompt when the browser cannot take it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
};
