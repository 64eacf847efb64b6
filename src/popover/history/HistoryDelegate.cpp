#include "popover/history/HistoryDelegate.h"

#include "popover/widgets/ContinuousShape.h"
#include "popover/DateText.h"
#include "popover/SubjectNames.h"
#include "popover/history/HistoryModel.h"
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
}

HistoryDelegate::HistoryDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_chipFont(Typography::rounded(9, Typography::Weight::Bold))
    , m_dateFont(Typography::rounded(10))
    , m_questionFont(Typography::rounded(13, Typography::Weight::Semibold))
    , m_answerFont(Typography::rounded(12))
{
}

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

int HistoryDelegate::headerHeight() const
{
    const qreal chip = QFontMetricsF(m_chipFont).height() + 2 * chipPaddingY;
    return int(std::ceil(std::max(chip, QFontMetricsF(m_dateFont).height())));
}

int HistoryDelegate::cardHeight(const QString &question, const QString &answer, int width) const
{
    const qreal inner = std::max(width - 2 * padding, 1);
    const qreal q = TextBlock::measure(question, m_questionFont, inner);
    const qreal a = TextBlock::measure(answer, m_answerFont, inner);
    return int(std::ceil(2 * padding + headerHeight() + rowGap + q + rowGap + a));
}

int HistoryDelegate::estimatedHeight() const
{
    const qreal q = QFontMetricsF(m_questionFont).height();
    const qreal a = QFontMetricsF(m_answerFont).height();
    return int(std::ceil(2 * padding + headerHeight() + rowGap + q + rowGap + 2 * a)) + cardGap;
}

QSize HistoryDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int key = index.data(HistoryModel::RecordIndexRole).toInt();
    if (key < 0)
        return {};
    auto [at, fresh] = m_heights.try_emplace(key, 0);
    if (fresh) {
        at->second = cardHeight(index.data(HistoryModel::QuestionRole).toString(),
                                index.data(HistoryModel::AnswerRole).toString(), m_width);
        ++m_measured;
    }
    // The gap between cards belongs to the card above it; the oldest card, the last, has none.
    const bool last = key == 0;
    return {m_width, at->second + (last ? 0 : cardGap)};
}

void HistoryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString subject = index.data(HistoryModel::SubjectRole).toString();
    const QString question = index.data(HistoryModel::QuestionRole).toString();
    const QString answer = index.data(HistoryModel::AnswerRole).toString();
    const QDateTime when = DateText::fromReferenceDate(index.data(HistoryModel::DateRole).toDouble());

    const bool last = index.data(HistoryModel::RecordIndexRole).toInt() == 0;
    QRectF card = option.rect;
    card.setHeight(option.rect.height() - (last ? 0 : cardGap));
    const qreal inner = std::max<qreal>(card.width() - 2 * padding, 1);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->fillPath(ContinuousShape::roundedRect(card, cornerRadius), Palette::card());

    // Header line: chip at the leading edge, date at the trailing one, both centred on it.
    const qreal headerH = headerHeight();
    const qreal top = card.top() + padding;
    const QString chipText = SubjectNames::pillText(subject);
    const QFontMetricsF chipFm(m_chipFont);
    const QRectF chip(card.left() + padding, top + (headerH - chipFm.height() - 2 * chipPaddingY) / 2,
                      std::min(chipFm.horizontalAdvance(chipText) + 2 * chipPaddingX, inner),
                      chipFm.height() + 2 * chipPaddingY);
    painter->fillPath(ContinuousShape::capsule(chip), Palette::at(Palette::coral(), 0.12));
    painter->setFont(m_chipFont);
    painter->setPen(Palette::coral());
    painter->drawText(chip, Qt::AlignCenter | Qt::TextSingleLine, chipText);

    const QFontMetricsF dateFm(m_dateFont);
    const QString date = DateText::abbreviatedDate(when);
    const QRectF dateRect(card.right() - padding - dateFm.horizontalAdvance(date), top, dateFm.horizontalAdvance(date) + 1, headerH);
    painter->setFont(m_dateFont);
    painter->setPen(Palette::cocoaSoft());
    painter->drawText(dateRect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, date);

    TextBlock q(question, m_questionFont);
    q.setWidth(inner);
    const QPointF qAt(card.left() + padding, top + headerH + rowGap);
    q.paint(*painter, qAt, Palette::cocoa());

    TextBlock a(answer, m_answerFont);
    a.setWidth(inner);
    a.paint(*painter, QPointF(qAt.x(), qAt.y() + q.height() + rowGap), Palette::cocoaSoft());
    painter->restore();
}
