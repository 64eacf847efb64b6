#pragma once

#include <QMetaType>
#include <QString>

// One answered question in the history; copies subject and wording so that
// later edits of the bank never change what was answered.
struct AnswerRecord
{
    QString id;
    QString subject;
    QString question;
    QString answer;
    double date = 0; // seconds since 2001-01-01 00:00:00 UTC
};

Q_DECLARE_METATYPE(AnswerRecord)

namespace ReferenceDate {
// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
inline constexpr double unixOffset = 978307200.0;

inline double fromUnixMSecs(qint64 msecs) { return double(msecs) / 1000.0 - unixOffset; }
inline qint64 toUnixMSecs(double date) { return qint64((date + unixOffset) * 1000.0); }
}
