#pragma once

#include "model/AnswerRecord.h"

#include <QList>
#include <cstring>

// Field by field, dates bit for bit (so that -0 and 0 or two NaNs are told apart as a file would).
inline bool sameRecords(const QList<AnswerRecord> &a, const QList<AnswerRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const AnswerRecord &x = a[i];
        const AnswerRecord &y = b[i];
        if (x.id != y.id || x.subject != y.subject || x.question != y.question || x.answer != y.answer
            || std::memcmp(&x.date, &y.date, sizeof x.date) != 0 || x.verdict != y.verdict)
            return false;
    }
    return true;
}
