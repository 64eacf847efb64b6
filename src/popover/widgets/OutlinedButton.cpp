/*
 * Strokes a capsule around a plain label and adds the space between them to the label's size.
 */
#include "popover/widgets/OutlinedButton.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/widgets/Palette.h"

#include <QPainter>

OutlinedButton::OutlinedButton(const QString &text, QWidget *parent)
    : PlainButton(text, parent)
{
}

QSize OutlinedButton::labelSize() const
{
    // The same numbers inset the text in paintLabel: a text of 40 × 15 gives an outline of 64 ×
    // 25.
    return PlainButton::labelSize().grownBy(QMargins(12, 5, 12, 5));
}

void OutlinedButton::paintLabel(QPainter &painter, const QRect &rect)
{
    // Half the pen's width, so the stroke stays inside the rectangle.
    const QRectF outline = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Palette::at(colour(), 0.5), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ContinuousShape::capsule(outline));
    painter.setFont(font());
    painter.setPen(colour());
    painter.drawText(rect.adjusted(12, 5, -12, -5), Qt::AlignCenter | Qt::TextSingleLine, text());
}
