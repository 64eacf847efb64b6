#pragma once

// The session and every part of it, for the tests that drive the core.

#include "engine/Session.h"
#include "engine/bank/QuestionSource.h"
#include "engine/day/DaySession.h"
#include "engine/day/Draft.h"
#include "engine/history/History.h"
#include "engine/login/LoginItem.h"
#include "engine/persist/AnswerDraft.h"
#include "engine/persist/StatePersistence.h"
#include "engine/sync/SyncController.h"

#include <QFutureWatcher>
#include <QSet>
#include <QString>

// What the day's picks leave out: every id answered on any day.
struct DaySessionProbe
{
    static const QSet<QString> &answeredEver(const DaySession &day) { return day.m_answeredEver; }
};

// The sync folder's worker and the merge on its way.
struct SyncControllerProbe
{
    // Waits for the reads and writes handed to the folder's worker so far.
    static void waitForIdle(SyncController &sync)
    {
        if (sync.m_sync)
            sync.m_sync->waitForIdle();
    }
    // A merge was handed to a worker and its result has not been taken yet.
    static bool merging(const SyncController &sync) { return sync.m_merge != nullptr; }
    // That merge's worker is done; its result waits for the event loop.
    static bool mergeDone(const SyncController &sync) { return sync.m_merge && sync.m_merge->future().isFinished(); }
};
