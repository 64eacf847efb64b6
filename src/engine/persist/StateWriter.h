#pragma once

#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Runs the saves one at a time, away from the thread that asks for them. The save queue
// hands over one job at a time and the next only after it has taken the result of the last,
// so two writes never overlap; it coalesces the changes made meanwhile into the next job.
class StateWriter
{
public:
    struct Result
    {
        bool ok = false;
        QString error; // the path and the reason, when not ok
        int errorNumber = 0; // the reason's errno, where the system gave one
        QString quarantinedPath; // an unreadable file this write moved aside
    };
    // Runs on the writer's side.
    using Job = std::function<Result()>;
    // Called on the writer's side once a job's result can be taken.
    using Notify = std::function<void()>;

    virtual ~StateWriter() = default;

    // Cleared with an empty function; once that call returns, the old one is never called again.
    virtual void setNotify(Notify notify) = 0;
    virtual void submit(Job job) = 0;
    // The finished job's result, waiting up to timeoutMs (negative: as long as it takes) for
    // it; nothing while it still runs.
    virtual std::optional<Result> take(int timeoutMs) = 0;
};

// Runs the job at once on the caller's thread: the simple machine tests build on.
class InlineStateWriter final : public StateWriter
{
public:
    void setNotify(Notify notify) override { m_notify = std::move(notify); }
    void submit(Job job) override;
    std::optional<Result> take(int timeoutMs) override;

private:
    Notify m_notify;
    std::optional<Result> m_result;
};

// One thread of its own. Destroying it waits for nothing: the Store has waited for its saves
// (within the quit bound, QuitBound.h), and a job still in hand runs on by itself, since
// everything it touches is shared with it.
class ThreadedStateWriter final : public StateWriter
{
public:
    ThreadedStateWriter();
    ~ThreadedStateWriter() override;
    ThreadedStateWriter(const ThreadedStateWriter &) = delete;
    ThreadedStateWriter &operator=(const ThreadedStateWriter &) = delete;

    void setNotify(Notify notify) override;
    void submit(Job job) override;
    std::optional<Result> take(int timeoutMs) override;

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared> &shared);

    std::shared_ptr<Shared> m_shared;
};
