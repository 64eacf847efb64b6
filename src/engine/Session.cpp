#include "engine/Session.h"

#include "engine/bank/QuestionSource.h"
#include "engine/day/DaySession.h"
#include "engine/day/Draft.h"
#include "engine/history/History.h"
#include "engine/login/LoginItem.h"
#include "engine/persist/AnswerDraft.h"
#include "engine/persist/QuitBound.h"
#include "engine/persist/StatePersistence.h"
#include "engine/sync/SyncController.h"
#include "model/StoredRecord.h"

#include <QDeadlineTimer>
#include <QSettings>
#include <QTimer>

namespace {
constexpr int minuteMs = 60 * 1000;
}

Session::Session(SessionEnvironment env, QObject *parent)
    : QObject(parent)
    , m_clock(env.clock)
{
    // The settings file is read once here; each part writes its own keys.
    QVariant subjectsOff;
    QString syncFolder, syncDevice;
    if (!env.settingsPath.isEmpty()) {
        const QSettings settings(env.settingsPath, QSettings::IniFormat);
        subjectsOff = settings.value(QuestionSource::offKey());
        // A user or a test may have written the folder there before the start.
        syncFolder = settings.value(SyncController::folderKey()).toString();
        syncDevice = settings.value(SyncController::deviceKey()).toString();
    }

    m_loginItem = new LoginItem(env.loginItems, this);
    m_persistence = new StatePersistence(
        {env.dataFolder, env.clock, env.writer, env.draftWriter, std::move(env.stateReadAhead)}, this);
    m_history = new History([clock = m_clock] { return QDate::fromString(dayKeyFor(clock->nowMSecsSinceEpoch()), Qt::ISODate); },
                            [clock = m_clock] { return ReferenceDate::fromUnixMSecs(clock->nowMSecsSinceEpoch()); },
                            this);
    m_questions = new QuestionSource({QStringList{env.bankFolder} + env.moreBankFolders, env.ownQuestionsFolder,
                                      env.settingsPath},
                                     subjectsOff, this);
    SaveGate &gate = m_persistence->gate();
    m_day = new DaySession({env.clock, env.random, env.chatUrl}, *m_questions, *m_history, gate, this);

    // The one place that saves: what the state file holds is the day's and the history's.
    m_persistence->setSource([day = m_day, history = m_history] {
        return StoredState{day->dayKey(), day->today(), day->answeredList(), history->records(), {}};
    });
    connect(m_day, &DaySession::modified, m_persistence, [&gate] { gate.modified(); });
    connect(m_history, &History::modified, m_persistence, [&gate] { gate.modified(); });
    // A save holds the whole history: it waits for the records still being decoded.
    connect(m_history, &History::completed, m_persistence, [this] { m_persistence->setHeld(false); });
    // As with a file unreadable at start, it is set aside at the next write, which follows.
    connect(m_history, &History::unreadable, m_persistence, &StatePersistence::setUnreadable);
    // What a quit while saves fail would lose: what the last write that worked did not hold.
    connect(m_persistence, &StatePersistence::saved, this, [this](const StoredState &state) { m_unsaved.saved(state.history); });

    DaySession::Start day;
    if (std::optional<StateFile::Start> start = m_persistence->readForStart()) {
        day.day = start->head.state.day;
        day.today = start->head.state.today;
        day.answeredToday = start->head.state.answeredToday;
        for (auto it = start->head.firstDates.cbegin(); it != start->head.firstDates.cend(); ++it)
            day.answeredEver.insert(it.key());
        m_history->load(std::move(*start));
        m_unsaved.read(*m_history);
        m_persistence->setHeld(!m_history->isComplete());
    }
    m_day->start(std::move(day));
    m_draft = new Draft(*m_day, m_persistence->draftFile(), this);

    m_sync = new SyncController({env.clock, env.random, env.settingsPath, env.hostName, m_persistence->stateFolder()},
                                *m_history, *m_persistence,
                                {[day = m_day] { return day->shared(); },
                                 [day = m_day](const SharedDay::Day &began, const SharedDay::Day &shared,
                                               const std::optional<QSet<QString>> &answeredEver) {
                                     day->takeShared(began, shared, answeredEver);
                                 }},
                                this);
    m_sync->start(syncFolder, syncDevice);

    m_minute = new QTimer(this);
    m_minute->setInterval(minuteMs);
    m_minute->setTimerType(Qt::VeryCoarseTimer);
    // The tick only queues the checks, so they never run inside another operation.
    connect(m_minute, &QTimer::timeout, this, [this] {
        QMetaObject::invokeMethod(m_day, &DaySession::checkDay, Qt::QueuedConnection);
        QMetaObject::invokeMethod(m_sync, &SyncController::syncNow, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &Session::minutePassed, Qt::QueuedConnection);
    });
    m_minute->start();
}

Session::~Session()
{
    flush(quitBoundMs);
    // Each part goes before those it was made from: the folder's worker first, the saves last.
    delete m_sync;
    delete m_draft;
    delete m_day;
    delete m_questions;
    delete m_history;
    delete m_persistence;
}

bool Session::flush(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The draft first: it is small, and it is what was typed last.
    const bool draftWritten = m_persistence->draftFile().flush(int(deadline.remainingTime()));
    if (!m_history->waitForComplete(int(deadline.remainingTime())))
        return false;
    return m_persistence->saves().flush(int(deadline.remainingTime())) && draftWritten;
}

QList<AnswerRecord> Session::unsavedAnswers() const
{
    return m_unsaved.in(*m_history);
}
