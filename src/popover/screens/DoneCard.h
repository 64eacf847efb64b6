#pragma once

#include <QWidget>

class QLabel;
class OutlinedButton;

// Three check marks in the three accents.
class CheckMarkRow : public QWidget
{
    Q_OBJECT

public:
    explicit CheckMarkRow(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The closing card once today's questions are answered: check marks, the congratulation, the
// tally and "Ask me another".
class DoneCard : public QWidget
{
    Q_OBJECT

public:
    explicit DoneCard(QWidget *parent = nullptr);

    // answeredAllTime: the number of records in the history; revisitDue: an answered question
    // is due for another go, so "Revisit one" is offered.
    void setState(int answeredAllTime, bool revisitDue = false);

Q_SIGNALS:
    void askAnotherRequested();
    void revisitRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_tally;
    OutlinedButton *m_ask;
    OutlinedButton *m_revisit;
};
