/*
 * Ties the answer history to the grader: a newly appended answer is sent for grading, and the
 * returned grade is stored on its record. A grade left without a verdict for unconfirmedSeconds
 * becomes the record's verdict. m_unconfirmed lists the answers still waiting, and settle() goes
 * through it and sets the timer for the earliest one due.
 */
#include "engine/grader/GraderLink.h"
#include "engine/grader/Grader.h"
#include "engine/history/History.h"

#include <QTimer>
#include <algorithm>

GraderLink::GraderLink(History &history, Grader &grader, std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_grader(grader)
    , m_clock(std::move(clock))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &GraderLink::settle);
    connect(&history, &History::appended, this, &GraderLink::answered);
    connect(&grader, &Grader::graded, this, [this](const QString &id, double date, const Grade &grade) {
        // The grade must be on the record before settle() runs, which drops entries whose record
        // has none.
        m_history.setGrade(id, date, grade);
        watch(id, date);
        settle();
    });
    // Grades given in an earlier run and never confirmed.
    history.whenComplete(this, [this] {
        m_history.records().forEach([this](const StoredRecord &r) {
            if (r.verdict() == Verdict::None && !r.unknownMembers().isEmpty() && r.grade())
                watch(r.id(), r.date());
        });
        settle();
    });
}

void GraderLink::answered()
{
    if (!m_grader.enabled())
        return;
    const std::optional<StoredRecord> last = m_history.last();
    if (!last)
        return;
    m_grader.grade(Grader::Job{last->id(), last->date(), {last->subject(), last->question(), last->answer()}});
}

void GraderLink::watch(const QString &id, double date)
{
    if (!m_unconfirmed.contains(std::pair{id, date}))
        m_unconfirmed.append({id, date});
}

void GraderLink::settle()
{
    if (!m_history.isComplete()) {
        m_history.whenComplete(this, [this] { settle(); });
        return;
    }
    const double now = ReferenceDate::fromUnixMSecs(m_clock->nowMSecsSinceEpoch());
    std::optional<double> next;
    QList<std::pair<QString, double>> still;
    for (const auto &[id, date] : std::as_const(m_unconfirmed)) {
        // Looked up afresh by id and date, since a position may not hold between runs of settle().
        const std::optional<qsizetype> index = m_history.indexOf(id, date);
        if (!index)
            continue;
        const StoredRecord &r = m_history.at(*index);
        const std::optional<Grade> grade = r.grade();
        // A verdict given in the meantime wins, and the answer is no longer watched.
        if (r.verdict() != Verdict::None || !grade)
            continue;
        const double due = grade->date + unconfirmedSeconds;
        if (due <= now) {
            m_history.setVerdict(*index, grade->verdict);
            continue;
        }
        still.append({id, date});
        next = next ? std::min(*next, due) : due;
    }
    m_unconfirmed = still;
    // The extra second makes the timer fire after the due time: 60 s left gives 61000 ms. A wait
    // of 24 h is cut to 43201000 ms, and settle() then simply sets the timer again.
    if (next)
        m_timer->start(int(std::clamp((*next - now) * 1000.0 + 1000.0, 1000.0, 12.0 * 3600 * 1000 + 1000)));
    else
        m_timer->stop();
}
