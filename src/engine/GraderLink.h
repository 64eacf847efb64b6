#pragma once

#include "Environment.h"
#include "model/AnswerRecord.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class Grader;
class History;
class QTimer;

// Ties the grader to the history: each answer appended goes to the grader, and each verdict
// that comes back is set on its record. A model's verdict the user never confirmed counts as
// theirs once it is 12 hours old: then it becomes the record's verdict, as an answer without
// one counts as "good". One single-shot timer waits for the next such moment.
class GraderLink : public QObject
{
    Q_OBJECT

public:
    // How the link changes the records: through whoever saves them.
    struct Writes
    {
        std::function<void(const QString &id, double date, const Grade &grade)> setGrade;
        std::function<void(qsizetype index, Verdict verdict)> setVerdict;
    };

    static constexpr double unconfirmedSeconds = 12 * 3600;

    GraderLink(const History &history, Grader &grader, Writes writes, std::shared_ptr<Clock> clock,
               QObject *parent = nullptr);

    QTimer *timer() const { return m_timer; }

public Q_SLOTS:
    // Makes every unconfirmed grade old enough the record's verdict, and waits for the next one.
    void settle();

private:
    void answered();
    void watch(const QString &id, double date);

    const History &m_history;
    Grader &m_grader;
    Writes m_writes;
    std::shared_ptr<Clock> m_clock;
    QTimer *m_timer;
    // Records with a grade and no verdict of the user's yet.
    QList<std::pair<QString, double>> m_unconfirmed;
};
