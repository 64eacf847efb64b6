#pragma once

#include "engine/Environment.h"
#include "engine/history/UnsavedAnswers.h"
#include "model/AnswerRecord.h"

#include <QList>
#include <QObject>
#include <memory>

class DaySession;
class Draft;
class History;
class LoginItem;
class QTimer;
class QuestionSource;
class StatePersistence;
class SyncController;

// The core of one run of Pondly, on the GUI thread: it makes the parts, wires them to one
// another once and hands each view the parts it needs. The parts are its children:
//   questions()   the bank, own questions and which subjects are on   (bank/)
//   day()         today's questions, answering, skipping, the new day  (day/)
//   draft()       the half-typed answer of the question on screen      (day/)
//   history()     every answer and its verdict                         (history/)
//   persistence() the state file and the draft file, the one saver    (persist/)
//   sync()        the sync folder                                      (sync/)
//   loginItem()   starting at login                                    (login/)
// The day and the history say modified() when what the state file holds changed; the
// persistence alone listens and saves, and the sync folder follows what it saved.
class Session : public QObject
{
    Q_OBJECT

public:
    // Reads the settings, the bank and the state file and checks the day; the records still in
    // the state file's bytes are decoded on a worker, and history() says when they are here.
    explicit Session(SessionEnvironment environment, QObject *parent = nullptr);
    // Waits for the saves, within the quit bound.
    ~Session() override;

    QuestionSource &questions() const { return *m_questions; }
    DaySession &day() const { return *m_day; }
    Draft &draft() const { return *m_draft; }
    History &history() const { return *m_history; }
    StatePersistence &persistence() const { return *m_persistence; }
    SyncController &sync() const { return *m_sync; }
    LoginItem &loginItem() const { return *m_loginItem; }

    // The minute's check: the day, the bank and the sync folder, with no wake-up of their own.
    QTimer *minuteTimer() const { return m_minute; }

    // Waits up to timeoutMs for the draft, the history's records (a save waits for them) and
    // the writes still to come, retrying a failed one once; true when everything is on disk.
    bool flush(int timeoutMs);
    // The answers given on this machine that no write has put on disk yet, oldest first: what
    // quitting now would lose. (Another machine's answers are in its own file.)
    QList<AnswerRecord> unsavedAnswers() const;

Q_SIGNALS:
    // Once a minute, after the day's check: for what keeps time by it (the reminder).
    void minutePassed();

private:
    std::shared_ptr<Clock> m_clock;
    LoginItem *m_loginItem;
    StatePersistence *m_persistence;
    History *m_history;
    QuestionSource *m_questions;
    DaySession *m_day;
    Draft *m_draft;
    SyncController *m_sync;
    QTimer *m_minute;
    UnsavedAnswers m_unsaved;
};
