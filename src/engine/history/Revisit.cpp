/*
 * Works out when answered questions fall due again and picks the one longest overdue. Records are
 * gathered by question id into reviews, their dates become local days, and the days and verdicts
 * are replayed through Fsrs; the resulting wait is added to the day of the last answer. Index
 * keeps the results: its constructor goes through the whole history, append extends one question
 * and recount rebuilds one, so lookups only read stored days. It also stores positions in the
 * history, so callers must pass the history that was indexed and report its changes.
 */
#include "engine/history/Revisit.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace Revisit {

Fsrs::Grade grade(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Missed:
        return Fsrs::Grade::Again;
    case Verdict::Partly:
        return Fsrs::Grade::Hard;
    case Verdict::Right:
    case Verdict::None:
        break;
    }
    // Right and None end up here, as would a value outside the enumerators. With no default label,
    // a compiler can warn about a verdict added later.
    return Fsrs::Grade::Good;
}

// Replays the reviews in order. Answers on days 1, 4 and 10 give two steps, with 0 and 3 days
// elapsed, then a wait worked out with 6.
int waitDays(const QList<Answered> &answers)
{
    // Only the last review's wait is wanted; the ones before it only carry the memory on.
    std::optional<Fsrs::Memory> memory;
    QDate lastDay;
    int days = 0;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const Answered &a = answers.at(i);
        // The first review has no memory to fade, so nothing has elapsed. A day earlier than the
        // one before it, as after a clock went back, counts as 0 and not as a negative time.
        const int elapsed = memory ? int(std::max<qint64>(lastDay.daysTo(a.day), 0)) : 0;
        if (i == answers.size() - 1)
            days = Fsrs::scheduledDays(memory, elapsed, grade(a.verdict));
        else
            memory = Fsrs::step(memory, elapsed, grade(a.verdict));
        lastDay = a.day;
    }
    return days;
}

QDate localDay(double referenceSeconds, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(ReferenceDate::toUnixMSecs(referenceSeconds), zone).date();
}

// The local days of many dates: the zone is asked once for its changes of offset over their
// span, not once per date, which would cost more than all the scheduling.
class LocalDays
{
public:
    LocalDays(const QTimeZone &zone, double first, double last)
        : m_zone(zone)
        , m_first(ReferenceDate::toUnixMSecs(first))
        , m_last(ReferenceDate::toUnixMSecs(last))
    {
        const QDateTime from = QDateTime::fromMSecsSinceEpoch(m_first, QTimeZone::utc());
        // A zone that has daylight time but cannot list its transitions would give an empty table
        // that looks like a fixed offset; day() then asks the zone for each date.
        m_exact = zone.isValid() && (zone.hasTransitions() || !zone.hasDaylightTime());
        if (!m_exact)
            return;
        m_initial = zone.offsetFromUtc(from);
        for (const QTimeZone::OffsetData &t : zone.transitions(from, QDateTime::fromMSecsSinceEpoch(m_last, QTimeZone::utc()))) {
            m_at.append(t.atUtc.toMSecsSinceEpoch());
            m_offset.append(t.offsetFromUtc);
        }
    }

    QDate day(double referenceSeconds) const
    {
        const qint64 at = ReferenceDate::toUnixMSecs(referenceSeconds);
        if (!m_exact || at < m_first || at > m_last)
            return localDay(referenceSeconds, m_zone);
        // Finds the first change after the date, so the one before it holds, also when it falls
        // exactly on the date. With changes at 100 and 200, a date at 200 takes the second offset
        // and one at 50 the initial offset.
        const auto next = std::upper_bound(m_at.cbegin(), m_at.cend(), at);
        const qint64 offset = next == m_at.cbegin() ? m_initial : m_offset.at(next - m_at.cbegin() - 1);
        constexpr qint64 dayMs = 86400000;
        constexpr qint64 unixEpochJulianDay = 2440588;
        const qint64 local = at + offset * 1000;
        // Integer division rounds toward zero, so times before the epoch are shifted to round
        // down: a local time of -1 gives -86400000 / 86400000 = -1, the day before the epoch, not
        // day 0.
        return QDate::fromJulianDay((local >= 0 ? local / dayMs : (local - dayMs + 1) / dayMs) + unixEpochJulianDay);
    }

private:
    QTimeZone m_zone;
    qint64 m_first;
    qint64 m_last;
    bool m_exact = false;
    int m_initial = 0;
    QList<qint64> m_at;
    QList<int> m_offset;
};

