#pragma once

#include <QColor>
#include <QString>

// The panel's six colours and the subject accents. Opacities multiply: at(cocoaSoft(), 0.45)
// is cocoa at 0.65 × 0.45.
namespace Palette {

QColor cream();
QColor cocoa();
QColor cocoaSoft();
QColor coral();
QColor gold();
QColor plum();

// coral, gold, plum for 0, 1, 2; the index is taken modulo 3.
QColor accent(int index);

// The colour drawn at the given opacity on top of its own.
QColor at(QColor colour, qreal opacity);

// The accent of a subject's position in Store::subjects(); coral for anything not in it.
QColor subjectColor(const QString &subject);

}
