#pragma once

#include <QObject>
#include <QString>

class AnswerDraft;
class DaySession;

// The half-typed answer of the question on screen, kept on disk by AnswerDraft so that it
// outlives the process. The draft belongs to the question it was typed under: answering or
// skipping that question, or a new day, drops it, whoever did it (the panel or the automation
// hook), and it never becomes the next question's draft then, whatever the editor still holds.
// Only when the question on screen changes under it otherwise (another machine answered it,
// the day that the machines share came in) does the text follow to the question now shown.
class Draft : public QObject
{
    Q_OBJECT

public:
    Draft(DaySession &day, AnswerDraft &file, QObject *parent = nullptr);

    // What was kept for the question on screen, also by an earlier run.
    QString text() const;
    // The text typed under the question on screen; blank text drops the draft.
    void keep(const QString &text);

private:
    DaySession &m_day;
    AnswerDraft &m_file;
};
