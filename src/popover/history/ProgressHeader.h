#pragma once

#include "engine/history/Progress.h"

#include <QWidget>

// The top of the history screen: the streak, the last twelve weeks as day squares shaded by
// the day's answers, and per subject how many were answered and how they went. Painted from
// one summary, which is worked out only when the history or the day changed.
class ProgressHeader : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString streakText READ streakText)

public:
    explicit ProgressHeader(QWidget *parent = nullptr);

    // revision: changes with every change of the history; the same revision, day and subjects
    // reuse the summary worked out before. subjects: the order of the rows (the Store's, shipped
    // then own); a subject answered but no longer among them comes after, by name.
    void setHistory(const RecordList &history, quint64 revision, const QDate &today, const QStringList &subjects);
    const Progress::Summary &summary() const { return m_summary; }
    QString streakText() const;
    // "1,000 answered", all time.
    QString totalText() const;
    // Every figure shown, in reading order: the streak, the all-time count and each subject's
    // count; the accessible name, so that a screen reader reads what the eye sees.
    QString figuresText() const;
    // The texts painted and the rectangles they are painted in, widget coordinates before
    // mirroring; single-line ones must fit, wrapped ones must have no word wider.
    struct PaintedText
    {
        QString text;
        QRect rect;
        QFont font;
        bool wraps = false;
    };
    QList<PaintedText> paintedTexts() const;
    // How many summaries were worked out; for the tests of the cache.
    int computations() const { return m_computations; }

    // The square of a day, in widget coordinates; empty for a day outside the strip.
    QRect dayRect(const QDate &day) const;
    // What the tooltip says at a point; empty where there is nothing to say.
    QString toolTipAt(const QPoint &pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Geometry
    {
        QRect streak;               // wraps
        QRect total;                // on the streak's first line, to the right
        QRect strip;                // the day squares, twelve columns of seven
        QList<QRect> subjects;      // one per tally of the summary
        int height = 0;
    };
    Geometry layout(int width) const;

    Progress::Summary m_summary;
    quint64 m_revision = 0;
    QDate m_today;
    QStringList m_subjectOrder;
    bool m_computed = false;
    int m_computations = 0;
};
