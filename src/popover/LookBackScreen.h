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
    // The hand-off of the answer shown, again: to the browser, or to the clipboard.
    void discussAgainRequested();
    void copyPromptRequested();

private:
    QuestionCard *m_card;
    AnswerBox *m_answer;
    PlainButton *m_discussAgain;
    PlainButton *m_copyPrompt;
    PlainButton *m_linkBack;
};
