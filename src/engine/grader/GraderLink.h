#pragma once

#include "engine/Environment.h"
#include "model/AnswerRecord.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class Grader;
class History;
class QTimer;

// Ties the grader to the history, the two things it needs of it: each answer appended goes to
// the grader, and each verdict that comes back is set on its record. A model's verdict the user never confirmed counts as
// theirs once it is 12 hours old: then it becomes the record's verdict, as an answer without
// one counts as "good". One single-shot timer waits for the next such moment.
class GraderLink : public QObject
{
    Q_OBJECT

public:
    static constexpr double unconfirmedSeconds = 12 * 3600;

    // The history saves what the link sets on it, as every change of it.
    GraderLink(History &history, Grader &grader, std::shared_ptr<Clock> clock, QObject *parent = nullptr);

    QTimer *timer() const { return m_timer; }

public Q_SLOTS:
    // Makes every unconfirmed grade old enough the record's verdict, and waits for the next one.
    void settle();

private:
    void answered();
    void watch(const QString &id, double date);

    History &m_history;
    Grader &m_grader;
    std::shared_ptr<Clock> m_clock;
    QTimer *m_timer;
    // Records with a grade and no verdict of the user's yet.
    QList<std::pair<QString, double>> m_unconfirmed;
};
