#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates as the user's locale writes them in its abbreviated style: month name shortened,
// day and year, no weekday (en_US "Mar 5, 2025").
namespace DateText {

// The locale's long date format with the weekday dropped and month names shortened.
QString abbreviatedDateFormat(const QLocale &locale);

QString abbreviatedDate(const QDateTime &when, const QLocale &locale = QLocale());
// The locale's short time format, never with seconds.
QString shortTimeFormat(const QLocale &locale);
// The abbreviated date followed by the locale's short time (en_US "Mar 5, 2025, 3:04 PM").
QString abbreviatedDateTime(const QDateTime &when, const QLocale &locale = QLocale());

// When a question comes back, `days` from today: "Back tomorrow", "Back in 5 days", "Back in
// about 3 weeks"; rounder the further away it is.
QString comesBack(int days);

// A record's date (seconds since 2001-01-01 UTC) in the local time zone.
QDateTime fromReferenceDate(double seconds);

}
