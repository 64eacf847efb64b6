#pragma once

#include <QString>

// The desktop's clipboard, where the hand-off puts the prompt when the browser cannot take it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
    // Whether what setText put there stays once Pondly has quit: the system keeps it, or a
    // clipboard manager takes it over. On X11 a selection otherwise goes with its owner.
    virtual bool keptAfterQuit() const = 0;
};
