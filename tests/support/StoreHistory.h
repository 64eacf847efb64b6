#pragma once

#include "support/SessionParts.h"

#include <QList>
#include <QTest>

// Whether the records a start left to the worker have arrived, waiting for them as a user would.
inline bool historyArrives(const Session &store)
{
    return QTest::qWaitFor([&store] { return store.history().isComplete(); }, 10000);
}

// The Session's records as values, once they have arrived.
inline QList<AnswerRecord> historyOf(const Session &store)
{
    historyArrives(store);
    return store.history().records().toRecords();
}
