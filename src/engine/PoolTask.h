#pragma once

#include <QThreadPool>
#include <functional>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace PoolTask {

namespace detail {
// Qt hands a task to a pool thread under its own lock, a futex that ThreadSanitizer cannot see
// in an uninstrumented Qt. These say what that lock does, so that what a task took along from
// the thread that made it reads as handed over, not raced for.
inline char marker;
inline void handOver()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&marker);
#endif
}
inline void takeOver()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&marker);
#endif
}
}

// Runs work on a thread of pool (the global one by default), with whatever it captured handed
// over to that thread.
template <class Work>
void start(Work &&work, QThreadPool *pool = QThreadPool::globalInstance())
{
    std::function<void()> task = [work = std::forward<Work>(work)]() mutable {
        detail::takeOver();
        work();
    };
    detail::handOver();
    pool->start(std::move(task));
}

}
