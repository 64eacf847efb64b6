#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <vector>

// Paints one history record as a card: subject chip and date, the question, the answer, each
// text at its full wrapped height. Heights are cached per record for the current width, since
// a long history is measured once and then only looked up.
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

    // The card's height for the texts at a card width (without the gap below it).
    int cardHeight(const QString &question, const QString &answer, int width) const;

private:
    int headerHeight() const;

    int m_width = 0;
    QFont m_chipFont;
    QFont m_dateFont;
    QFont m_questionFont;
    QFont m_answerFont;
    mutable std::vector<int> m_heights; // by record index; 0 = not measured
    mutable qsizetype m_measured = 0;
};
