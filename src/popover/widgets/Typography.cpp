/*
 * Builds the panel's fonts, with sizes that follow the desktop's text size and weights chosen from
 * those the face offers. rounded() and plain() differ only in the family they hand to make(),
 * which scales the pixel size and picks the weight through nearestWeight(). The size override and
 * the table of resolved weights are shared by all callers; a new override affects fonts made
 * afterwards, not those already handed out.
 */
#include "popover/widgets/Typography.h"

#include <QFontDatabase>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Typography {

namespace {

const QString &roundedFamilyName()
{
    static const QString name = QStringLiteral("Quicksand");
    return name;
}

qreal desktopOverride = 0;

// Upright styles only, each weight once. A family without styles gives an empty list, and
// nearestWeight() then passes the wanted weight through.
QList<int> availableWeights(const QString &family)
{
    QList<int> weights;
    for (const QString &style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style))
            continue;
        const int w = QFontDatabase::weight(family, style);
        if (w > 0 && !weights.contains(w))
            weights.append(w);
    }
    return weights;
}

QFont make(const QString &family, int pixelSize, Weight weight)
{
    // Resolved once per family and weight: QFontDatabase lookups are not free.
    static QHash<QPair<QString, int>, int> resolved;
    const int wanted = cssWeight(weight);
    const auto key = qMakePair(family, wanted);
    auto it = resolved.find(key);
    if (it == resolved.end())
        it = resolved.insert(key, nearestWeight(wanted, availableWeights(family)));

    QFont font(family);
    // Glyphs the face lacks (✓ → ←) come from the default sans-serif face at the same weight,
    // not from whatever fontconfig would pick first.
    const QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (fallback != family)
        font.setFamilies({family, fallback});
    font.setStyleHint(QFont::SansSerif);
    // A pixel size must be above zero, so tiny sizes end at 1.
    font.setPixelSize(std::max(1, scaled(pixelSize)));
    font.setWeight(QFont::Weight(*it));
    return font;
}

}

qreal desktopPointSize()
{
    if (desktopOverride > 0)
        return desktopOverride;
    // A system font set in pixels reports -1 points; the reference size then stands in.
    const qreal points = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
    return points > 0 ? points : referencePointSize;
}

void setDesktopPointSize(qreal points)
{
    desktopOverride = points;
}

qreal scale()
{
    // 12 points give 1.33, so a length of 13 becomes 17; 6 points would give 0.67 and are held at
    // 0.8.
    return std::clamp(desktopPointSize() / referencePointSize, minimumScale, maximumScale);
}

int scaled(int length)
{
    return int(std::lround(length * scale()));
}

int cssWeight(Weight weight)
{
    switch (weight) {
    case Weight::Regular:
        return 400;
    case Weight::Semibold:
        return 600;
    case Weight::Bold:
        return 700;
    case Weight::Heavy:
        return 800;
    }
    return 400;
}

int nearestWeight(int wanted, const QList<int> &available)
{
    if (available.isEmpty())
        return wanted;
    int best = available.first();
    for (int w : available) {
        const int d = std::abs(w - wanted);
        const int bestD = std::abs(best - wanted);
        // 600 between 500 and 700 takes 700, and 400 between 300 and 500 takes 300, whatever the
        // order of the list.
        if (d < bestD || (d == bestD && (wanted >= 500 ? w > best : w < best)))
            best = w;
    }
    return best;
}

QString family()
{
    // No hasFamily() check: it resolves every family on the system at start-up. A missing face
    // falls back through the family list that make() sets.
    return roundedFamilyName();
}

QFont rounded(int pixelSize, Weight weight)
{
    return make(family(), pixelSize, weight);
}

QFont plain(int pixelSize, Weight weight)
{
    return make(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), pixelSize, weight);
}

}
