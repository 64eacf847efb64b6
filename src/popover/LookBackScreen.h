#pragma once

#include "model/AnswerRecord.h"

#include <QWidget>

class AnswerBox;
class PlainButton;
class QuestionCard;

// An earlier question with the answer given then, and the link back to today.
class LookBackScreen : public QWidget
{
    Q_OBJECT

public:
    explicit LookBackScreen(QWidget *parent = nullptr);

    // todayOpen: a question of today is still open, which the link back names.
    void setState(const AnswerRecord &record, bool todayOpen);

    QList<QWidget *> shadowCasters() const;

Q_SIGNALS:
    void backToTodayRequested();

private:
    QuestionCard *m_card;
    AnswerBox *m_answer;
    PlainButton *m_linkBack;
};
