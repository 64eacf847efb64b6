/*
 * Keeps the answer records and stays usable while a worker is still decoding them. Until they
 * arrive, m_head answers for the newest record, the first dates and the count, and changes wait in
 * m_queued; takeDecoded() then replays them onto the decoded records. After that, changes go
 * straight to m_records, and the revisit index is updated with them or dropped and rebuilt when
 * next asked for. A change that shows is announced by aboutToChange() first and raises m_revision,
 * by which cached results and merges made elsewhere are known to be stale.
 */
#include "engine/history/History.h"
#include "engine/PoolTask.h"

#include "model/DeviceFile.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>

#include <algorithm>
#include <numeric>

// What the worker hands back: the records, and their revisit index for the day it was built on.
struct History::Decoded
{
    // Empty when the history could not be decoded, which is not the same as a history with no
    // records.
    std::optional<RecordList> records;
    std::optional<Revisit::Index> index;
    QDate day;
};

namespace {
// Compared with "more than", so an answer exactly 12 hours old may still be asked about.
constexpr double verdictAskSeconds = 12 * 3600;
}

History::History(std::function<QDate()> today, std::function<double()> now, QObject *parent)
    : QObject(parent)
    , m_today(std::move(today))
    , m_now(std::move(now))
    , m_records([this] { Q_EMIT modified(); })
    , m_queued([this] { Q_EMIT modified(); })
{
}

History::~History() = default;

// Takes records already in memory. Dropping the watcher keeps an earlier decode from delivering
// later, and the empty head and queue leave takeDecoded() nothing to replay. No index comes along,
// so revisits() builds it on first use.
void History::load(RecordList records)
{
    m_decode.reset();
    m_queued.restore({});
    m_head = {};
    Decoded decoded;
    decoded.records = std::move(records);
    takeDecoded(std::move(decoded));
}

void History::load(StateFile::Start start)
{
    if (start.head.historyDecoded || start.head.historyCount == 0) {
        load(std::move(start.head.state.history));
        return;
    }
    Q_EMIT aboutToChange();
    m_records.restore({});
    m_revisits.reset();
    m_due.reset();
    m_queued.restore({});
    m_size = start.head.historyCount;
    // The count stays fixed while answers are added: positions below it are the file's records,
    // those from it on are waiting in the queue.
    m_head = Head{std::move(start.head.lastRecord), std::move(start.head.firstDates), start.head.historyCount};
    ++m_revision;

    // The records stay in the bytes, shared with the worker, which indexes them as well: the
    // GUI thread only takes the result.
    auto promise = std::make_shared<QPromise<std::shared_ptr<Decoded>>>();
    m_decode = std::make_unique<QFutureWatcher<std::shared_ptr<Decoded>>>();
    // Connected before setFuture(), so that a decode which ends quickly is not missed.
    connect(m_decode.get(), &QFutureWatcherBase::finished, this, [this] {
        if (!m_decode)
            return;
        const std::shared_ptr<Decoded> decoded = m_decode->future().result();
        // The watcher is still sending this signal, so it is deleted later. m_decode is null
        // before takeDecoded() runs, as in waitForComplete().
        m_decode.release()->deleteLater();
        takeDecoded(std::move(*decoded));
    });
    promise->start();
    m_decode->setFuture(promise->future());
    // The day and the time zone are read here and passed in, so the worker never calls m_today or
    // touches the history.
    PoolTask::start(
        [promise, start = std::move(start), zone = QTimeZone::systemTimeZone(), day = m_today()] {
            auto decoded = std::make_shared<Decoded>();
            decoded->records = start.decodeHistory();
            if (decoded->records)
                decoded->index.emplace(*decoded->records, zone);
            decoded->day = day;
            promise->addResult(std::move(decoded));
            promise->finish();
        });
    Q_EMIT reset();
}

// Takes the result itself, without the event loop; the watcher goes first, so its handler cannot
// take the result a second time. False means the time ran out and the decode goes on. A timeout of
// -1 waits without limit.
bool History::waitForComplete(int timeoutMs)
{
    if (!m_decode)
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    const QFuture<std::shared_ptr<Decoded>> future = m_decode->future();
    // Only the quit path waits; the watcher has no wait with a bound.
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    const std::shared_ptr<Decoded> decoded = future.result();
    m_decode.reset();
    takeDecoded(std::move(*decoded));
    return true;
}

// Runs fn at once when the records are here, otherwise from takeDecoded() in the order of asking.
// The context matters only for a call that had to wait.
void History::whenComplete(QObject *context, std::function<void()> fn)
{
    if (isComplete()) {
        fn();
        return;
    }
    m_whenComplete.push_back({context, std::move(fn)});
}

