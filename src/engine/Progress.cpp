#include "Progress.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace Progress {

namespace {

// Local days of record dates. Histories are in time order, so most records fall into the
// day of the one before and need no time-zone conversion of their own.
class DayOf
{
public:
    explicit DayOf(const QTimeZone &zone) : m_zone(zone) {}

    QDate operator()(double referenceSeconds)
    {
        const qint64 ms = ReferenceDate::toUnixMSecs(referenceSeconds);
        if (m_day.isValid() && ms >= m_start && ms < m_end)
            return m_day;
        m_day = QDateTime::fromMSecsSinceEpoch(ms, m_zone).date();
        if (!m_day.isValid())
            return m_day;
        // The day's real bounds, so a 23- or 25-hour day around a clock change is right too.
        m_start = m_day.startOfDay(m_zone).toMSecsSinceEpoch();
        m_end = m_day.addDays(1).startOfDay(m_zone).toMSecsSinceEpoch();
        return m_day;
    }

private:
    QTimeZone m_zone;
    QDate m_day;
    qint64 m_start = 0;
    qint64 m_end = 0;
};

}

int percent(int part, int total)
{
    if (total <= 0)
        return 0;
    return int((qint64(part) * 100 + total / 2) / total);
}

Summary summarize(const QList<AnswerRecord> &history, const QDate &today, Qt::DayOfWeek weekStart,
                  const QStringList &subjectOrder, const QTimeZone &zone)
{
    Summary s;
    s.records = int(history.size());
    const int intoWeek = (today.dayOfWeek() - int(weekStart) + 7) % 7;
    s.firstDay = today.addDays(-intoWeek - 7 * (stripWeeks - 1));
    const int days = int(s.firstDay.daysTo(today)) + 1;
    s.answersPerDay = QList<int>(days, 0);

    QSet<qint64> answeredDays; // Julian day numbers
    QHash<QString, SubjectTally> tallies;
    DayOf dayOf(zone);
    for (const AnswerRecord &r : history) {
        const QDate day = dayOf(r.date);
        if (day.isValid()) {
            answeredDays.insert(day.toJulianDay());
            const qint64 at = s.firstDay.daysTo(day);
            if (at >= 0 && at < days)
                ++s.answersPerDay[at];
        }
        SubjectTally &t = tallies[r.subject];
        ++t.answered;
        t.right += r.verdict == Verdict::Right;
        t.partly += r.verdict == Verdict::Partly;
        t.missed += r.verdict == Verdict::Missed;
    }
    s.busiestDay = s.answersPerDay.isEmpty() ? 0 : *std::max_element(s.answersPerDay.cbegin(), s.answersPerDay.cend());

    // A day not answered yet does not break the streak until it is over.
    qint64 day = today.toJulianDay();
    if (!answeredDays.contains(day))
        --day;
    while (answeredDays.contains(day)) {
        ++s.streak;
        --day;
    }

    for (const QString &subject : subjectOrder) {
        const auto it = tallies.constFind(subject);
        if (it == tallies.cend())
            continue;
        s.subjects.append(*it);
        s.subjects.last().subject = subject;
        tallies.erase(it);
    }
    QStringList others = tallies.keys();
    others.sort();
    for (const QString &subject : others) {
        s.subjects.append(tallies.value(subject));
        s.subjects.last().subject = subject;
    }
    return s;
}

}
