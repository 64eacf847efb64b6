#pragma once

#include "popover/widgets/OutlinedButton.h"
#include "model/AnswerRecord.h"

#include <QLabel>
#include <QWidget>
#include <optional>

class PlainButton;

// One of the three verdicts as a small capsule: outlined, filled in its colour when chosen.
class VerdictButton : public OutlinedButton
{
    Q_OBJECT

public:
    VerdictButton(Verdict verdict, QWidget *parent = nullptr);
    Verdict verdict() const { return m_verdict; }

    // The wording and the colour of each verdict.
    static QString label(Verdict verdict);
    static QColor colourOf(Verdict verdict);

    // A model's suggestion the user has not confirmed: tinted, not filled.
    void setSuggested(bool suggested);
    bool isSuggested() const { return m_suggested; }

protected:
    void paintLabel(QPainter &painter, const QRect &rect) override;

private:
    Verdict m_verdict;
    bool m_suggested = false;
};

// "Got it", "Partly", "Missed" in a row; the chosen one highlighted, a click on it again clears it.
class VerdictChoice : public QWidget
{
    Q_OBJECT

public:
    explicit VerdictChoice(QWidget *parent = nullptr);

    void setVerdict(Verdict verdict);
    Verdict verdict() const { return m_verdict; }
    // A model's verdict, shown as a suggestion while the user has chosen none; one click on it
    // confirms it. by: the model's name, for the tooltip.
    void setSuggestion(Verdict suggestion, const QString &by = {});
    Verdict suggestion() const { return m_suggestion; }
    VerdictButton *button(Verdict verdict) const;

Q_SIGNALS:
    // The user's choice; Verdict::None when they clicked the chosen one again.
    void verdictChosen(Verdict verdict);

private:
    void showSuggestion();

    QList<VerdictButton *> m_buttons;
    Verdict m_verdict = Verdict::None;
    bool m_showing = false; // setVerdict checks the buttons: not the user's choice
    Verdict m_suggestion = Verdict::None;
    QString m_suggestedBy;
};

// What a model said of an answer, under its verdicts: "Missed: …" and "Remember: …".
class GradeNote : public QLabel
{
    Q_OBJECT

public:
    explicit GradeNote(QWidget *parent = nullptr);
    // Hidden without a grade.
    void setGrade(const std::optional<Grade> &grade);
    static QString text(const Grade &grade);
};

// The compact row under the header that asks about the latest answer: "How did it go with
// “<question>”?", the question shortened at a word to fit, the three verdicts and a dismiss.
class VerdictPromptRow : public QWidget
{
    Q_OBJECT

public:
    explicit VerdictPromptRow(QWidget *parent = nullptr);

    // The question asked about: named in the row, whole in the tooltip and for the screen reader.
    void setQuestion(const QString &question);
    // The model's verdict on it, suggested on the buttons, its words under them.
    void setGrade(const std::optional<Grade> &grade);
    VerdictChoice *choice() const { return m_choice; }

    // The row's words for a question in a width: the question whole, or cut after a word with
    // "…", or without it when not even its first word fits.
    static QString askText(const QString &question, const QFont &font, qreal width);

Q_SIGNALS:
    void verdictChosen(Verdict verdict);
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitQuestion();

    QString m_question;
    QLabel *m_ask;
    VerdictChoice *m_choice;
    PlainButton *m_dismiss;
    GradeNote *m_note;
};
