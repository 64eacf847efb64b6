/*
 * Wraps plain text to a width and keeps the result until the text, font or width changes. The
 * setters only drop the stored layout; the next call that needs it rebuilds it through relayout(),
 * which also fills in the height and the widest line. measure() takes the same steps on a
 * temporary layout, so its height agrees with that of a block given the same values.
 */
#include "popover/widgets/TextBlock.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <algorithm>

namespace {

// QTextLayout breaks lines only at U+2028.
QString withLineSeparators(QString text)
{
    // Pairs go first, or one \r\n would turn into two breaks.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
    }
    return text;
}

QTextOption wrapping()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    return option;
}

// Lays out every line; returns the height (lines plus gaps between them) and the widest line.
std::pair<qreal, qreal> layoutLines(QTextLayout &layout, qreal width, qreal lineGap, const QFont &font)
{
    const qreal lineHeight = QFontMetricsF(font).height();
    qreal y = 0, natural = 0;
    int lines = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max<qreal>(width, 1));
        // The gap goes between lines only: three lines of 16 with a gap of 2 sit at 0, 18 and 36
        // and make 52 in all.
        if (lines > 0)
            y += lineGap;
        line.setPosition(QPointF(0, y));
        // A fixed line height keeps lines with fallback glyphs (✓, →) as tall as the others.
        y += lineHeight;
        natural = std::max(natural, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();
    // A layout without lines still takes up one line's height.
    if (lines == 0)
        y = lineHeight;
    return {y, std::min(natural, width)};
}

}

TextBlock::TextBlock(const QString &text, const QFont &font, qreal lineGap)
    : m_text(text)
    , m_font(font)
    , m_lineGap(lineGap)
{
}

void TextBlock::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_layout.reset();
}

void TextBlock::setFont(const QFont &font)
{
    m_font = font;
    m_layout.reset();
}

void TextBlock::setWidth(qreal width)
{
    if (qFuzzyCompare(width, m_width) && m_layout)
        return;
    m_width = width;
    m_layout.reset();
}

// Const because the getters and paint() call it; the layout and its two sizes are mutable caches.
// Until a width is set, the -1 is taken as 0 and layoutLines() breaks at a width of 1.
void TextBlock::relayout() const
{
    if (m_layout)
        return;
    m_layout = std::make_unique<QTextLayout>(withLineSeparators(m_text), m_font);
    m_layout->setTextOption(wrapping());
    std::tie(m_height, m_natural) = layoutLines(*m_layout, std::max<qreal>(m_width, 0), m_lineGap, m_font);
}

qreal TextBlock::height() const
{
    relayout();
    return m_height;
}

qreal TextBlock::naturalWidth() const
{
    relayout();
    return m_natural;
}

int TextBlock::lineCount() const
{
    relayout();
    return m_layout->lineCount();
}

qreal TextBlock::firstBaseline() const
{
    return QFontMetricsF(m_font).ascent();
}

void TextBlock::paint(QPainter &painter, const QPointF &topLeft, const QColor &colour) const
{
    relayout();
    painter.save();
    painter.setPen(colour);
    m_layout->draw(&painter, topLeft);
    painter.restore();
}

qreal TextBlock::measure(const QString &text, const QFont &font, qreal width, qreal lineGap)
{
    QTextLayout layout(withLineSeparators(text), font);
    layout.setTextOption(wrapping());
    return layoutLines(layout, width, lineGap, font).first;
}
