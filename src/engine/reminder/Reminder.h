#pragma once

// reminder/: the daily nudge and its setting.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <optional>

class QTimer;
class DaySession;

// The optional daily nudge: at the chosen local time, while questions of today are still open,
// `due` is sent once; never twice a day, never on a finished day. Off until a time is set. The
// setting and the day of the last nudge live in an INI file of their own, not in the state.
// One single-shot timer waits for the time; the session's minute check (no wake-up of its own,
// connected to check()) re-arms it after a change of day or of the clock.
class Reminder : public QObject
{
    Q_OBJECT

public:
    Reminder(DaySession &day, const QString &settingsPath, QObject *parent = nullptr);

    std::optional<QTime> time() const { return m_time; }
    void setTime(std::optional<QTime> time);

    // When the timer is set to go off (Unix milliseconds); nothing while off.
    std::optional<qint64> armedFor() const;
    QTimer *timer() const { return m_timer; }

    // The next moment after nowMs at which the local clock shows `at`: today's when it is still
    // ahead, otherwise tomorrow's (a time that a clock change skips moves on with the clock).
    static qint64 nextOccurrence(qint64 nowMs, QTime at, const QTimeZone &zone = QTimeZone::systemTimeZone());

public Q_SLOTS:
    // The minute check: the time went off unseen (suspend, a clock set forward) or the clock moved.
    void check();

Q_SIGNALS:
    void timeChanged();
    // Time for the nudge: this many questions of today are open.
    void due(int openQuestions);

private:
    void arm();
    void fire();
    void load();

    DaySession &m_day;
    QString m_settingsPath;
    std::optional<QTime> m_time;
    QString m_lastSentDay;
    QTimer *m_timer;
    qint64 m_armedFor = 0;
};
