#pragma once

#include "engine/Environment.h"
#include "model/Question.h"

#include <QList>
#include <QSet>
#include <QString>

namespace DayChoice {

inline constexpr int questionsPerDay = 3;
inline constexpr int smallestFreshPool = 3;

// Up to three distinct questions, unanswered ones first, spread over subjects.
QList<Question> pickToday(const QList<Question> &bank, const QSet<QString> &answeredEver, RandomSource &random);

// Bank questions not in today, unanswered ones only unless there are none.
QList<Question> replacementPool(const QList<Question> &bank, const QList<Question> &today,
                                const QSet<QString> &answeredEver);

}
