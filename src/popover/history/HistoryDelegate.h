#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <unordered_map>

// Paints one history record as a card: subject chip and date, the question, the answer, each
// text at its full wrapped height. Heights are cached for the current width for the records
// measured so far (those the view has painted), never for the whole history.
class HistoryDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int cardGap = 10;

    explicit HistoryDelegate(QObject *parent = nullptr);

    // The width every card is laid out at (the view's viewport). Returns true when it changed,
    // which drops every cached height.
    bool setWidth(int width);
    int width() const { return m_width; }
    void clearCache();
    // How many heights were measured rather than looked up; for the performance checks.
    qsizetype measuredCount() const { return m_measured; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The height the view assumes for a card it has not measured yet, with its gap: a
    // one-line question and a two-line answer.
    int estimatedHeight() const;

    // The card's height for the texts at a card width (without the gap below it).
    int cardHeight(const QString &question, const QString &answer, int width) const;

private:
    int headerHeight() const;

    int m_width = 0;
    QFont m_chipFont;
    QFont m_dateFont;
    QFont m_questionFont;
    QFont m_answerFont;
    mutable std::unordered_map<int, int> m_heights; // by record index
    mutable qsizetype m_measured = 0;
};
