#pragma once

#include "AnswerRecord.h"
#include "Question.h"

#include <QList>
#include <QStringList>

// Everything that is persisted between runs.
struct State
{
    QString day;
    QList<Question> today;
    QStringList answeredToday;
    QList<AnswerRecord> history;
};
