#include "Revisit.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace Revisit {

namespace {

// The wait after an answer whose verdict is last, the end of a run of rightRun "right"s.
int waitDaysAfter(Verdict last, int rightRun)
{
    switch (last) {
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
    for (int i = 1; i < rightRun; ++i) {
        days *= 2;
        if (days >= longestDays)
            return longestDays;
    }
    return std::min(days, longestDays);
}

}

int waitDays(const QList<Verdict> &verdicts)
{
    if (verdicts.isEmpty())
        return unjudgedDays;
    int run = 0;
    for (qsizetype i = verdicts.size() - 1; i >= 0 && verdicts.at(i) == Verdict::Right; --i)
        ++run;
    return waitDaysAfter(verdicts.last(), run);
}

QDate localDay(double referenceSeconds, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(ReferenceDate::toUnixMSecs(referenceSeconds), zone).date();
}

std::optional<Due> mostOverdue(const QList<AnswerRecord> &history, const QList<Question> &todayQuestions,
                               const QList<Question> &bank, const QDate &today, const QTimeZone &zone)
{
    // Only what the wait needs, so a long history costs no list per question.
    struct Seen
    {
        bool answered = false;
        Verdict lastVerdict = Verdict::None;
        int rightRun = 0;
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
        if (!s.answered)
            s.first = r.date;
        s.answered = true;
        s.lastVerdict = r.verdict;
        s.rightRun = r.verdict == Verdict::Right ? s.rightRun + 1 : 0;
        s.last = r.date;
        s.lastIndex = i;
    }

    const Seen *best = nullptr;
    QString bestId;
    int bestOverdue = 0;
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        const Seen &s = it.value();
        const QDate dueDay = localDay(s.last, zone).addDays(waitDaysAfter(s.lastVerdict, s.rightRun));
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
