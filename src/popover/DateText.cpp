#include "popover/DateText.h"

#include "model/AnswerRecord.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace DateText {

QString abbreviatedDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The weekday with the separator that ties it to the rest: "dddd, " or ", dddd" or "dddd ".
    static const QRegularExpression weekday(QStringLiteral("d{4}[\\s,.،、]*|[\\s,،、]*d{4}"));
    format.remove(weekday);
    // "MMMM" becomes "MMM"; quoted literals are left as they are.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && format.mid(i, 4) == QLatin1String("MMMM")) {
            out += QLatin1String("MMM");
            i += 3;
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

QString abbreviatedDate(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when, abbreviatedDateFormat(locale));
}

QString shortTimeFormat(const QLocale &locale)
{
    // Some locales' short form (C's "HH:mm:ss") still has the seconds.
    static const QRegularExpression seconds(QStringLiteral("[:.]ss(\\.z+)?"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

QString abbreviatedDateTime(const QDateTime &when, const QLocale &locale)
{
    //: A day and its time of day: "Mar 5, 2025, 3:04 PM".
    return QCoreApplication::translate("DateText", "%1, %2")
        .arg(abbreviatedDate(when, locale), locale.toString(when.time(), shortTimeFormat(locale)));
}

QDateTime fromReferenceDate(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(ReferenceDate::toUnixMSecs(seconds));
}

QString comesBack(int days)
{
    if (days <= 0)
        return QCoreApplication::translate("DateText", "Due for a revisit");
    if (days == 1)
        return QCoreApplication::translate("DateText", "Back tomorrow");
    if (days < 14)
        return QCoreApplication::translate("DateText", "Back in %n days", nullptr, days);
    const int weeks = (days + 3) / 7; // to the nearest week
    if (days < 60)
        return QCoreApplication::translate("DateText", "Back in about %n weeks", nullptr, weeks);
    const int months = std::max(2, int(std::lround(days / 30.44)));
    return QCoreApplication::translate("DateText", "Back in about %n months", nullptr, months);
}

}
