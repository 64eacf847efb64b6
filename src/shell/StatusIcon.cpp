#include "StatusIcon.h"

#include "popover/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace StatusIcon {
namespace {

// The panel's cocoa on its cream, nearly opaque.
QColor ink() { return Palette::cocoa(); }
QColor halo() { return Palette::at(Palette::cream(), 235.0 / 255); }

}

QFont font()
{
    QFont f;
    f.setFamilies({QStringLiteral("Quicksand"), QStringLiteral("sans-serif")});
    f.setWeight(QFont::DemiBold);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QImage render(const QString &text, int logicalSize, qreal devicePixelRatio)
{
    const int side = qMax(1, qRound(logicalSize * devicePixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(1.0); // drawn in device pixels; the icon sets the ratio
    if (text.isEmpty())
        return image;

    // Fit the text in the square: as tall as 86 % of it, no wider than it less the halo.
    // Three marks in a square are small, so they stand closer than the face sets them.
    const qreal haloWidth = qMax<qreal>(1.0, side / 16.0);
    QFont f = font();
    f.setPixelSize(100);
    f.setLetterSpacing(QFont::PercentageSpacing, 78);
    QPainterPath reference;
    reference.addText(0, 0, f, text);
    const QRectF bounds = reference.boundingRect();
    if (bounds.isEmpty())
        return image;
    const qreal usable = side - 2 * haloWidth;
    const qreal scale = qMin(side * 0.86 / bounds.height(), usable / bounds.width());

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(side / 2.0, side / 2.0);
    p.scale(scale, scale);
    p.translate(-bounds.center());

    const qreal strokeInPath = 2 * haloWidth / scale;
    p.setPen(QPen(halo(), strokeInPath, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(halo());
    p.drawPath(reference);
    p.setPen(Qt::NoPen);
    p.setBrush(ink());
    p.drawPath(reference);
    return image;
}

QIcon icon(const QString &text)
{
    QIcon result;
    // The image depends only on its side in device pixels, so 22 px at 2x is the 44 px one.
    for (int side : {16, 22, 24, 32, 44, 48, 64, 96, 128})
        result.addPixmap(QPixmap::fromImage(render(text, side, 1.0)));
    return result;
}

}
