/*
 * Paints two small rows of marks for the day: three circles filled in from a count, and a bare run
 * of characters taken from a string. Each widget holds one piece of state, and its setter returns
 * early when nothing changed and otherwise schedules a repaint that reads the state back. Sizes
 * come from scaled measures or the font and not from the state, so a new count or text needs no
 * new layout. Both painters work out right-to-left positions by hand.
 */
#include "popover/history/ProgressMarks.h"

#include "popover/widgets/Palette.h"
#include "popover/widgets/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Functions and not constants, so that the scale is asked for on every layout and paint.
int side() { return Typography::scaled(20); }
int gap() { return Typography::scaled(5); }

const QString &checkMark()
{
    static const QString s(QChar(0x2713));
    return s;
}

QFont markFont() { return Typography::rounded(12, Typography::Weight::Bold); }
QFont logoFont() { return Typography::rounded(19, Typography::Weight::Heavy); }
}

ProgressMarks::ProgressMarks(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Set on the widget itself, because baseline() and paintEvent() both measure and draw with
    // font().
    setFont(markFont());
    setAccessibleName(tr("%n of 3 answered today", nullptr, 0));
}

void ProgressMarks::setAnsweredCount(int answered)
{
    // Clamped before the comparison: with three already shown, a count of 5 becomes 3 and nothing
    // is repainted. A negative count becomes 0.
    answered = std::clamp(answered, 0, markCount);
    if (answered == m_answered)
        return;
    m_answered = answered;
    // The marks are painted and not text in a label, so the accessible name has to follow the
    // count here.
    setAccessibleName(tr("%n of 3 answered today", nullptr, answered));
    update();
}

QStringList ProgressMarks::marks() const
{
    QStringList out;
    for (int i = 0; i < markCount; ++i)
        out << (i < m_answered ? checkMark() : QStringLiteral("?"));
    return out;
}

QSize ProgressMarks::sizeHint() const
{
    return {markCount * side() + (markCount - 1) * gap(), side()};
}

int ProgressMarks::baseline() const
{
    // The baseline of a text centred in a 20-point frame.
    const QFontMetricsF fm(font());
    // Half the spare height lies above the text, then the ascent leads down to the baseline: a 20
    // high frame with a font 16 high and an ascent of 12 gives 2 + 12 = 14.
    return int(std::lround((side() - fm.height()) / 2 + fm.ascent()));
}

void ProgressMarks::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    const QStringList texts = marks();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < markCount; ++i) {
        // Right to left, mark 0 goes to slot 2 at the right edge. Text and accent still go by i,
        // so the reading order stays the same.
        const int slot = rtl ? markCount - 1 - i : i;
        const QRectF frame(slot * (side() + gap()), (height() - side()) / 2.0, side(), side());
        const bool answered = i < m_answered;
        const QColor accent = Palette::accent(i);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::at(accent, answered ? 0.16 : 0.08));
        p.drawEllipse(frame);
        p.setPen(answered ? Palette::at(accent, 0.9) : Palette::at(Palette::cocoaSoft(), 0.45));
        p.drawText(frame, Qt::AlignCenter, texts.at(i));
    }
}

HeaderMark::HeaderMark(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(logoFont());
    setAccessibleName(QStringLiteral("Pondly"));
}

QSize HeaderMark::sizeHint() const
{
    // Always as wide as three marks, so that the look-back controls beside it never move.
    const QFontMetricsF fm(font());
    // Measured from "?" and not from m_text, and rounded up so that a fraction of a pixel is not
    // cut off.
    return {int(std::ceil(3 * fm.horizontalAdvance(QLatin1Char('?')))), int(std::ceil(fm.height()))};
}


int HeaderMark::baseline() const
{
    // The hint is as high as the font, so the text starts at the top and its baseline is simply
    // the ascent.
    return int(std::lround(QFontMetricsF(font()).ascent()));
}

void HeaderMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    const QFontMetricsF fm(font());
    const qreal advance = fm.horizontalAdvance(QLatin1Char('?'));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The open marks in the colours of the progress marks they stand for, the last ones.
    const int first = std::max<int>(0, 3 - int(m_text.size()));
    for (int i = 0; i < m_text.size(); ++i) {
        const QString mark(m_text.at(i));
        p.setPen(Palette::accent(m_text.at(i) == QLatin1Char('?') ? first + i : i));
        const qreal x = rtl ? width() - (i + 1) * advance : i * advance;
        p.drawText(QRectF(x, 0, advance, height()), Qt::AlignCenter | Qt::TextSingleLine, mark);
    }
}

void HeaderMark::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // A repaint is enough, since sizeHint() does not depend on the text.
    update();
}
