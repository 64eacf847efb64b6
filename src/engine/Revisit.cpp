#include "Revisit.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace Revisit {

int waitDays(const QList<Verdict> &verdicts)
{
    if (verdicts.isEmpty())
        return unjudgedDays;
    switch (verdicts.last()) {
    case Verdict::Missed:
        return missedDays;
    case Verdict::Partly:
        return partlyDays;
    case Verdict::None:
        return unjudgedDays;
    case Verdict::Right:
        break;
    }
    int days = rightDays;
    for (qsizetype i = verdicts.size() - 2; i >= 0 && verdicts.at(i) == Verdict::Right; --i) {
        days *= 2;
        if (days >= longestDays)
            return longestDays;
    }
    return std::min(days, longestDays);
}

QDate localDay(double referenceSeconds, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(ReferenceDate::toUnixMSecs(referenceSeconds), zone).date();
}

std::optional<Due> mostOverdue(const QList<AnswerRecord> &history, const QList<Question> &todayQuestions,
                               const QList<Question> &bank, const QDate &today, const QTimeZone &zone)
{
    struct Seen
    {
        QList<Verdict> verdicts;
        double first = 0;
        double last = 0;
        qsizetype lastIndex = 0;
    };
    QSet<QString> inToday;
    for (const Question &q : todayQuestions)
        inToday.insert(q.id);

    QHash<QString, Seen> byId;
    for (qsizetype i = 0; i < history.size(); ++i) {
        const AnswerRecord &r = history.at(i);
        if (inToday.contains(r.id))
            continue;
        Seen &s = byId[r.id];
        if (s.verdicts.isEmpty())
            s.first = r.date;
        s.verdicts.append(r.verdict);
        s.last = r.date;
        s.lastIndex = i;
    }

    const Seen *best = nullptr;
    QString bestId;
    int bestOverdue = 0;
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        const Seen &s = it.value();
        const QDate dueDay = localDay(s.last, zone).addDays(waitDays(s.verdicts));
        if (!dueDay.isValid() || dueDay > today)
            continue;
        const int overdue = int(dueDay.daysTo(today));
        const bool better = !best || overdue > bestOverdue
            || (overdue == bestOverdue && (s.last < best->last || (s.last == best->last && it.key() < bestId)));
        if (better) {
            best = &s;
            bestId = it.key();
            bestOverdue = overdue;
        }
    }
    if (!best)
        return std::nullopt;

    const AnswerRecord &r = history.at(best->lastIndex);
    Question question{r.id, r.subject, r.question};
    const auto inBank = std::find_if(bank.cbegin(), bank.cend(), [&](const Question &q) { return q.id == r.id; });
    if (inBank != bank.cend())
        question = *inBank;
    return Due{question, localDay(best->first, zone), bestOverdue};
}

QDate firstAnswered(const QList<AnswerRecord> &history, const QString &id, const QTimeZone &zone)
{
    for (const AnswerRecord &r : history) {
        if (r.id == id)
            return localDay(r.date, zone);
    }
    return {};
}

std::optional<qsizetype> earlierRecord(const QList<AnswerRecord> &history, qsizetype index)
{
    if (index <= 0 || index >= history.size())
        return std::nullopt;
    const QString &id = history.at(index).id;
    for (qsizetype i = index - 1; i >= 0; --i) {
        if (history.at(i).id == id)
            return i;
    }
    return std::nullopt;
}

}
