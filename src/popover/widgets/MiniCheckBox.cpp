/*
 * Paints a small checkbox whose state is decided by the owner of the value. A click emits its
 * signal but leaves the state alone, and setValue both stores and shows what the owner decided. A
 * change that arrives by another route is noticed in checkStateSet, which puts the stored value
 * back a moment later and sends a click instead.
 */
#include "popover/widgets/MiniCheckBox.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/Typography.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
int boxSide() { return Typography::scaled(11); }
constexpr int labelGap = 4;
}

MiniCheckBox::MiniCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MiniCheckBox::sizeHint() const
{
    const QFontMetrics fm(font());
    return {boxSide() + labelGap + fm.horizontalAdvance(text()) + 1, std::max(boxSide(), fm.height())};
}

QSize MiniCheckBox::minimumSizeHint() const
{
    return sizeHint();
}

QRectF MiniCheckBox::boxRect() const
{
    const qreal x = layoutDirection() == Qt::RightToLeft ? width() - boxSide() : 0;
    return {x, (height() - boxSide()) / 2.0, qreal(boxSide()), qreal(boxSide())};
}

bool MiniCheckBox::hitButton(const QPoint &pos) const
{
    // The label counts as part of the button, so a click on the text works too.
    return rect().contains(pos);
}

// The base version would move to the next state on a click. With an empty body clicked is still
// emitted, carrying the unchanged value, so a receiver has to read it as a request and not as the
// new state.
void MiniCheckBox::nextCheckState()
{
}

void MiniCheckBox::setValue(bool checked)
{
    m_value = checked;
    // setChecked calls checkStateSet before it returns; the flag tells that call that the change
    // comes from the owner.
    m_settingValue = true;
    setChecked(checked);
    m_settingValue = false;
}

void MiniCheckBox::checkStateSet()
{
    QCheckBox::checkStateSet();
    // With false stored, an outside setChecked(true) arrives here with true against false and goes
    // on to the timer. The zero timer lets that setChecked finish, its toggled signal included,
    // before the state changes again.
    if (m_settingValue || isChecked() == m_value)
        return;
    // Put back what the owner shows, then ask as a click would; the owner sets the result.
    QTimer::singleShot(0, this, [this] {
        setValue(m_value);
        click();
    });
}

void MiniCheckBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void MiniCheckBox::focusInEvent(QFocusEvent *event)
{
    // Read in paintEvent, so that focus gained in other ways draws no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QCheckBox::focusInEvent(event);
}

void MiniCheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.7);

    // Half a pixel in on each side keeps the one-pixel outline inside the box: a side of 11 leaves
    // a shape of 10 × 10.
    const QRectF box = boxRect().adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ContinuousShape::roundedRect(box, 3);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::coral());
        p.drawPath(shape);
        QPainterPath tick;
        // The tick is given in fractions of the box, so it grows with it; at 10 × 10 it runs from
        // (2.4, 5.2) through (4.3, 7.2) to (7.7, 3).
        tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.30);
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(Palette::at(Palette::cocoaSoft(), 0.7), 1));
        p.setBrush(Palette::at(Qt::white, 0.9));
        p.drawPath(shape);
    }
    if (hasFocus() && m_keyboardFocus) {
        p.setPen(QPen(Palette::at(Palette::coral(), 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ContinuousShape::roundedRect(box.adjusted(-2, -2, 2, 2), 4));
    }

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The label takes the width that the box and the gap leave, on the side away from boxRect.
    const QRect label = rtl ? QRect(0, 0, width() - boxSide() - labelGap, height())
                            : QRect(boxSide() + labelGap, 0, width() - boxSide() - labelGap, height());
    p.setFont(font());
    p.setPen(Palette::cocoaSoft());
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, text());
}
