#pragma once

#include "model/Question.h"

#include <QDate>
#include <QWidget>

class AnswerEditor;
class AnswerTextEdit;
class CapsuleButton;
class PlainButton;
class QuestionCard;

// The current question: its card, the answer editor, Skip and "Answer & discuss →".
class QuestionScreen : public QWidget
{
    Q_OBJECT

public:
    explicit QuestionScreen(QWidget *parent = nullptr);

    // Everything the screen shows. The typed text is the view's; the editor shows it.
    // revisitSince: the day the question was first answered, when it comes back; invalid otherwise.
    void setState(const Question &question, const QString &answer, const QDate &revisitSince = {});

    bool editorHasFocus() const;
    void focusEditor();
    QList<QWidget *> shadowCasters() const;

Q_SIGNALS:
    void answerEdited(const QString &text);
    void editorFocusChanged(bool focused);
    void skipRequested();
    void submitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QuestionCard *m_card;
    AnswerEditor *m_editorArea;
    AnswerTextEdit *m_editor;
    PlainButton *m_skip;
    CapsuleButton *m_answer;
};
