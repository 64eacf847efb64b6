#include "engine/history/Progress.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <limits>
#include <vector>

namespace Progress {

namespace {

// Local days of record dates. The zone's offset from UTC holds between two of its transitions
// (twice a year at most), so a day is a division by 24 hours with the offset that holds; the
// zone is asked again only when a date leaves the stretch of the last one.
class DayOf
{
public:
    explicit DayOf(const QTimeZone &zone) : m_zone(zone) {}

    QDate operator()(double referenceSeconds)
    {
        const qint64 ms = ReferenceDate::toUnixMSecs(referenceSeconds);
        if (!m_known || ms < m_from || ms >= m_to)
            learn(ms);
        const qint64 local = ms + m_offsetMs;
        const qint64 days = local / dayMs - (local % dayMs < 0 ? 1 : 0);
        return QDate::fromJulianDay(unixEpochJulianDay + days);
    }

private:
    static constexpr qint64 dayMs = 24LL * 3600 * 1000;
    static constexpr qint64 unixEpochJulianDay = 2440588;

    void learn(qint64 ms)
    {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
        m_offsetMs = qint64(m_zone.offsetFromUtc(at)) * 1000;
        m_from = std::numeric_limits<qint64>::min();
        m_to = std::numeric_limits<qint64>::max();
        if (m_zone.hasTransitions()) {
            const QTimeZone::OffsetData before = m_zone.previousTransition(at.addMSecs(1));
            const QTimeZone::OffsetData after = m_zone.nextTransition(at);
            if (before.atUtc.isValid())
                m_from = before.atUtc.toMSecsSinceEpoch();
            if (after.atUtc.isValid())
                m_to = after.atUtc.toMSecsSinceEpoch();
        }
        m_known = true;
    }

    QTimeZone m_zone;
    bool m_known = false;
    qint64 m_offsetMs = 0;
    qint64 m_from = 0;
    qint64 m_to = 0;
};

}

int percent(int part, int total)
{
    if (total <= 0)
        return 0;
    return int((qint64(part) * 100 + total / 2) / total);
}

Summary summarize(const RecordList &history, const QDate &today, Qt::DayOfWeek weekStart,
                  const QStringList &subjectOrder, const QTimeZone &zone)
{
    Summary s;
    s.records = int(history.size());
    const int intoWeek = (today.dayOfWeek() - int(weekStart) + 7) % 7;
    s.firstDay = today.addDays(-intoWeek - 7 * (stripWeeks - 1));
    const int days = int(s.firstDay.daysTo(today)) + 1;
    s.answersPerDay = QList<int>(days, 0);

    // Records come oldest first, so a day is mostly the one before or the same again: a list
    // with a run check beats a set, and the interned subject texts let one compare pointers.
    std::vector<qint64> answeredDays; // Julian day numbers
    QHash<QString, SubjectTally> tallies;
    SubjectTally *tally = nullptr;
    const QChar *tallySubject = nullptr;
    qsizetype tallySize = 0;
    DayOf dayOf(zone);
    history.forEach([&](const StoredRecord &r) {
        const QDate day = dayOf(r.date());
        if (day.isValid()) {
            const qint64 julian = day.toJulianDay();
            if (answeredDays.empty() || answeredDays.back() != julian)
                answeredDays.push_back(julian);
            const qint64 at = julian - s.firstDay.toJulianDay();
            if (at >= 0 && at < days)
                ++s.answersPerDay[at];
        }
        if (!tally || r.subject().constData() != tallySubject || r.subject().size() != tallySize) {
            tally = &tallies[r.subject()]; // valid until the next insertion, which sets it again
            tallySubject = r.subject().constData();
            tallySize = r.subject().size();
        }
        ++tally->answered;
        tally->right += r.verdict() == Verdict::Right;
        tally->partly += r.verdict() == Verdict::Partly;
        tally->missed += r.verdict() == Verdict::Missed;
    });
    s.busiestDay = s.answersPerDay.isEmpty() ? 0 : *std::max_element(s.answersPerDay.cbegin(), s.answersPerDay.cend());
    std::sort(answeredDays.begin(), answeredDays.end());
    const auto answered = [&answeredDays](qint64 julian) {
        return std::binary_search(answeredDays.cbegin(), answeredDays.cend(), julian);
    };

    // A day not answered yet does not break the streak until it is over.
    qint64 day = today.toJulianDay();
    if (!answered(day))
        --day;
    while (answered(day)) {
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
