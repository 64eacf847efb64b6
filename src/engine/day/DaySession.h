#pragma once

// day/: today's questions and what was done with them, the day's rollover and the typed draft.

#include "engine/Environment.h"
#include "engine/handoff/HandOff.h"
#include "engine/history/Revisit.h"
#include "engine/persist/Persisted.h"
#include "model/AnswerRecord.h"
#include "model/DeviceFile.h"
#include "model/Question.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class History;
class QTimer;
class QuestionSource;
class SaveGate;

// The user's day: today's questions, which are answered, and what answering, skipping, asking
// for another and revisiting do to them, and the new day. What it keeps for the state file
// (the day, today's questions, those answered) is Persisted, so every change of it sends
// modified(); an operation that also changes the history is saved as one.
class DaySession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Question> today READ today NOTIFY todayChanged)
    Q_PROPERTY(QSet<QString> answeredToday READ answeredToday NOTIFY answeredTodayChanged)
    Q_PROPERTY(QList<Question> remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(Question current READ currentOrEmpty NOTIFY currentChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY remainingChanged)

public:
    struct Links
    {
        std::shared_ptr<Clock> clock;
        std::shared_ptr<RandomSource> random;
        QString chatUrl; // the chat assistant's address
    };
    // What the state file held for the day at start, and every id answered on any day (the
    // question keys once the history's records are here).
    struct Start
    {
        QString day;
        QList<Question> today;
        QStringList answeredToday;
        QSet<QString> answeredEver;
    };

    DaySession(Links links, QuestionSource &questions, History &history, SaveGate &gate, QObject *parent = nullptr);

    // Takes the day the state file holds (nothing to save), then checks for a new day.
    void start(Start start);

    const QString &dayKey() const { return *m_day; }
    const QList<Question> &today() const { return *m_today; }
    const QSet<QString> &answeredToday() const { return *m_answeredToday; }
    // answeredToday() as the state file lists it.
    QStringList answeredList() const { return QStringList(m_answeredToday->cbegin(), m_answeredToday->cend()); }
    QList<Question> remaining() const;
    std::optional<Question> current() const;
    Question currentOrEmpty() const { return current().value_or(Question{}); }
    // "?" once per remaining question, "✓" when none is left.
    QString statusText() const;
    const QString &chatUrl() const { return m_links.chatUrl; }
    qint64 nowMSecsSinceEpoch() const { return m_links.clock->nowMSecsSinceEpoch(); }

    // Records an answer to current and returns the hand-off; not recorded when there is no
    // current question or the answer is blank; an empty address when none could be formed.
    HandOff::Submission recordAnswer(const QString &answer);
    // Its address only.
    QUrl submitAnswer(const QString &answer) { return recordAnswer(answer).address; }
    // The hand-off of an earlier answer, as it was made then.
    HandOff::Submission handOffFor(const AnswerRecord &record) const;
    void skipQuestion();
    void askAnother();
    // The answered question most overdue for another go, outside today; nothing when none is
    // due, or before the history's records are all here.
    std::optional<Revisit::Due> dueRevisit() const;
    // Appends dueRevisit()'s question to today, as askAnother appends a new one.
    void revisitOne();

    // The day as the sync folder shares it, and when its questions were picked.
    SharedDay::Day shared() const;
    // A merge's outcome: `shared` was worked out from `began`; a change made since (a skip)
    // waits for the next merge. answeredEver: every question key answered, when the merge changed
    // the history.
    void takeShared(const SharedDay::Day &began, const SharedDay::Day &shared,
                    const std::optional<QSet<QString>> &answeredEver);

public Q_SLOTS:
    // The minute's check: the bank looked at again, and a new day when the clock says so.
    void checkDay();

Q_SIGNALS:
    // Sent immediately before each change.
    void aboutToChange();
    void todayChanged();
    void answeredTodayChanged();
    void remainingChanged();
    void currentChanged();
    // The question on screen goes for good (answered or skipped), before the next one comes up.
    void leaving(const QString &questionId);
    // A new day begins, before its questions come up.
    void newDay();
    // Something the state file holds changed.
    void modified();

private:
    friend struct DaySessionProbe; // tests look at what the picks leave out

    void rollOver();
    void pickAfresh();
    void setToday(QList<Question> today);
    void setAnsweredToday(QSet<QString> answered);
    void emitDerived(const std::optional<Question> &oldCurrent, int oldRemaining);
    Question pickReplacement(const QList<Question> &pool) const;
    QDate clockDay() const;
    double now() const;

    Links m_links;
    QuestionSource &m_questions;
    History &m_history;
    SaveGate &m_gate;
    Persisted<QString> m_day;
    Persisted<QList<Question>> m_today;
    Persisted<QSet<QString>> m_answeredToday;
    // The key (QuestionKey) of every question answered on any day: today's choice leaves them out.
    QSet<QString> m_answeredEver;
    // When today's questions were picked (seconds since 2001; 0: not known).
    double m_picked = 0;
    bool m_bankWasEmpty = false;
    // The minute's check may come up to a minute late; this one fires at the next local midnight.
    QTimer *m_midnight = nullptr;
    void armMidnight();
};
