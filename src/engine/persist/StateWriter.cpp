#include "engine/persist/StateWriter.h"

#include <chrono>
#include <exception>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {
// Nothing thrown by a job reaches the thread that runs it: it is a failed write.
StateWriter::Result runJob(const StateWriter::Job &job)
{
    try {
        return job();
    } catch (const std::exception &e) {
        return {false, QString::fromLocal8Bit(e.what()), 0, {}};
    } catch (...) {
        return {false, QStringLiteral("the save failed"), 0, {}};
    }
}
}

void InlineStateWriter::submit(Job job)
{
    m_result = runJob(job);
    if (m_notify)
        m_notify();
}

std::optional<StateWriter::Result> InlineStateWriter::take(int)
{
    return std::exchange(m_result, std::nullopt);
}

struct ThreadedStateWriter::Shared
{
    std::mutex mutex;
    std::condition_variable wake;     // a job came, or the end
    std::condition_variable finished; // a result came, or the thread ended
    Notify notify;
    std::optional<Job> job;
    std::optional<Result> result;
    // The job run last, handed back with its result and let go of on the thread that takes it:
    // its copy of the state then outlives every read the writer made of it there, so a change
    // made meanwhile copies what it shares rather than moving it from under a reader.
    std::optional<Job> spent;
    bool stop = false;
    bool ended = false;
};

ThreadedStateWriter::ThreadedStateWriter()
    : m_shared(std::make_shared<Shared>())
{
    std::thread(run, m_shared).detach();
}

ThreadedStateWriter::~ThreadedStateWriter()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->notify = {};
    m_shared->stop = true;
    m_shared->wake.notify_all();
}

void ThreadedStateWriter::run(const std::shared_ptr<Shared> &shared)
{
#ifdef Q_OS_LINUX
    // Behind the GUI thread whenever both want a CPU: the panel answers first.
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
#endif
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->stop || shared->job.has_value(); });
        if (!shared->job)
            break;
        Job job = std::move(*shared->job);
        shared->job.reset();
        lock.unlock();
        Result result = runJob(job);
        lock.lock();
        shared->spent = std::move(job);
        shared->result = std::move(result);
        shared->finished.notify_all();
        if (shared->notify)
            shared->notify();
    }
    shared->ended = true;
    shared->finished.notify_all();
}

void ThreadedStateWriter::setNotify(Notify notify)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->notify = std::move(notify);
}

void ThreadedStateWriter::submit(Job job)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->job = std::move(job);
    m_shared->wake.notify_all();
}

std::optional<StateWriter::Result> ThreadedStateWriter::take(int timeoutMs)
{
    std::optional<Job> spent;
    std::unique_lock lock(m_shared->mutex);
    const auto done = [this] { return m_shared->result.has_value() || m_shared->ended; };
    if (timeoutMs < 0)
        m_shared->finished.wait(lock, done);
    else
        m_shared->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    spent = std::exchange(m_shared->spent, std::nullopt);
    std::optional<Result> result = std::exchange(m_shared->result, std::nullopt);
    lock.unlock();
    return result;
}
