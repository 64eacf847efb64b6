/*
 * Supplies the real clock and random source through Qt and turns an instant into its local
 * calendar day.
 */
#include "engine/Environment.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cstdio>
#include <ctime>

qint64 SystemClock::nowMSecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

quint32 SystemRandomSource::randomIndex(quint32 count)
{
    return QRandomGenerator::system()->bounded(count);
}

QString dayKeyFor(qint64 msecsSinceEpoch)
{
    // Floor division, so an instant just before 1970 is still on its own day.
    qint64 secs = msecsSinceEpoch / 1000;
    // -1 ms divides to 0 with remainder -1, so this makes it second -1.
    if (msecsSinceEpoch % 1000 < 0)
        --secs;
    const std::time_t t = std::time_t(secs);
    std::tm local{};
#ifdef Q_OS_WIN
    localtime_s(&local, &t);
#else
    // localtime_r need not look at TZ itself; tzset does.
    tzset();
    localtime_r(&t, &local);
#endif
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return QString::fromLatin1(buf);
}