void History::takeDecoded(Decoded decoded)
{
    Q_EMIT aboutToChange();
    const bool readable = decoded.records.has_value();
    const qsizetype headCount = m_head.count;
    // The changes made meanwhile were said when they were made: what they come to is taken
    // as the file's, and the save they asked for, held until now, writes it.
    RecordList records = readable ? std::move(*decoded.records) : RecordList();
    m_revisits.reset();
    // An index built for another day, as when midnight passed during the decode, is left out and
    // revisits() makes a new one.
    if (readable && decoded.index && decoded.day == m_today()) {
        m_revisits = std::move(decoded.index);
        m_revisitsDay = decoded.day;
    }
    m_head = {};

    // The changes made meanwhile, in order; the merges last, since the positions the verdicts
    // name were counted without them.
    std::vector<Change> queued = *m_queued;
    m_queued.restore({});
    // Answers are appended in the order they were given, so each gets the position that
    // setVerdict() and recordAwaitingVerdict() already used for it.
    for (Change &change : queued) {
        if (auto *record = std::get_if<StoredRecord>(&change)) {
            records.append(std::move(*record));
            if (m_revisits)
                m_revisits->append(records.last(), records.size() - 1);
        } else if (auto *verdict = std::get_if<Verdicted>(&change)) {
            // Only the start's records are named here; they are gone when they did not decode.
            if (readable && verdict->index < headCount)
                applyVerdict(records, verdict->index, verdict->verdict, verdict->date);
        }
    }
    for (const Change &change : queued) {
        if (const auto *merge = std::get_if<Merge>(&change))
            applyMerge(records, *merge);
    }
    m_records.restore(std::move(records));
    // Counted anew, since merges add to the head's count and an unreadable file takes its records
    // out of it.
    m_size = m_records->size();
    ++m_revision;
    Q_EMIT reset();
    if (!readable)
        Q_EMIT unreadable();
    Q_EMIT completed();
    // Emptied before the calls, so that a callback may ask to wait again without changing the list
    // being walked.
    std::vector<Waiting> waiting = std::exchange(m_whenComplete, {});
    for (const Waiting &w : waiting) {
        if (w.context)
            w.fn();
    }
}

std::optional<StoredRecord> History::last() const
{
    // Until the records arrive: the start's last, or the newest answered since.
    if (!isComplete())
        return m_head.last;
    if (m_records->isEmpty())
        return std::nullopt;
    return m_records->last();
}

QDate History::firstAnswered(const QString &id) const
{
    if (!isComplete()) {
        // Every record queued meanwhile is newer than the start's.
        const auto it = m_head.firstDates.constFind(id);
        return it == m_head.firstDates.cend() ? QDate() : Revisit::localDay(*it, QTimeZone::systemTimeZone());
    }
    return revisits().firstAnswered(id);
}

QDate History::dueDay(const QString &id) const
{
    return isComplete() ? revisits().dueDay(id) : QDate();
}

std::optional<Revisit::Due> History::dueRevisit(const QList<Question> &todayQuestions, const QList<Question> &bank,
                                                const QSet<QString> &offSubjects) const
{
    if (!isComplete())
        return std::nullopt;
    const QDate today = m_today();
    // It goes through every answered question and the bank: kept until the records, the day or
    // today's questions change.
    if (!m_due || m_due->revision != m_revision || m_due->day != today || m_due->today != todayQuestions
        || m_due->off != offSubjects)
        m_due = DueCache{m_revision, today, todayQuestions, offSubjects,
                         revisits().mostOverdue(*m_records, todayQuestions, bank, today, offSubjects)};
    return m_due->due;
}

std::optional<qsizetype> History::earlierRecord(qsizetype index) const
{
    if (!isComplete())
        return std::nullopt;
    return Revisit::earlierRecord(*m_records, index);
}

// The index belongs to one day and is rebuilt when the day changes or a merge dropped it. The
// reference is good only until the next change of the history.
const Revisit::Index &History::revisits() const
{
    const QDate today = m_today();
    if (!m_revisits || m_revisitsDay != today) {
        m_revisits.emplace(*m_records, QTimeZone::systemTimeZone());
        m_revisitsDay = today;
    }
    return *m_revisits;
}

void History::append(StoredRecord record)
{
    Q_EMIT aboutToChange();
    if (!isComplete()) {
        m_head.last = record;
        // Only a question not answered before gets a date; an earlier first answer stands.
        if (!m_head.firstDates.contains(record.id()))
            m_head.firstDates.insert(record.id(), record.date());
        m_queued.edit([&](std::vector<Change> &queued) { queued.emplace_back(std::move(record)); });
    } else {
        m_records.edit([&](RecordList &records) { records.append(std::move(record)); });
        // Without an index there is nothing to update: the next revisits() reads this record with
        // the others.
        if (m_revisits)
            m_revisits->append(m_records->last(), m_records->size() - 1);
    }
    ++m_size;
    ++m_revision;
    Q_EMIT appended();
}

