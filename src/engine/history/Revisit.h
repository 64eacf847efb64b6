#pragma once

#include "engine/history/Fsrs.h"
#include "model/AnswerRecord.h"
#include "model/Question.h"
#include "model/RecordList.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTimeZone>
#include <optional>

// When an answered question comes back: each of its answers is one review for the FSRS
// scheduler, on the answer's local calendar day, graded by its verdict (missed Again, partly
// Hard, right Good; none counts as Good). It is due once the recall the model predicts falls
// below 90 %, a year after the latest answer at most.
namespace Revisit {

inline constexpr int longestDays = Fsrs::longestDays;

Fsrs::Grade grade(Verdict verdict);

struct Answered
{
    QDate day;
    Verdict verdict = Verdict::None;
};

// The wait after the latest of a question's answers, oldest first; 0 for none.
int waitDays(const QList<Answered> &answers);

// The local day of a record's date.
QDate localDay(double referenceSeconds, const QTimeZone &zone);

struct Due
{
    Question question;
    QDate firstAnswered; // the day of its oldest record
    int overdueDays = 0; // 0 on the day it falls due
};

class LocalDays;

// Per question, what the wait and the revisit choice need of its records, kept up to date as
// records come, so that a long history is gone through once and not on every look.
class Index
{
public:
    Index(const RecordList &history, const QTimeZone &zone);

    // The record at `index`, the history's newest, has just been appended.
    void append(const StoredRecord &record, qsizetype index);
    // A record of `id` changed in place (its verdict): its records are counted again.
    void recount(const RecordList &history, const QString &id);

    // As the function below; `history` is the one indexed.
    // offSubjects: subjects whose questions are left out.
    std::optional<Due> mostOverdue(const RecordList &history, const QList<Question> &todayQuestions,
                                   const QList<Question> &bank, const QDate &today,
                                   const QSet<QString> &offSubjects = {}) const;
    // The day of the oldest record of `id`; invalid when it has none.
    QDate firstAnswered(const QString &id) const;
    // The day `id` falls due again; invalid when it has no record.
    QDate dueDay(const QString &id) const;

private:
    struct Seen
    {
        // Each record's date and verdict, oldest first: the reviews, whose days settle works out.
        QList<std::pair<double, Verdict>> reviews;
        double first = 0;
        double last = 0;
        qsizetype lastIndex = 0;
        QDate firstDay;
        QDate dueDay;
    };
    static void count(Seen &seen, const StoredRecord &record, qsizetype index, bool first);
    // Counts the record into its question's entry, without the days.
    Seen &add(const StoredRecord &record, qsizetype index);
    void settle(Seen &seen) const;
    void settle(Seen &seen, const LocalDays &days) const;

    QTimeZone m_zone;
    QHash<QString, Seen> m_byId;
};

// The question most overdue on `today`, if any is due: by days overdue, then the older latest
// answer, then the id. A due day after `today` (a clock that went back) is not due. Questions in
// `today` are left out; the wording is the bank's when the bank still has the id.
std::optional<Due> mostOverdue(const RecordList &history, const QList<Question> &todayQuestions,
                               const QList<Question> &bank, const QDate &today,
                               const QTimeZone &zone = QTimeZone::systemTimeZone());

// The day of the oldest record of `id`; invalid when it has none.
QDate firstAnswered(const RecordList &history, const QString &id,
                    const QTimeZone &zone = QTimeZone::systemTimeZone());

// The newest record before position `index` with the same id: what was answered the time before.
std::optional<qsizetype> earlierRecord(const RecordList &history, qsizetype index);

}
