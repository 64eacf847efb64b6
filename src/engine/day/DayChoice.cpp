/*
 * Chooses questions without keeping any state: pickToday() draws a day's set, and
 * replacementPool() lists what may be swapped in or added later. Both prefer questions whose id is
 * not in answeredEver and fall back to answered ones, pickToday() when fewer than
 * smallestFreshPool are left, replacementPool() only when none is.
 */
#include "engine/day/DayChoice.h"

namespace DayChoice {

QList<Question> pickToday(const QList<Question> &bank, const QSet<QString> &answeredEver, RandomSource &random)
{
    QList<Question> pool;
    for (const Question &q : bank) {
        if (!answeredEver.contains(q.id))
            pool.append(q);
    }
    if (pool.size() < smallestFreshPool)
        pool = bank;

    QList<Question> chosen;
    QSet<QString> usedSubjects;
    QList<Question> candidates;
    for (int pick = 0; pick < questionsPerDay; ++pick) {
        candidates.clear();
        for (const Question &q : pool) {
            if (!usedSubjects.contains(q.subject) && !chosen.contains(q))
                candidates.append(q);
        }
        // No unused subject is left, so subjects may repeat. With two history questions and one
        // science question, both subjects are used after two picks at the latest, and the third
        // pick takes the remaining question.
        if (candidates.isEmpty()) {
            for (const Question &q : pool) {
                if (!chosen.contains(q))
                    candidates.append(q);
            }
        }
        if (candidates.isEmpty())
            break;
        const quint32 index = random.randomIndex(quint32(candidates.size()));
        const Question &picked = candidates.at(qsizetype(index < quint32(candidates.size()) ? index : 0));
        chosen.append(picked);
        usedSubjects.insert(picked.subject);
    }
    return chosen;
}

QList<Question> replacementPool(const QList<Question> &bank, const QList<Question> &today,
                                const QSet<QString> &answeredEver)
{
    const QSet<Question> inToday(today.cbegin(), today.cend());
    QList<Question> fresh;
    QList<Question> outsideToday;
    for (const Question &q : bank) {
        if (inToday.contains(q))
            continue;
        outsideToday.append(q);
        if (!answeredEver.contains(q.id))
            fresh.append(q);
    }
    return fresh.isEmpty() ? outsideToday : fresh;
}

} // namespace DayChoice