namespace {

// The reviews must not be empty. The span is searched for, not read off the ends, so dates out of
// order still lie within it.
LocalDays localDaysOf(const QList<std::pair<double, Verdict>> &reviews, const QTimeZone &zone)
{
    double first = reviews.first().first;
    double last = first;
    for (const auto &[date, verdict] : reviews) {
        first = std::min(first, date);
        last = std::max(last, date);
    }
    return LocalDays(zone, first, last);
}

}

Index::Index(const RecordList &history, const QTimeZone &zone)
    : m_zone(zone)
{
    double first = 0;
    double last = 0;
    for (qsizetype i = 0; i < history.size(); ++i) {
        const StoredRecord &r = history.at(i);
        add(r, i);
        first = i == 0 ? r.date() : std::min(first, r.date());
        last = i == 0 ? r.date() : std::max(last, r.date());
    }
    if (m_byId.isEmpty())
        return;
    // Settling waits until every record is counted, so each question is replayed once and all of
    // them share one table of offsets.
    const LocalDays days(zone, first, last);
    for (Seen &seen : m_byId)
        settle(seen, days);
}

// Must be called from oldest to newest: each call overwrites the last date and position, so the
// final one stays.
void Index::count(Seen &s, const StoredRecord &r, qsizetype index, bool first)
{
    if (first)
        s.first = r.date();
    s.reviews.append({r.date(), r.verdict()});
    s.last = r.date();
    s.lastIndex = index;
}

void Index::settle(Seen &s) const
{
    settle(s, localDaysOf(s.reviews, m_zone));
}

// Needs at least one review, since the first and last answers are read. A last answer on the 10th
// with a wait of 5 days is due on the 15th.
void Index::settle(Seen &s, const LocalDays &days) const
{
    QList<Answered> answers;
    answers.reserve(s.reviews.size());
    for (const auto &[date, verdict] : std::as_const(s.reviews))
        answers.append({days.day(date), verdict});
    s.firstDay = answers.first().day;
    s.dueDay = answers.last().day.addDays(waitDays(answers));
}

// The reference points into the hash and holds only until the next insertion.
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
    // Removed before the scan, so an id with no record left ends up without an entry.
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

QDate Index::dueDay(const QString &id) const
{
    const auto it = m_byId.constFind(id);
    return it == m_byId.cend() ? QDate() : it->dueDay;
}

std::optional<Due> Index::mostOverdue(const RecordList &history, const QList<Question> &todayQuestions,
                                      const QList<Question> &bank, const QDate &today,
                                      const QSet<QString> &offSubjects) const
{
    QSet<QString> inToday;
    for (const Question &q : todayQuestions)
        inToday.insert(q.id);

    const Seen *best = nullptr;
    QString bestId;
    int bestOverdue = 0;
    for (auto it = m_byId.cbegin(); it != m_byId.cend(); ++it) {
        const Seen &s = it.value();
        if (!s.dueDay.isValid() || s.dueDay > today || inToday.contains(it.key()))
            continue;
        // An id is <subject>:<position>.
        if (!offSubjects.isEmpty() && offSubjects.contains(it.key().left(it.key().lastIndexOf(QLatin1Char(':')))))
            continue;
        const int overdue = int(s.dueDay.daysTo(today));
        // The hash has no fixed order, so comparing ids last makes the choice the same on every
        // run.
        const bool better = !best || overdue > bestOverdue
            || (overdue == bestOverdue && (s.last < best->last || (s.last == best->last && it.key() < bestId)));
        if (better) {
            best = &s;
            bestId = it.key();
            bestOverdue = overdue;
        }
    }
    // The stored position is checked against the history passed in, as a shorter one would be read
    // past its end.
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
    // Builds a whole index for a single look; repeated looks are cheaper on an Index that is kept.
    return Index(history, zone).mostOverdue(history, todayQuestions, bank, today);
}

QDate firstAnswered(const RecordList &history, const QString &id, const QTimeZone &zone)
{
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
    for (qsizetype i = index - 1; i >= 0; --i) {
        if (history.at(i).id() == id)
            return i;
    }
    return std::nullopt;
}

}
