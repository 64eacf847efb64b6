/*
 * Supplies fixed colours and derives others: subjectColor() turns a list position into an accent()
 * index, and at() scales a colour's alpha.
 */
#include "Palette.h"

#include "engine/Store.h"

namespace Palette {

QColor cream() { return QColor::fromRgbF(0.99f, 0.96f, 0.90f, 1.0f); }
QColor cocoa() { return QColor::fromRgbF(0.32f, 0.22f, 0.16f, 1.0f); }
QColor cocoaSoft() { return QColor::fromRgbF(0.32f, 0.22f, 0.16f, 0.65f); }
QColor coral() { return QColor::fromRgbF(0.95f, 0.42f, 0.30f, 1.0f); }
QColor gold() { return QColor::fromRgbF(0.93f, 0.60f, 0.15f, 1.0f); }
QColor plum() { return QColor::fromRgbF(0.61f, 0.42f, 0.85f, 1.0f); }

QColor accent(int index)
{
    // C++ remainders keep the sign: -1 % 3 is -1, adding 3 gives 2, hence plum. Without that step
    // negative indexes would fall through to coral.
    switch (((index % 3) + 3) % 3) {
    case 1:
        return gold();
    case 2:
        return plum();
    default:
        return coral();
    }
}

QColor at(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor subjectColor(const QString &subject)
{
    // Exact comparison: "History" or " history" is not a subject of the bank.
    const qsizetype position = Store::subjects().indexOf(subject);
    return accent(position < 0 ? 0 : int(position));
}

}