// False only for a position outside the history. Works before the records arrive too, on the
// queued answer or as a queued verdict.
bool History::setVerdict(qsizetype index, Verdict verdict, std::optional<double> verdictDate)
{
    if (index < 0 || index >= m_size)
        return false;
    if (!isComplete()) {
        Q_EMIT aboutToChange();
        if (index >= m_head.count) {
            // A record answered meanwhile: still queued, so changed where it waits.
            m_queued.edit([&](std::vector<Change> &queued) {
                qsizetype at = m_head.count;
                for (Change &change : queued) {
                    // Only queued answers move the position on. With a head of 100 and a queue of
                    // answer, merge, answer, index 101 passes the first as 100, skips the merge
                    // and finds the second.
                    if (auto *record = std::get_if<StoredRecord>(&change); record && at++ == index)
                        record->setVerdict(verdict, verdictDate);
                }
            });
        } else {
            m_queued.edit([&](std::vector<Change> &queued) { queued.emplace_back(Verdicted{index, verdict, verdictDate}); });
        }
        // last() reads this copy until the records arrive, so it has to get the verdict as well.
        if (index == m_size - 1 && m_head.last)
            m_head.last->setVerdict(verdict, verdictDate);
        ++m_revision;
        Q_EMIT changed(index);
        return true;
    }
    // The same verdict again keeps its old date and announces nothing.
    if (m_records->at(index).verdict() == verdict)
        return true;
    Q_EMIT aboutToChange();
    m_records.edit([&](RecordList &records) { applyVerdict(records, index, verdict, verdictDate); });
    ++m_revision;
    Q_EMIT changed(index);
    return true;
}

bool History::setVerdict(qsizetype index, Verdict verdict)
{
    return setVerdict(index, verdict, m_now ? std::optional<double>(m_now()) : std::nullopt);
}

// The newest answer's position while it has no verdict and is recent enough: one from 11 hours ago
// is returned, one from 13 hours ago is not.
std::optional<qsizetype> History::recordAwaitingVerdict() const
{
    const std::optional<StoredRecord> newest = last();
    if (!newest || newest->verdict() != Verdict::None || !m_now)
        return std::nullopt;
    // A record from the future (the clock went back) is still the latest answer.
    if (m_now() - newest->date() > verdictAskSeconds)
        return std::nullopt;
    return m_size - 1;
}

// The record is changed first, because the recount reads the question's records as they now stand.
void History::applyVerdict(RecordList &records, qsizetype index, Verdict verdict, std::optional<double> date)
{
    records.setVerdict(index, verdict, date);
    if (m_revisits)
        m_revisits->recount(records, records.at(index).id());
}

void History::merge(const RecordList &records, const QString &device, const QString &ownDevice)
{
    if (records.isEmpty())
        return;
    Merge merge{records, device, ownDevice};
    if (!isComplete()) {
        // Shown once the records it goes among are here.
        m_queued.edit([&](std::vector<Change> &queued) { queued.emplace_back(std::move(merge)); });
        // Size and revision stay as they are, so positions handed out until then do not count the
        // merged records.
        return;
    }
    Q_EMIT aboutToChange();
    if (!m_records.edit([&](RecordList &records) { return applyMerge(records, merge); }))
        return;
    m_size = m_records->size();
    ++m_revision;
    Q_EMIT reset();
}

bool History::applyMerge(RecordList &records, const Merge &merge)
{
    bool changed = false;
    RecordList merged = HistoryMerge::merge(records, merge.records, merge.device, merge.ownDevice, &changed);
    if (!changed)
        return false;
    records = std::move(merged);
    // Merged records may land among the old ones and shift their positions, which the index relies
    // on.
    m_revisits.reset();
    return true;
}

// Merges from its arguments alone, so it can run away from the history's thread. The revision is
// that of the held records and goes back with the result for take() to compare.
History::Merged History::mergeAway(RecordList held, quint64 revision, const QList<Source> &sources,
                                   const QString &ownDevice, const QDate &day)
{
    Merged out;
    out.revision = revision;
    out.records = std::move(held);
    for (const Source &source : sources) {
        bool changed = false;
        // Each source is merged into what the ones before it gave, so a record two devices both
        // hold meets its match.
        RecordList merged = HistoryMerge::merge(out.records, source.records, source.device, ownDevice, &changed);
        if (changed) {
            out.records = std::move(merged);
            out.changed = true;
        }
    }
    if (out.changed) {
        out.index.emplace(out.records, QTimeZone::systemTimeZone());
        out.day = day;
    }
    return out;
}

bool History::take(Merged merged)
{
    // Something changed since the copy was made: held at revision 7, then one answer makes it 8,
    // and taking the result would lose that answer. The caller has to merge again from the present
    // records.
    if (!isComplete() || merged.revision != m_revision)
        return false;
    if (!merged.changed)
        return true;
    Q_EMIT aboutToChange();
    // The records let go of are freed on a worker: thousands of them take longer than a frame.
    RecordList old = *m_records;
    m_records.edit([&](RecordList &records) { records = std::move(merged.records); });
    // The task has no work of its own; letting go of its capture is the point.
    PoolTask::start([old = std::move(old)] {});
    m_revisits.reset();
    if (merged.index && merged.day == m_today()) {
        m_revisits = std::move(merged.index);
        m_revisitsDay = merged.day;
    }
    m_size = m_records->size();
    ++m_revision;
    Q_EMIT reset();
    return true;
}
