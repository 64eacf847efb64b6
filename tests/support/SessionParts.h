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

#include <QSet>
#include <QString>

// What the day's picks leave out: every id answered on any day.
struct DaySessionProbe
{
    static const QSet<QString> &answeredEver(const DaySession &day) { return day.m_answeredEver; }
};
