#pragma once

#include "engine/persist/StateWriter.h"

#include <deque>

// A writer the test drives: jobs wait until finish() runs the oldest (or fails it without
// touching the disk), and the result is announced as the real writer does.
class FakeStateWriter final : public StateWriter
{
public:
    void setNotify(Notify notify) override { m_notify = std::move(notify); }
    void submit(Job job) override
    {
        ++submitted;
        if (!m_jobs.empty())
            ++overlapping; // the save queue must never hand over a job while one runs
        m_jobs.push_back(std::move(job));
    }
    std::optional<Result> take(int) override { return std::exchange(m_result, std::nullopt); }

    int pending() const { return int(m_jobs.size()); }

    // Runs the oldest job; with an error, fails it instead and writes nothing. False when
    // no job waits.
    bool finish(const QString &failure = {})
    {
        if (m_jobs.empty())
            return false;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        if (failure.isEmpty()) {
            m_result = job();
        } else {
            m_result = Result();
            m_result->error = failure;
        }
        if (m_notify)
            m_notify();
        return true;
    }

    int submitted = 0;
    int overlapping = 0;

private:
    Notify m_notify;
    std::deque<Job> m_jobs;
    std::optional<Result> m_result;
};
