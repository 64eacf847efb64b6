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

    // answeredAllTime: the number of records in the history.
    void setState(int answeredAllTime);

Q_SIGNALS:
    void askAnotherRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_tally;
    OutlinedButton *m_ask;
};
