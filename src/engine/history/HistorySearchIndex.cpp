// The search index's fold of the records: kept up with the history as it grows, in runs on
// several threads for a long one, and on a worker in the background.
#include "engine/history/HistorySearch.h"
#include "engine/PoolTask.h"

#include <QPromise>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace HistorySearch {

namespace {
// A bit for each of the last 32 of the first `count` records that has members beyond the usual.
quint32 tailMembers(const RecordList &history, qsizetype count)
{
    quint32 mask = 0;
    for (qsizetype i = std::max<qsizetype>(0, count - 32); i < count; ++i)
        mask = (mask << 1) | (history.at(i).unknownMembers().isEmpty() ? 0u : 1u);
    return mask;
}
}

qsizetype Index::pending(const RecordList &history) const
{
    const size_t had = m_starts.size();
    const bool extends = size_t(history.size()) >= had
        && (had == 0 || (history.at(qsizetype(had) - 1).date() == m_lastDate && history.at(qsizetype(had) - 1).id() == m_lastId
                         && tailMembers(history, qsizetype(had)) == m_tailMembers));
    return extends ? history.size() - qsizetype(had) : history.size();
}

namespace {

// Room for records [from, to) folded: their held texts' size and an eighth for what folding adds.
void reserveFor(const RecordList &history, qsizetype from, qsizetype to, QByteArray &text)
{
    qsizetype more = 0;
    for (qsizetype i = from; i < to; ++i)
        more += history.at(i).questionJson().size() + history.at(i).answerJson().size() + 2;
    text.reserve(text.size() + more + more / 8);
}

// Records [from, to) folded onto the end of `text` (with room reserved for them), each one's
// start noted; `stopped` is asked every 1024 records. How many were folded.
qsizetype foldRecords(const RecordList &history, qsizetype from, qsizetype to, QByteArray &text,
                      std::vector<qsizetype> &starts, const std::function<bool()> &stopped)
{
    starts.reserve(starts.size() + size_t(to - from));
    for (qsizetype i = from; i < to; ++i) {
        if (stopped && i % 1024 == 0 && stopped())
            return i - from;
        starts.push_back(text.size());
        appendRecord(text, history.at(i));
    }
    return to - from;
}

// The runs after the first of a parallel fold, shared by the threads that fold them. Each run
// is taken by one thread and counted done once, folded or not; a thread that starts after
// every run is taken touches nothing else.
struct Runs
{
    struct Run
    {
        qsizetype from = 0;
        qsizetype to = 0;
        qsizetype folded = 0;
        QByteArray text;
        std::vector<qsizetype> starts;
    };
    const RecordList *history = nullptr;
    std::vector<Run> runs;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable allDone;
    size_t done = 0;

    // Takes and folds runs until none is left.
    void work()
    {
        const std::function<bool()> stopped = [this] { return stop.load(std::memory_order_relaxed); };
        for (size_t k = next++; k < runs.size(); k = next++) {
            Run &run = runs[k];
            if (!stop) {
                reserveFor(*history, run.from, run.to, run.text);
                run.folded = foldRecords(*history, run.from, run.to, run.text, run.starts, stopped);
            }
            const std::lock_guard lock(mutex);
            if (++done == runs.size())
                allDone.notify_all();
        }
    }
};

}

void Index::follow(const RecordList &history)
{
    const bool extends = pending(history) < history.size() || m_starts.empty();
    if (!extends) {
        m_text.clear();
        m_starts.clear();
    }
}

void Index::noteLast(const RecordList &history)
{
    if (!m_starts.empty()) {
        const StoredRecord &last = history.at(qsizetype(m_starts.size()) - 1);
        m_lastDate = last.date();
        m_lastId = last.id();
    }
    m_tailMembers = tailMembers(history, qsizetype(m_starts.size()));
}

void Index::update(const RecordList &history, const std::function<bool()> &stopped)
{
    follow(history);
    reserveFor(history, size(), history.size(), m_text);
    foldRecords(history, size(), history.size(), m_text, m_starts, stopped);
    noteLast(history);
}

void Index::update(const RecordList &history, const std::function<bool()> &stopped, int chunks)
{
    follow(history);
    const qsizetype first = size();
    const qsizetype count = history.size() - first;
    chunks = int(std::clamp<qsizetype>(chunks, 1, std::max<qsizetype>(count, 1)));
    if (chunks == 1) {
        update(history, stopped);
        return;
    }
    const auto shared = std::make_shared<Runs>();
    shared->history = &history;
    shared->runs.resize(size_t(chunks - 1));
    const auto boundary = [&](int k) { return first + count * k / chunks; };
    for (int k = 1; k < chunks; ++k) {
        shared->runs[size_t(k - 1)].from = boundary(k);
        shared->runs[size_t(k - 1)].to = boundary(k + 1);
    }
    // Threads of their own rather than the pool's: the pool may be busy, and this thread takes
    // any run none of them has started.
    std::vector<std::thread> helpers;
    for (int k = 1; k < chunks; ++k) {
        try {
            helpers.emplace_back([shared] { shared->work(); });
        } catch (const std::system_error &) {
            break;
        }
    }
    // The first run straight into the index, which has room for all of them, saving a copy of
    // it; the caller's `stopped` tells the others.
    reserveFor(history, first, history.size(), m_text);
    m_starts.reserve(size_t(history.size()));
    const auto stoppedHere = [&] {
        if (stopped && stopped())
            shared->stop = true;
        return shared->stop.load();
    };
    const qsizetype head = foldRecords(history, first, boundary(1), m_text, m_starts, stoppedHere);
    if (stoppedHere())
        shared->stop = true;
    shared->work();
    {
        std::unique_lock lock(shared->mutex);
        while (shared->done < shared->runs.size()) {
            shared->allDone.wait_for(lock, std::chrono::milliseconds(5));
            if (!shared->stop && stopped) {
                lock.unlock();
                stoppedHere();
                lock.lock();
            }
        }
    }
    for (std::thread &helper : helpers)
        helper.join(); // each has no run left
    // End to end in order, up to the first run cut short: the folded records stay a prefix of
    // the history.
    bool whole = head == boundary(1) - first;
    for (Runs::Run &run : shared->runs) {
        if (!whole)
            break;
        const qsizetype base = m_text.size();
        for (qsizetype k = 0; k < run.folded; ++k)
            m_starts.push_back(base + run.starts[size_t(k)]);
        m_text.append(run.text);
        whole = run.folded == run.to - run.from;
        run.text = {};
    }
    noteLast(history);
}

int foldRuns(qsizetype records)
{
    return records >= 4096 ? std::clamp(QThread::idealThreadCount(), 1, 4) : 1;
}

QFuture<Index> indexInBackground(RecordList history, Index from)
{
    // QThreadPool takes a copyable task; the promise is shared with it.
    auto promise = std::make_shared<QPromise<Index>>();
    QFuture<Index> future = promise->future();
    promise->start();
    PoolTask::start([promise, history = std::move(history), index = std::move(from)]() mutable {
        index.update(history, [&] { return promise->isCanceled(); }, foldRuns(index.pending(history)));
        history = {};
        if (!promise->isCanceled())
            promise->addResult(std::move(index));
        promise->finish();
    });
    return future;
}

}
