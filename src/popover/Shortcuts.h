#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAbstractButton;

// The panel's keyboard shortcuts, shown in tooltips as the platform writes them.
namespace Shortcuts {

QKeySequence back();
QKeySequence forward();
QKeySequence answer();

QString nativeText(const QKeySequence &keys);

// A shortcut that presses the button; owned by it, so it acts only while the button is shown
// and enabled.
void pressOn(QAbstractButton *button, const QList<QKeySequence> &keys);

}
