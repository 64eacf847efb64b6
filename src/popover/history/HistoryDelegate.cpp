/*
 * Draws the history as cards, each with a subject chip, verdict, date, question, answer and an
 * optional text to remember. layout works out one card's positions, and sizeHint, toggleRect and
 * paint all go through it, so that measured height, hit area and drawing agree. Heights are cached
 * by record index, and a change of width or expansion drops those it makes stale. sizeHint
 * measures at the width given to setWidth, while paint and toggleRect use the item's rectangle, so
 * the two widths have to match.
 */
#include "popover/history/HistoryDelegate.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/DateText.h"
#include "popover/SubjectNames.h"
#include "popover/history/HistoryModel.h"
#include "popover/screens/VerdictChoice.h"
#include "popover/widgets/Palette.h"
#include "popover/widgets/TextBlock.h"
#include "popover/widgets/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr int padding = 12;
constexpr int rowGap = 6;
constexpr qreal chipPaddingX = 7;
constexpr qreal chipPaddingY = 2;
constexpr qreal cornerRadius = 12;
constexpr qreal verdictGap = 8;
constexpr qreal verdictDot = 6;
constexpr qreal toggleGap = 4;
// More than enough text for the collapsed lines at any card width: a 10,000-character answer
// is laid out whole only once it is expanded.
constexpr qsizetype collapsedPrefix = 1500;
}

HistoryDelegate::HistoryDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_chipFont(Typography::rounded(9, Typography::Weight::Bold))
    , m_dateFont(Typography::rounded(10))
    , m_verdictFont(Typography::rounded(10, Typography::Weight::Semibold))
    , m_questionFont(Typography::rounded(13, Typography::Weight::Semibold))
    , m_answerFont(Typography::rounded(12))
    , m_toggleFont(Typography::caption(Typography::Weight::Semibold))
{
}

// Wrapping depends on the width, so a new one empties the whole height cache; which cards are
// expanded is kept. The result tells the caller whether the width changed.
bool HistoryDelegate::setWidth(int width)
{
    if (width == m_width)
        return false;
    m_width = width;
    clearCache();
    return true;
}

void HistoryDelegate::clearCache()
{
    m_heights.clear();
}

// Only this record's height is dropped. No sizeHintChanged is emitted here, so a view learns the
// new height only when it next asks for it.
void HistoryDelegate::setExpanded(int record, bool expanded)
{
    if (expanded == isExpanded(record))
        return;
    if (expanded)
        m_expanded.insert(record);
    else
        m_expanded.remove(record);
    m_heights.erase(record);
}

void HistoryDelegate::collapseAll()
{
    // The set names the heights to drop, so it is cleared only after the loop; the collapsed cards
    // keep theirs.
    for (int record : std::as_const(m_expanded))
        m_heights.erase(record);
    m_expanded.clear();
}

QString HistoryDelegate::toggleText(bool expanded) const
{
    return expanded ? tr("Show less") : tr("Show more");
}

int HistoryDelegate::headerHeight() const
{
    const qreal chip = QFontMetricsF(m_chipFont).height() + 2 * chipPaddingY;
    // The tallest of the three fonts' needs counts even on a card without a verdict, so the
    // question starts at the same height on all cards.
    return int(std::ceil(std::max({chip, QFontMetricsF(m_dateFont).height(), QFontMetricsF(m_verdictFont).height()})));
}

QString HistoryDelegate::rememberText(const QString &remember)
{
    return remember.isEmpty() ? QString() : tr("Remember: %1").arg(remember);
}

