#pragma once

#include "model/AnswerRecord.h"

#include <QWidget>
#include <optional>

class AnswerBox;
class GradeNote;
class VerdictChoice;
class PlainButton;
class QuestionCard;
class QLabel;

// An earlier question with the answer given then, the user's verdict on it, and the link back
// to today (or to the history, when a history card opened it). When the question had been answered before, that answer stands above ("Then").
class LookBackScreen : public QWidget
{
    Q_OBJECT

public:
    explicit LookBackScreen(QWidget *parent = nullptr);

    // todayOpen: a question of today is still open, which the link back names.
    // earlier: the answer to the same question the time before, if there was one.
    // fromHistory: opened from a history card, which the link goes back to; comesBackIn: the
    // days until the question is due again, when known.
    void setState(const AnswerRecord &record, bool todayOpen, const std::optional<AnswerRecord> &earlier = std::nullopt,
                  bool fromHistory = false, std::optional<int> comesBackIn = std::nullopt);

    QList<QWidget *> shadowCasters() const;
    PlainButton *linkBack() const { return m_linkBack; }

Q_SIGNALS:
    void backToTodayRequested();
    void verdictChosen(Verdict verdict);
    // The hand-off of the answer shown, again: to the browser, or to the clipboard.
    void discussAgainRequested();
    void copyPromptRequested();

private:
    QuestionCard *m_card;
    AnswerBox *m_answer;
    AnswerBox *m_then; // made after m_answer, so a search by name finds the current answer's parts first
    VerdictChoice *m_verdict;
    GradeNote *m_gradeNote;
    QLabel *m_comesBack;
    PlainButton *m_discussAgain;
    PlainButton *m_copyPrompt;
    PlainButton *m_linkBack;
};
