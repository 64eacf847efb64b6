#include "StatusIcon.h"

#include "popover/widgets/Palette.h"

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

namespace {

QImage renderText(const QString &text, int logicalSize, qreal devicePixelRatio);

void paintBadge(QImage &image)
{
    const qreal side = image.width();
    const qreal diameter = side * 0.5;
    const QRectF badge(side - diameter, side - diameter, diameter, diameter);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Palette::cream(), qMax<qreal>(1.0, side / 16.0)));
    p.setBrush(Palette::coral());
    p.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
    // The "!" drawn as a bar and a dot, crisp at 16 px.
    const qreal w = qMax<qreal>(1.0, diameter * 0.16);
    const qreal cx = badge.center().x();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(cx - w / 2, badge.top() + diameter * 0.2, w, diameter * 0.38), w / 2, w / 2);
    p.drawEllipse(QPointF(cx, badge.top() + diameter * 0.75), w * 0.6, w * 0.6);
}

}

QImage render(const QString &text, int logicalSize, qreal devicePixelRatio, bool warning)
{
    QImage image = renderText(text, logicalSize, devicePixelRatio);
    if (warning)
        paintBadge(image);
    return image;
}

namespace {
QImage renderText(const QString &text, int logicalSize, qreal devicePixelRatio)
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
} // namespace

QIcon icon(const QString &text, bool warning)
{
    QIcon result;
    // The image depends only on its side in device pixels, so 22 px at 2x is the 44 px one.
    for (int side : {16, 22, 24, 32, 44, 48, 64, 96, 128})
        result.addPixmap(QPixmap::fromImage(render(text, side, 1.0, warning)));
    return result;
}

}
