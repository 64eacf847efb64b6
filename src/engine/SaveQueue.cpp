/*
 * Runs saves one at a time through a StateWriter and tracks how they went. Serials carry the
 * state: save raises m_changeSerial, submit marks it as in flight, and finish records it as
 * finished, and as saved if the write succeeded; an in-flight serial of 0 means no write is
 * running. Results are taken in submit, collect or flush, and they all go to finish, which also
 * drives the retry timer and the waiting callbacks.
 */
#include "SaveQueue.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <utility>

SaveQueue::SaveQueue(std::shared_ptr<StateWriter> writer, std::function<StateWriter::Job()> makeJob, QObject *parent)
    : QObject(parent)
    , m_writer(writer ? std::move(writer) : std::make_shared<InlineStateWriter>())
    , m_makeJob(std::move(makeJob))
    , m_retry(new QTimer(this))
    , m_slowTimer(new QTimer(this))
{
    m_slowTimer->setSingleShot(true);
    m_slowTimer->setInterval(defaultSlowAfterMs);
    connect(m_slowTimer, &QTimer::timeout, this, [this] {
        if (m_inFlightSerial == 0)
            return;
        // The write itself goes on; finish clears the flag.
        m_slow = true;
        Q_EMIT statusChanged();
    });
    // Reported on the writer's side; the result is taken here, on this thread.
    m_writer->setNotify([this] { QMetaObject::invokeMethod(this, "collect", Qt::QueuedConnection); });
    m_retry->setSingleShot(true);
    m_retry->setTimerType(Qt::CoarseTimer);
    m_retry->setInterval(m_firstRetryMs);
    connect(m_retry, &QTimer::timeout, this, &SaveQueue::retry);
}

SaveQueue::~SaveQueue()
{
    // The notification captures this, and the shared writer may outlive the queue.
    m_writer->setNotify({});
}

void SaveQueue::save()
{
    ++m_changeSerial;
    // Otherwise the raised serial is enough: finish or setHeld submits later.
    if (m_inFlightSerial == 0 && !m_held)
        submit();
}

void SaveQueue::setHeld(bool held)
{
    m_held = held;
    if (!m_held && m_inFlightSerial == 0 && m_changeSerial > m_finishedSerial)
        submit();
}

void SaveQueue::setSlowAfter(int ms)
{
    m_slowTimer->setInterval(std::max(1, ms));
}

void SaveQueue::submit()
{
    m_inFlightSerial = m_changeSerial;
    m_slowTimer->start();
    m_writer->submit(m_makeJob());
    // A writer that works at once has its result ready here, so finish may run before submit
    // returns.
    if (auto result = m_writer->take(0))
        finish(*result);
}

void SaveQueue::collect()
{
    // The queued call can arrive after flush has already taken the result.
    if (m_inFlightSerial == 0)
        return;
    if (auto result = m_writer->take(0))
        finish(*result);
}

void SaveQueue::finish(const StateWriter::Result &result)
{
    // Failed writes count as finished too. If changes 2 and 3 come while serial 1 is being
    // written, this becomes 1 and a single further write covers 3.
    m_finishedSerial = m_inFlightSerial;
    m_inFlightSerial = 0;
    if (result.ok)
        m_savedSerial = m_finishedSerial;
    m_slowTimer->stop();
    const bool wasSlow = std::exchange(m_slow, false);

    // The old values are kept so that the same failure repeated does not emit statusChanged again.
    const bool wasFailing = m_failing;
    const QString oldReason = m_failureReason;
    const int oldNumber = m_failureNumber;
    const QString oldQuarantine = m_quarantinedPath;
    m_failing = !result.ok;
    if (result.ok) {
        m_failureReason.clear();
        m_failureNumber = 0;
        m_retry->stop();
        m_retry->setInterval(m_firstRetryMs);
    } else {
        m_failureReason = result.error.isEmpty() ? QStringLiteral("unknown error") : result.error;
        m_failureNumber = result.errorNumber;
        // A change in between saves anyway; the timer keeps its own pace.
        if (!m_retry->isActive())
            m_retry->start();
    }
    // A write that set the old file aside: the panel says where it went.
    if (!result.quarantinedPath.isEmpty())
        m_quarantinedPath = result.quarantinedPath;
    if (result.ok)
        Q_EMIT written();
    if (wasFailing != m_failing || oldReason != m_failureReason || oldNumber != m_failureNumber || oldQuarantine != m_quarantinedPath || wasSlow)
        Q_EMIT statusChanged();

    // Due callbacks are moved out before they run, since one may call whenSaved and alter the
    // list. They run after a failed write as well.
    std::vector<SavedCallback> due;
    for (auto it = m_whenSaved.begin(); it != m_whenSaved.end();) {
        if (it->serial <= m_finishedSerial) {
            due.push_back(std::move(*it));
            it = m_whenSaved.erase(it);
        } else {
            ++it;
        }
    }
    for (const SavedCallback &c : due) {
        if (c.context)
            c.fn();
    }
    // Every change made while that write ran goes into one more.
    if (m_inFlightSerial == 0 && !m_held && m_changeSerial > m_finishedSerial)
        submit();
}

void SaveQueue::retry()
{
    // Set before saving, so another failure waits longer: a first step of 100 ms gives 100, 200,
    // 400, up to m_maxRetryMs.
    m_retry->setInterval(std::min(m_retry->interval() * 2, m_maxRetryMs));
    save();
}

bool SaveQueue::flush(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // A failed save is tried once more, when there is time to wait for it: the disk may be back.
    if (timeoutMs > 0 && m_inFlightSerial == 0 && m_failing && !m_held)
        submit();
    // finish may submit again for newer changes, so this loops; one deadline covers all the
    // writes.
    while (m_inFlightSerial != 0) {
        const std::optional<StateWriter::Result> result = m_writer->take(int(deadline.remainingTime()));
        if (!result)
            return false;
        finish(*result);
    }
    return !hasUnsavedChanges();
}

void SaveQueue::whenSaved(QObject *context, std::function<void()> fn)
{
    if (m_finishedSerial >= m_changeSerial) {
        fn();
        return;
    }
    m_whenSaved.push_back({m_changeSerial, context, std::move(fn)});
}

void SaveQueue::retryNow()
{
    if (m_failing && m_inFlightSerial == 0 && !m_held)
        submit();
}

void SaveQueue::setRetryBackoff(int firstMs, int maxMs)
{
    m_firstRetryMs = std::max(1, firstMs);
    // A maximum below the first step is raised to it: 500 and 100 give 500 and 500.
    m_maxRetryMs = std::max(m_firstRetryMs, maxMs);
    if (!m_retry->isActive())
        m_retry->setInterval(m_firstRetryMs);
}
