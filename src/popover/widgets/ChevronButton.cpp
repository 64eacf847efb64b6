#include "popover/widgets/ChevronButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

ChevronButton::ChevronButton(Direction direction, QWidget *parent)
    : PlainButton(QString(), parent)
    , m_direction(direction)
{
}

QSize ChevronButton::labelSize() const
{
    const QFontMetricsF fm(font());
    // A chevron glyph is about as tall as a capital and a little over half as wide; keep a
    // comfortable box around it to click.
    return {int(std::ceil(fm.capHeight() * 0.62)) + 6, int(std::ceil(fm.height()))};
}

void ChevronButton::paintLabel(QPainter &painter, const QRect &rect)
{
    const QFontMetricsF fm(font());
    const qreal h = fm.capHeight() * 1.05;
    const qreal w = h * 0.55;
    // Centred on the middle of a capital letter standing on the label's baseline.
    const qreal baselineY = rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
    const QPointF centre(rect.center().x() + 0.5, baselineY - fm.capHeight() / 2);

    const qreal dir = m_direction == Direction::Left ? -1 : 1;
    QPainterPath path;
    path.moveTo(centre + QPointF(-dir * w / 2, -h / 2));
    path.lineTo(centre + QPointF(dir * w / 2, 0));
    path.lineTo(centre + QPointF(-dir * w / 2, h / 2));

    // Stroke weight of a semibold glyph at this size.
    QPen pen(colour(), std::max<qreal>(1.4, font().pixelSize() * 0.15), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}
