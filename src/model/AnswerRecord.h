#pragma once

#include <QMetaType>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

// The user's own verdict on an answer after the discussion; None when they gave none.
enum class Verdict : quint8 { None, Right, Partly, Missed };

// A model's verdict on an answer: a suggestion until the user confirms it or picks another
// (the record's own verdict is always the user's).
struct Grade
{
    double date = 0; // when it came, seconds since 2001-01-01 00:00:00 UTC
    QString missed;
    QString model;
    QString remember;
    Verdict verdict = Verdict::None;

    friend bool operator==(const Grade &, const Grade &) = default;
};

// One answered question in the history; copies subject and wording so that
// later edits of the bank never change what was answered.
struct AnswerRecord
{
    QString id;
    QString subject;
    QString question;
    QString answer;
    double date = 0; // seconds since 2001-01-01 00:00:00 UTC
    Verdict verdict = Verdict::None;
    std::optional<Grade> grade = std::nullopt; // the model's suggestion, if one came
};

Q_DECLARE_METATYPE(Grade)
Q_DECLARE_METATYPE(AnswerRecord)

// The stored names, "right", "partly" and "missed"; empty for None.
inline std::string_view verdictName(Verdict v)
{
    switch (v) {
    case Verdict::Right: return "right";
    case Verdict::Partly: return "partly";
    case Verdict::Missed: return "missed";
    case Verdict::None: break;
    }
    return {};
}

// Any other name (another case, an empty text) is no verdict.
inline Verdict verdictFromName(std::string_view name)
{
    for (const Verdict v : {Verdict::Right, Verdict::Partly, Verdict::Missed})
        if (name == verdictName(v))
            return v;
    return Verdict::None;
}

namespace ReferenceDate {
// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
inline constexpr double unixOffset = 978307200.0;

inline double fromUnixMSecs(qint64 msecs) { return double(msecs) / 1000.0 - unixOffset; }

// Any double of the file, past what 64-bit milliseconds hold or not: outside that range it is
// clamped to its ends (a cast would be undefined there), and NaN, which no JSON number
// gives, is the reference instant.
inline qint64 toUnixMSecs(double date)
{
    const double msecs = (date + unixOffset) * 1000.0;
    if (std::isnan(msecs))
        return qint64(unixOffset) * 1000;
    if (msecs >= 0x1p63)
        return std::numeric_limits<qint64>::max();
    if (msecs <= -0x1p63)
        return std::numeric_limits<qint64>::min();
    return qint64(msecs);
}
}
