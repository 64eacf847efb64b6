/*
 * Paints a button's label on a capsule and counts the capsule's padding as part of the label, so
 * that the base class's size hint and focus ring take in the whole capsule. The filled flag
 * decides both the fill and whether a shadow is cast.
 */
#include "popover/widgets/CapsuleButton.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/widgets/Palette.h"

#include <QLinearGradient>
#include <QPainter>

CapsuleButton::CapsuleButton(const QString &text, QWidget *parent)
    : PlainButton(text, parent)
{
    setColour(Qt::white);
}

QSize CapsuleButton::labelSize() const
{
    // These margins have to match the insets in paintLabel: a text of 60 × 16 makes a capsule of
    // 92 × 32.
    return PlainButton::labelSize().grownBy(QMargins(16, 8, 16, 8));
}

void CapsuleButton::setFilled(bool filled)
{
    // Setting the same value again neither repaints nor emits the signal.
    if (filled == m_filled)
        return;
    m_filled = filled;
    update();
    Q_EMIT filledChanged();
}

std::optional<SoftShadow::Spec> CapsuleButton::castShadow() const
{
    if (!m_filled)
        return std::nullopt;
    const QRectF capsule = labelRect();
    return SoftShadow::Spec{capsule, capsule.height() / 2, 8, Palette::at(Palette::coral(), 0.35), QPointF(0, 3)};
}

void CapsuleButton::paintLabel(QPainter &painter, const QRect &rect)
{
    // The label sits in the capsule with 16 × 8 of padding.
    const QRectF capsule = rect;
    const QPainterPath path = ContinuousShape::capsule(capsule);
    painter.setPen(Qt::NoPen);
    if (m_filled) {
        QLinearGradient gradient(capsule.topLeft(), capsule.topRight());
        // The gradient runs in plain x coordinates, which do not mirror, so the colours change
        // places to keep coral at the leading edge.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        gradient.setColorAt(0, rtl ? Palette::gold() : Palette::coral());
        gradient.setColorAt(1, rtl ? Palette::coral() : Palette::gold());
        painter.setBrush(gradient);
    } else {
        painter.setBrush(Palette::at(Palette::cocoaSoft(), 0.35));
    }
    painter.drawPath(path);

    painter.setFont(font());
    painter.setPen(colour());
    painter.drawText(capsule.adjusted(16, 8, -16, -8), Qt::AlignCenter | Qt::TextSingleLine, text());
}
