#pragma once

#include "model/RecordList.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

// What the history adds up to on a given day: the streak, the last twelve weeks and the
// verdicts per subject. Computed in one pass over the records.
namespace Progress {

inline constexpr int stripWeeks = 12;

struct SubjectTally
{
    QString subject;
    int answered = 0;
    int right = 0;
    int partly = 0;
    int missed = 0;
};

struct Summary
{
    int records = 0;
    // Days in a row with at least one answer, ending today, or yesterday while today has none yet.
    int streak = 0;
    // Whole weeks, `firstDay` the first day of the week eleven weeks before today's, up to today.
    QDate firstDay;
    QList<int> answersPerDay; // from firstDay to today, one entry a day
    int busiestDay = 0;       // the largest entry, for shading
    // In the order of `subjectOrder`, then any other subject by name; subjects without records left out.
    QList<SubjectTally> subjects;
};

// weekStart: the locale's first day of the week.
Summary summarize(const RecordList &history, const QDate &today, Qt::DayOfWeek weekStart,
                  const QStringList &subjectOrder, const QTimeZone &zone = QTimeZone::systemTimeZone());

// A share out of a total as a whole percentage, 0 when the total is 0.
int percent(int part, int total);

}
