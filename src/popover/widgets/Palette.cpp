/*
 * Supplies the panel's colours and the arithmetic on them: scaling opacity, flattening a
 * translucent colour onto an opaque one, measuring contrast and darkening a colour until it can be
 * read. The functions keep no state and build their result on each call. A subject's colour comes
 * from its place in the bank or from a hash of its name, and either way ends in accent.
 */
#include "popover/widgets/Palette.h"

#include "model/OwnQuestions.h"
#include "model/QuestionBank.h"

#include <algorithm>
#include <cmath>

namespace Palette {

QColor cream() { return QColor::fromRgbF(0.99f, 0.96f, 0.90f, 1.0f); }
QColor cocoa() { return QColor::fromRgbF(0.32f, 0.22f, 0.16f, 1.0f); }
// Dark enough for small text: 5.3:1 on cream, more on the lighter cards (WCAG asks 4.5:1).
QColor cocoaSoft() { return at(cocoa(), 0.78); }
QColor card() { return at(Qt::white, 0.85); }
QColor field() { return at(Qt::white, 0.9); }
QColor coral() { return QColor::fromRgbF(0.95f, 0.42f, 0.30f, 1.0f); }
QColor gold() { return QColor::fromRgbF(0.93f, 0.60f, 0.15f, 1.0f); }
QColor plum() { return QColor::fromRgbF(0.61f, 0.42f, 0.85f, 1.0f); }

QColor accent(int index)
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes 2
    // and gives plum.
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
    // Multiplied and not replaced: cocoaSoft is at 0.78, so half of it is 0.39.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor composited(const QColor &top, const QColor &below)
{
    // The alpha of the lower colour is ignored, so it has to be opaque. White at 0.85 over cream
    // gives a blue of 0.85 + 0.90 × 0.15 = 0.985.
    const qreal a = top.alphaF();
    const auto mix = [a](qreal t, qreal b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), below.redF())), float(mix(top.greenF(), below.greenF())),
                            float(mix(top.blueF(), below.blueF())), 1.0f);
}

QList<TextRole> smallTextRoles()
{
    // The cocoaSoft texts are translucent while contrast ignores alpha, so a check has to flatten
    // each text onto its background first.
    return {
        {"footer, Skip and the panel's other plain buttons", cocoaSoft(), cream()},
        {"the footer's menu", cocoa(), cream()},
        {"the editor's placeholder", cocoaSoft(), composited(field(), cream())},
        {"history answers and dates", cocoaSoft(), composited(card(), cream())},
        {"the progress header's counts and names", cocoaSoft(), composited(card(), cream())},
        {"the done card's tally", cocoaSoft(), composited(card(), cream())},
    };
}

QColor subjectColor(const QString &subject)
{
    // Exact comparison: "History" or " history" is not a subject of the bank.
    const qsizetype position = QuestionBank::subjects().indexOf(subject);
    // Positions wrap round the three accents: the fifth subject, at position 4, is gold.
    if (position >= 0)
        return accent(int(position));
    if (!OwnQuestions::isValidName(subject))
        return accent(0);
    // An own subject keeps its colour whichever files come and go: it follows from the name
    // alone (FNV-1a, the same in every run, unlike a seeded qHash).
    quint32 hash = 2166136261u;
    // Works on UTF-16 units, and the product wraps at 32 bits. Another constant or order would
    // give existing subjects new colours.
    for (const QChar c : subject)
        hash = (hash ^ c.unicode()) * 16777619u;
    // The remainder is taken while the hash is unsigned; a cast to int before it could turn large
    // values negative.
    return accent(int(hash % 3));
}


QString scrollBarStyle(const ScrollBarLook &look)
{
    const auto rgba = [](qreal opacity) {
        const QColor c = at(cocoa(), opacity);
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    const QString track = look.trackOpacity > 0 ? rgba(look.trackOpacity) : QStringLiteral("transparent");
    // The placeholders are filled in the order of the arg calls below. The colour texts contain no
    // percent sign, so a later arg cannot mistake them for a placeholder.
    return QStringLiteral("QScrollBar:vertical { width: %1px; background: transparent; margin: 0 0 0 %2px; }"
                          "QScrollBar::handle:vertical { background: %3; border-radius: 3px; min-height: %4px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                          " { background: %5; border-radius: 3px; }")
        .arg(look.width)
        .arg(look.leadingMargin)
        .arg(rgba(look.handleOpacity))
        .arg(look.minimumHandle)
        .arg(track);
}

QColor over(const QColor &top, const QColor &bottom)
{
    const float a = top.alphaF();
    const auto mix = [a](float t, float b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()), 1.0f);
}

qreal contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel is made linear before it is weighted. Black against white
    // gives 1.05 / 0.05 = 21.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](qreal v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const qreal la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor cardBackground()
{
    return over(at(Qt::white, 0.85), cream());
}

QColor ink(const QColor &colour, const QColor &background)
{
    // Flattened first, because contrast looks at the channels alone.
    QColor c = over(colour, background);
    // Each step takes 3% off all three channels. The limit of 100 ends the loop on backgrounds too
    // dark for darkening to reach the ratio; the colour reached by then is returned.
    for (int step = 0; step < 100 && contrast(c, background) < textContrast; ++step)
        c = QColor::fromRgbF(c.redF() * 0.97f, c.greenF() * 0.97f, c.blueF() * 0.97f, 1.0f);
    return c;
}

}
