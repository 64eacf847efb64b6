#pragma once

#include <QUrl>
#include <functional>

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
