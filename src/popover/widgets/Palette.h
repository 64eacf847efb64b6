#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The panel's six colours and the subject accents. Opacities multiply: at(cocoaSoft(), 0.45)
// is cocoa at 0.65 × 0.45.
namespace Palette {

QColor cream();
QColor cocoa();
// Secondary text: the footer, Skip, placeholders, answers and dates. Small text uses it as
// it is, never at a further opacity, so it keeps 4.5:1.
QColor cocoaSoft();
// The white of cards and of the fields, drawn on cream.
QColor card();
QColor field();
QColor coral();
QColor gold();
QColor plum();

// coral, gold, plum for 0, 1, 2; the index is taken modulo 3.
QColor accent(int index);

// The colour drawn at the given opacity on top of its own.
QColor at(QColor colour, qreal opacity);

// The accent of a subject's position in the bank's subject list; for an own subject one that
// follows from its name; coral for anything else.
QColor subjectColor(const QString &subject);

// The opaque colour of top drawn over below.
QColor composited(const QColor &top, const QColor &below);

// Each role of small text with its colour and the background it is drawn on, for the
// contrast check.
struct TextRole
{
    const char *role;
    QColor text;
    QColor background;
};
QList<TextRole> smallTextRoles();

// The thin cocoa scroll bars of the panel's scrolling areas.
struct ScrollBarLook
{
    int width = 7;
    int leadingMargin = 0;
    qreal handleOpacity = 70.0 / 255;
    int minimumHandle = 20;
    qreal trackOpacity = 0; // 0: no track
};
QString scrollBarStyle(const ScrollBarLook &look);

// Small coloured text: the colours above are accents, too light to read at caption size.
// top drawn over bottom, as one opaque colour.
QColor over(const QColor &top, const QColor &bottom);
// The WCAG contrast ratio of two opaque colours (1 to 21).
qreal contrast(const QColor &a, const QColor &b);
// The history cards' white over the panel's cream.
QColor cardBackground();
// The colour darkened, keeping its hue, until it reads at textContrast on the background.
constexpr qreal textContrast = 4.5;
QColor ink(const QColor &colour, const QColor &background = cardBackground());

}
