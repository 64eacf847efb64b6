#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;

// An earlier answer on a white box: "YOUR ANSWER" and the date on top, the answer below as
// selectable plain text; when the text is taller than 180 points it scrolls in a
// 180-point area instead.
class AnswerBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool scrolling READ isScrolling)

public:
    static constexpr int maximumTextHeight = 180;

    explicit AnswerBox(QWidget *parent = nullptr);

    void setHeading(const QString &heading);
    void setDate(const QString &date);
    void setAnswer(const QString &answer);
    QString answer() const;
    // True when the answer is shown in its scroll area.
    bool isScrolling() const { return m_scrolling; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Geometry
    {
        QRect heading, date, text;
        bool scrolling = false;
        int height = 0;
    };
    Geometry layout(int width) const;
    void place();

    QLabel *m_heading;
    QLabel *m_date;
    QLabel *m_plain;       // the answer when it fits
    QScrollArea *m_scroll; // the answer when it does not
    QLabel *m_scrolled;
    bool m_scrolling = false;
};
