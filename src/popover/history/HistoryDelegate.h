#pragma once

#include <QFont>
#include <QRectF>
#include <QSet>
#include <QStyledItemDelegate>
#include <unordered_map>

// Paints one history record as a card: subject chip in the subject's colour, the verdict, the
// date, the question and the answer. A long answer shows its first lines and "Show more"; an
// expanded one all of it and "Show less". Heights are cached for the current width for the
// records measured so far (those the view has painted), never for the whole history.
class HistoryDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int cardGap = 10;
    // A collapsed answer shows this many lines.
    static constexpr int collapsedLines = 6;

    explicit HistoryDelegate(QObject *parent = nullptr);

    // The width every card is laid out at (the view's viewport). Returns true when it changed,
    // which drops every cached height.
    bool setWidth(int width);
    int width() const { return m_width; }
    void clearCache();
    // The record's card is measured again when next asked.
    void forget(int record) { m_heights.erase(record); }
    // How many heights were measured rather than looked up; for the performance checks.
    qsizetype measuredCount() const { return m_measured; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The height the view assumes for a card it has not measured yet, with its gap: a
    // one-line question and a two-line answer.
    int estimatedHeight() const;

    // The card's height for the texts at a card width (without the gap below it).
    // remember: the model's line under the answer, "Remember: …"; empty: none.
    int cardHeight(const QString &question, const QString &answer, int width, bool expanded = false,
                   const QString &remember = {}) const;
    // The line under the answer as the card shows it.
    static QString rememberText(const QString &remember);

    // Which long answers are shown whole, by record index: the list's own view state.
    bool isExpanded(int record) const { return m_expanded.contains(record); }
    void setExpanded(int record, bool expanded);
    void collapseAll();
    // "Show more" or "Show less" of the card painted in rect; empty when the answer is short.
    QRect toggleRect(const QRect &rect, const QModelIndex &index) const;

private:
    struct Layout
    {
        qreal header = 0;      // height of the header line
        qreal question = 0;    // top of the question, from the card's top
        qreal answer = 0;      // top of the answer
        qreal answerShown = 0; // the answer's height as painted
        bool collapsible = false;
        QRectF toggle;         // "Show more" / "Show less", from the card's top left
        qreal remember = 0;    // top of the line to remember
        qreal rememberShown = 0;
        qreal height = 0;
    };
    Layout layout(const QString &question, const QString &answer, qreal width, bool expanded,
                  const QString &remember = {}) const;
    int headerHeight() const;
    QString toggleText(bool expanded) const;

    int m_width = 0;
    QFont m_chipFont;
    QFont m_dateFont;
    QFont m_verdictFont;
    QFont m_questionFont;
    QFont m_answerFont;
    QFont m_toggleFont;
    QSet<int> m_expanded;
    mutable std::unordered_map<int, int> m_heights; // by record index
    mutable qsizetype m_measured = 0;
};
