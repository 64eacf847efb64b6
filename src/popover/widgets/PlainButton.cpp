/*
 * Draws and sizes a button from its label alone and leaves two hooks to derived classes. labelSize
 * feeds both the size hint and labelRect, and labelRect places the baseline, the label and the
 * focus ring, so an override of labelSize moves them all together and needs a paintLabel that
 * fills the same size. Setters that change only the look ask for a repaint; padding and font
 * changes also make the layout ask for the size again.
 */
#include "popover/widgets/PlainButton.h"

#include "popover/widgets/Palette.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

PlainButton::PlainButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_colour(Palette::cocoaSoft())
{
    setText(text);
    // Clicking must not pull the focus out of the answer editor; Tab still reaches the button.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainButton::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void PlainButton::setPadding(const QMargins &padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

void PlainButton::setLabelAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void PlainButton::setDisabledOpacity(qreal opacity)
{
    m_disabledOpacity = opacity;
    update();
}

QSize PlainButton::labelSize() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()), fm.height()};
}

QSize PlainButton::sizeHint() const
{
    return labelSize().grownBy(m_padding);
}

QSize PlainButton::minimumSizeHint() const
{
    // The same as the hint, so a layout does not squeeze the label.
    return sizeHint();
}

int PlainButton::baseline() const
{
    const QRect label = labelRect();
    // A derived label can be taller than its text, so the text line is centred in it first: a
    // height of 32 with a font height of 16 and an ascent of 12 puts the baseline 20 below the
    // label's top.
    return label.top() + (label.height() - QFontMetrics(font()).height()) / 2 + QFontMetrics(font()).ascent();
}

QRect PlainButton::labelRect() const
{
    const QRect inner = rect().marginsRemoved(m_padding);
    // Mirrors the alignment as well: a label set to the left sits on the right in a right-to-left
    // layout.
    return QStyle::alignedRect(layoutDirection(), m_alignment, labelSize(), inner);
}

bool PlainButton::hitButton(const QPoint &pos) const
{
    // Blank space beside the label is clickable when the button is wider than it; only the padding
    // is left out.
    return rect().marginsRemoved(m_padding).contains(pos);
}

void PlainButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}

void PlainButton::focusInEvent(QFocusEvent *event)
{
    // The flag outlives the focus, which is why paintEvent asks hasFocus as well.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void PlainButton::keyPressEvent(QKeyEvent *event)
{
    // Space presses through QAbstractButton; Return does here, as on a push button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // animateClick holds the button down for a moment, so the pressed look shows for the
        // keyboard too.
        if (isEnabled())
            animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PlainButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The opacity is set before paintLabel, so it covers whatever a derived class draws there. A
    // disabled button does not take the pressed look.
    if (!isEnabled())
        p.setOpacity(m_disabledOpacity);
    else if (isDown())
        p.setOpacity(0.6);
    const QRect label = labelRect();
    paintLabel(p, label);
    // The ring reaches past the label by 3 at the sides and 1 above and below; the radius is half
    // its height, 9 for a label 16 tall.
    if (hasFocus() && m_keyboardFocus)
        paintFocusRing(p, label.adjusted(-3, -1, 3, 1), (label.height() + 2) / 2.0);
}

void PlainButton::paintLabel(QPainter &painter, const QRect &rect)
{
    painter.setFont(font());
    painter.setPen(m_colour);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void PlainButton::paintFocusRing(QPainter &painter, const QRect &rect, qreal radius)
{
    painter.save();
    // Undoes the dimming of a pressed or disabled button for the ring alone; restore brings it
    // back.
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::at(Palette::coral(), 0.6), 1.5));
    // Half of the 1.5 pen, so the stroke stays within the given rectangle.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    painter.restore();
}
