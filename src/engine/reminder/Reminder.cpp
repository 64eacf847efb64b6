#include "engine/reminder/Reminder.h"

#include "engine/day/DaySession.h"

#include <QSettings>
#include <QTimer>

namespace {
const QString enabledKey = QStringLiteral("reminder/enabled");
const QString timeKey = QStringLiteral("reminder/time");
const QString lastSentKey = QStringLiteral("reminder/lastSent");
const QString timeFormat = QStringLiteral("HH:mm");
// How far the wall clock may drift from the timer before the timer is set anew.
constexpr qint64 clockSlackMs = 90 * 1000;
}

Reminder::Reminder(DaySession &day, const QString &settingsPath, QObject *parent)
    : QObject(parent)
    , m_day(day)
    , m_settingsPath(settingsPath)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // To the second is enough, and lets the system bundle the wake-up with others.
    m_timer->setTimerType(Qt::VeryCoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &Reminder::fire);
    // A new day (and any other change of today's list) sets the timer for the right day again.
    connect(&m_day, &DaySession::todayChanged, this, &Reminder::arm);
    load();
    arm();
}

void Reminder::load()
{
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    const QTime at = QTime::fromString(settings.value(timeKey).toString(), timeFormat);
    if (settings.value(enabledKey, false).toBool() && at.isValid())
        m_time = at;
    m_lastSentDay = settings.value(lastSentKey).toString();
}

void Reminder::setTime(std::optional<QTime> time)
{
    if (time && !time->isValid())
        time.reset();
    if (time)
        time = QTime(time->hour(), time->minute());
    if (time == m_time)
        return;
    m_time = time;
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    settings.setValue(enabledKey, m_time.has_value());
    if (m_time)
        settings.setValue(timeKey, m_time->toString(timeFormat));
    settings.sync();
    arm();
    Q_EMIT timeChanged();
}

std::optional<qint64> Reminder::armedFor() const
{
    if (!m_timer->isActive())
        return std::nullopt;
    return m_armedFor;
}

qint64 Reminder::nextOccurrence(qint64 nowMs, QTime at, const QTimeZone &zone)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs, zone);
    for (int days = 0; days < 3; ++days) {
        const QDateTime candidate(now.date().addDays(days), at, zone);
        if (candidate.toMSecsSinceEpoch() > nowMs)
            return candidate.toMSecsSinceEpoch();
    }
    return nowMs + 24LL * 3600 * 1000;
}

void Reminder::arm()
{
    if (!m_time) {
        m_timer->stop();
        return;
    }
    const qint64 now = m_day.nowMSecsSinceEpoch();
    m_armedFor = nextOccurrence(now, *m_time);
    m_timer->start(int(std::min<qint64>(m_armedFor - now, 24LL * 3600 * 1000 + 3600 * 1000)));
}

void Reminder::check()
{
    if (!m_time || !m_timer->isActive())
        return;
    const qint64 now = m_day.nowMSecsSinceEpoch();
    if (now >= m_armedFor) {
        // The moment passed without the timer (asleep, or the clock was set forward).
        m_timer->stop();
        fire();
        return;
    }
    const qint64 expected = now + m_timer->remainingTime();
    if (qAbs(expected - m_armedFor) > clockSlackMs)
        arm();
}

void Reminder::fire()
{
    // The minute check may not have seen a midnight just passed.
    m_day.checkDay();
    const QString day = m_day.dayKey();
    const int open = int(m_day.remaining().size());
    arm();
    if (day == m_lastSentDay || open == 0)
        return;
    m_lastSentDay = day;
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    settings.setValue(lastSentKey, day);
    settings.sync();
    Q_EMIT due(open);
}
