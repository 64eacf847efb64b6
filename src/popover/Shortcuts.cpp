/*
 * Defines the panel's key sequences and binds sequences to buttons, so that a key press runs the
 * same clicked handlers as the mouse.
 */
#include "popover/Shortcuts.h"

#include <QAbstractButton>
#include <QShortcut>

namespace Shortcuts {

QKeySequence back() { return QKeySequence(Qt::CTRL | Qt::Key_BracketLeft); }
QKeySequence forward() { return QKeySequence(Qt::CTRL | Qt::Key_BracketRight); }
QKeySequence answer() { return QKeySequence(Qt::CTRL | Qt::Key_Return); }

QString nativeText(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}

void pressOn(QAbstractButton *button, const QList<QKeySequence> &keys)
{
    auto *shortcut = new QShortcut(button);
    shortcut->setKeys(keys);
    // Fires wherever the focus is within the button's window, not only on the button itself.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] { button->click(); });
}

}
