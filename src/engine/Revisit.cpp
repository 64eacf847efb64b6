/*
 * Works out when an answered question is due again and picks the one longest overdue. Index goes
 * through the history oldest first and gathers the answers to a question into one Seen, from which
 * settle derives the first day and the due day in the given zone. Seen holds a position in the
 * history, so mostOverdue has to be given the history the index describes. The free mostOverdue
 * builds an index for a single call.
 */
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
    // Each "right" after the first doubles the wait, so a run of 3 gives four times rightDays
    // unless longestDays is reached before. Returning at the cap also keeps a long run from
    // overflowing the int.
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
    // Only the unbroken run at the end counts: right, missed, right, right gives 2.
    int run = 0;
    for (qsizetype i = verdicts.size() - 1; i >= 0 && verdicts.at(i) == Verdict::Right; --i)
        ++run;
    return waitDaysAfter(verdicts.last(), run);
}

QDate localDay(double referenceSeconds, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(ReferenceDate::toUnixMSecs(referenceSeconds), zone).date();
}

Index::Index(const RecordList &history, const QTimeZone &zone)
    : m_zone(zone)
{
    for (qsizetype i = 0; i < history.size(); ++i)
        add(history.at(i), i);
    // The days once per question, not per record: a local day asks the zone.
    for (Seen &seen : m_byId)
        settle(seen);
}

// Takes one more answer into s. Calls must come oldest first, because the latest call sets the
// last verdict, date and position.
void Index::count(Seen &s, const StoredRecord &r, qsizetype index, bool first)
{
    if (first)
        s.first = r.date();
    s.lastVerdict = r.verdict();
    // The running form of what waitDays counts backwards: right, right, missed, right leaves 1.
    s.rightRun = r.verdict() == Verdict::Right ? s.rightRun + 1 : 0;
    s.last = r.date();
    s.lastIndex = index;
}

// count leaves both days untouched, so this has to follow before they are read.
void Index::settle(Seen &s) const
{
    s.firstDay = localDay(s.first, m_zone);
    // Calendar days are added, not spans of 24 hours: after an answer at 23:50, a wait of one day
    // is over at midnight.
    s.dueDay = localDay(s.last, m_zone).addDays(waitDaysAfter(s.lastVerdict, s.rightRun));
}

// The reference points into the hash and may not survive the next insert, so append settles it at
// once.
Index::Seen &Index::add(const StoredRecord &record, qsizetype index)
{
    auto it = m_byId.find(record.id());
    const bool first = it == m_byId.end();
    if (first)
        it = m_byId.insert(record.id(), Seen{});
    count(*it, record, index, first);
    return *it;
}

void Index::append(const StoredRecord &record, qsizetype index)
{
    settle(add(record, index));
}

void Index::recount(const RecordList &history, const QString &id)
{
    // count cannot undo an answer in the middle of a run, so the entry is built anew from the
    // whole history. If no record has the id any more, the question stays out of the index.
    m_byId.remove(id);
    Seen seen;
    bool any = false;
    for (qsizetype i = 0; i < history.size(); ++i) {
        if (history.at(i).id() == id) {
            count(seen, history.at(i), i, !any);
            any = true;
        }
    }
    if (!any)
        return;
    settle(seen);
    m_byId.insert(id, seen);
}

QDate Index::firstAnswered(const QString &id) const
{
    const auto it = m_byId.constFind(id);
    return it == m_byId.cend() ? QDate() : it->firstDay;
}

std::optional<Due> Index::mostOverdue(const RecordList &history, const QList<Question> &todayQuestions,
                                      const QList<Question> &bank, const QDate &today) const
{
    QSet<QString> inToday;
    for (const Question &q : todayQuestions)
        inToday.insert(q.id);

    const Seen *best = nullptr;
    QString bestId;
    int bestOverdue = 0;
    for (auto it = m_byId.cbegin(); it != m_byId.cend(); ++it) {
        const Seen &s = it.value();
        // A question due today already qualifies, with 0 days overdue.
        if (!s.dueDay.isValid() || s.dueDay > today || inToday.contains(it.key()))
            continue;
        const int overdue = int(s.dueDay.daysTo(today));
        // Hash order is not stable, so ties are settled completely: the older last answer wins,
        // then the smaller id.
        const bool better = !best || overdue > bestOverdue
            || (overdue == bestOverdue && (s.last < best->last || (s.last == best->last && it.key() < bestId)));
        if (better) {
            best = &s;
            bestId = it.key();
            bestOverdue = overdue;
        }
    }
    if (!best || best->lastIndex >= history.size())
        return std::nullopt;

    const StoredRecord &r = history.at(best->lastIndex);
    const auto inBank = std::find_if(bank.cbegin(), bank.cend(), [&](const Question &q) { return q.id == r.id(); });
    // The record's wording is decoded only when the bank no longer has the question.
    const Question question = inBank != bank.cend() ? *inBank : Question{r.id(), r.subject(), r.question()};
    return Due{question, best->firstDay, bestOverdue};
}

std::optional<Due> mostOverdue(const RecordList &history, const QList<Question> &todayQuestions,
                               const QList<Question> &bank, const QDate &today, const QTimeZone &zone)
{
    return Index(history, zone).mostOverdue(history, todayQuestions, bank, today);
}

QDate firstAnswered(const RecordList &history, const QString &id, const QTimeZone &zone)
{
    // The history is oldest first, so the first match is the first answer.
    for (qsizetype i = 0; i < history.size(); ++i) {
        if (history.at(i).id() == id)
            return localDay(history.at(i).date(), zone);
    }
    return {};
}

std::optional<qsizetype> earlierRecord(const RecordList &history, qsizetype index)
{
    if (index <= 0 || index >= history.size())
        return std::nullopt;
    const QString &id = history.at(index).id();
    // Going backwards finds the nearest earlier answer to the same question.
    for (qsizetype i = index - 1; i >= 0; --i) {
        if (history.at(i).id() == id)
            return i;
    }
    return std::nullopt;
}

}
