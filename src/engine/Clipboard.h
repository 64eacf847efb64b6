#pragma once

#include <QString>

// The desktop's clipboard, where the hand-off puts the prompt when the browser cannot take it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
};