// Positions are relative to the card's top left corner. With a header of 16 the question starts at
// 12 + 16 + 6 = 34; if it is 18 high, the answer starts at 34 + 18 + 6 = 58, and an answer of 30
// without toggle or remember text gives a height of 58 + 30 + 12 = 100.
HistoryDelegate::Layout HistoryDelegate::layout(const QString &question, const QString &answer, qreal width,
                                                bool expanded, const QString &remember) const
{
    Layout l;
    // At least 1, so that a card narrower than its padding does not give the text a zero or
    // negative width.
    const qreal inner = std::max<qreal>(width - 2 * padding, 1);
    l.header = headerHeight();
    l.question = padding + l.header + rowGap;
    l.answer = l.question + TextBlock::measure(question, m_questionFont, inner) + rowGap;
    const qreal bounded = collapsedLines * QFontMetricsF(m_answerFont).height();
    const qreal firstLines = TextBlock::measure(answer.left(collapsedPrefix), m_answerFont, inner);
    // The half pixel absorbs rounding: against a bound of 45, 45.3 still fits and 60 collapses.
    // The test uses the prefix in both states, so expanding a card does not take away its toggle.
    l.collapsible = firstLines > bounded + 0.5;
    l.answerShown = !l.collapsible ? firstLines
        : expanded                 ? TextBlock::measure(answer, m_answerFont, inner)
                                   : bounded;
    qreal bottom = l.answer + l.answerShown;
    if (l.collapsible) {
        const QFontMetricsF fm(m_toggleFont);
        l.toggle = QRectF(padding, bottom + toggleGap, fm.horizontalAdvance(toggleText(expanded)) + 1, fm.height());
        bottom = l.toggle.bottom();
    }
    if (!remember.isEmpty()) {
        l.remember = bottom + rowGap;
        l.rememberShown = TextBlock::measure(rememberText(remember), m_toggleFont, inner);
        bottom = l.remember + l.rememberShown;
    }
    l.height = std::ceil(bottom + padding);
    return l;
}

int HistoryDelegate::cardHeight(const QString &question, const QString &answer, int width, bool expanded,
                                const QString &remember) const
{
    return int(layout(question, answer, width, expanded, remember).height);
}

// Assumes one line of question and two of answer, without toggle or remember text, and needs no
// record. With line heights of 18 and 15 and a header of 16 it is 24 + 16 + 6 + 18 + 6 + 30 = 100,
// plus cardGap.
int HistoryDelegate::estimatedHeight() const
{
    const qreal q = QFontMetricsF(m_questionFont).height();
    const qreal a = QFontMetricsF(m_answerFont).height();
    return int(std::ceil(2 * padding + headerHeight() + rowGap + q + rowGap + 2 * a)) + cardGap;
}

QSize HistoryDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int key = index.data(HistoryModel::RecordIndexRole).toInt();
    // A negative index gets an invalid size and leaves the cache alone.
    if (key < 0)
        return {};
    // One lookup serves both cases: a known key returns its entry, a new one gets a 0 that is
    // filled in at once. m_measured counts only the latter. The cached height leaves out the gap.
    auto [at, fresh] = m_heights.try_emplace(key, 0);
    if (fresh) {
        at->second = cardHeight(index.data(HistoryModel::QuestionRole).toString(),
                                index.data(HistoryModel::AnswerRole).toString(), m_width, isExpanded(key),
                                index.data(HistoryModel::RememberRole).toString());
        ++m_measured;
    }
    // The gap between cards belongs to the card above it; the oldest card, the last, has none.
    const bool last = key == 0;
    return {m_width, at->second + (last ? 0 : cardGap)};
}

// The result is in the same coordinates as rect, the item's rectangle. The answer goes in whole,
// as layout cuts it to the prefix itself.
QRect HistoryDelegate::toggleRect(const QRect &rect, const QModelIndex &index) const
{
    const int key = index.data(HistoryModel::RecordIndexRole).toInt();
    const Layout l = layout(index.data(HistoryModel::QuestionRole).toString(),
                            index.data(HistoryModel::AnswerRole).toString(), rect.width(), isExpanded(key),
                            index.data(HistoryModel::RememberRole).toString());
    // An empty rectangle contains no point, so a card without a toggle cannot be hit there.
    if (!l.collapsible)
        return {};
    // A little larger than the words, so that it is easy to hit.
    return l.toggle.translated(rect.topLeft()).toAlignedRect().adjusted(-4, -4, 4, 4);
}

void HistoryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString subject = index.data(HistoryModel::SubjectRole).toString();
    const QString question = index.data(HistoryModel::QuestionRole).toString();
    const QString answer = index.data(HistoryModel::AnswerRole).toString();
    const QString remember = index.data(HistoryModel::RememberRole).toString();
    const QDateTime when = DateText::fromReferenceDate(index.data(HistoryModel::DateRole).toDouble());
    const auto verdict = Verdict(index.data(HistoryModel::VerdictRole).toInt());
    const int key = index.data(HistoryModel::RecordIndexRole).toInt();
    const bool expanded = isExpanded(key);

    const bool last = key == 0;
    QRectF card = option.rect;
    // The item's height includes the gap sizeHint added; it is taken off again so that the gap
    // stays unpainted.
    card.setHeight(option.rect.height() - (last ? 0 : cardGap));
    const qreal inner = std::max<qreal>(card.width() - 2 * padding, 1);
    // For a collapsed card layout reads no more than the prefix, so the cut text gives the same
    // positions as the whole one does in sizeHint.
    const Layout l = layout(question, expanded ? answer : answer.left(collapsedPrefix), card.width(), expanded, remember);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QPainterPath shape = ContinuousShape::roundedRect(card, cornerRadius);
    painter->fillPath(shape, Palette::card());
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Palette::at(Palette::cocoa(), 0.55), 1.5));
        // Inset by half of the 1.5 pen, so that the ring's outer edge meets the card's edge
        // instead of reaching past it.
        painter->drawPath(ContinuousShape::roundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), cornerRadius));
    }

    // Header line: chip and verdict at the leading edge, date at the trailing one, all centred on it.
    const qreal headerH = l.header;
    const qreal top = card.top() + padding;
    const QColor subjectColour = Palette::subjectColor(subject);
    const QString chipText = SubjectNames::pillText(subject);
    const QFontMetricsF chipFm(m_chipFont);
    // Centred in the header: with a header of 18 and a font height of 11 the chip is 15 high and
    // starts (18 - 11 - 4) / 2 = 1.5 below the top. A long name widens it to the inner width at
    // most.
    const QRectF chip(card.left() + padding, top + (headerH - chipFm.height() - 2 * chipPaddingY) / 2,
                      std::min(chipFm.horizontalAdvance(chipText) + 2 * chipPaddingX, inner),
                      chipFm.height() + 2 * chipPaddingY);
    painter->fillPath(ContinuousShape::capsule(chip), Palette::at(subjectColour, 0.12));
    painter->setFont(m_chipFont);
    // The text colour is worked out against what lies behind it, the same 0.12 tint laid over the
    // card's background.
    painter->setPen(Palette::ink(subjectColour, Palette::over(Palette::at(subjectColour, 0.12), Palette::cardBackground())));
    painter->drawText(chip, Qt::AlignCenter | Qt::TextSingleLine, chipText);

    if (verdict != Verdict::None) {
        const QColor colour = VerdictButton::colourOf(verdict);
        const QString word = VerdictButton::label(verdict);
        const QFontMetricsF fm(m_verdictFont);
        const qreal x = chip.right() + verdictGap;
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawEllipse(QRectF(x, top + (headerH - verdictDot) / 2, verdictDot, verdictDot));
        painter->setFont(m_verdictFont);
        painter->setPen(Palette::ink(colour));
        painter->drawText(QRectF(x + verdictDot + 4, top, fm.horizontalAdvance(word) + 1, headerH),
                          Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, word);
    }

    const QFontMetricsF dateFm(m_dateFont);
    const QString date = DateText::abbreviatedDate(when);
    // Placed from the right edge by the text's own width; the extra pixel reaches into the padding
    // and guards against rounding.
    const QRectF dateRect(card.right() - padding - dateFm.horizontalAdvance(date), top, dateFm.horizontalAdvance(date) + 1, headerH);
    painter->setFont(m_dateFont);
    painter->setPen(Palette::cocoaSoft());
    painter->drawText(dateRect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, date);

    TextBlock q(question, m_questionFont);
    q.setWidth(inner);
    q.paint(*painter, QPointF(card.left() + padding, card.top() + l.question), Palette::cocoa());

    // Collapsed, only the first lines of a prefix are laid out and painted.
    TextBlock a(expanded ? answer : answer.left(collapsedPrefix), m_answerFont);
    a.setWidth(inner);
    const QPointF answerAt(card.left() + padding, card.top() + l.answer);
    painter->save();
    // A collapsed block still holds up to 1500 characters, so painting is cut at the height layout
    // allowed. The clip runs on to the card's right edge, which leaves room for glyphs that
    // overhang the text width, and it intersects with a clip already set on the painter.
    painter->setClipRect(QRectF(answerAt, QSizeF(inner + padding, l.answerShown)), Qt::IntersectClip);
    a.paint(*painter, answerAt, Palette::cocoaSoft());
    painter->restore();

    if (l.collapsible) {
        painter->setFont(m_toggleFont);
        painter->setPen(Palette::ink(Palette::coral()));
        painter->drawText(l.toggle.translated(card.topLeft()), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                          toggleText(expanded));
    }
    if (!remember.isEmpty()) {
        // Text, font and width match what layout measured; a change to one of them here has to be
        // made there too, or the text no longer fits its space.
        TextBlock r(rememberText(remember), m_toggleFont);
        r.setWidth(inner);
        r.paint(*painter, QPointF(card.left() + padding, card.top() + l.remember), Palette::cocoa());
    }
    painter->restore();
}
