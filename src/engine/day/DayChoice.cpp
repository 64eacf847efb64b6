#include "engine/day/DayChoice.h"

#include "model/QuestionKey.h"

namespace DayChoice {

QList<Question> pickToday(const QList<Question> &bank, const QSet<QString> &answeredEver, RandomSource &random)
{
    QList<Question> pool;
    for (const Question &q : bank) {
        if (!answeredEver.contains(QuestionKey::of(q)))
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
    // A shipped question is in today in all three fields; an own one by its key, whatever id
    // today's copy was picked under.
    const QSet<Question> inToday(today.cbegin(), today.cend());
    QSet<QString> ownInToday;
    for (const Question &q : today) {
        if (!QuestionKey::isShipped(q.subject))
            ownInToday.insert(QuestionKey::of(q));
    }
    QList<Question> fresh;
    QList<Question> outsideToday;
    for (const Question &q : bank) {
        const QString key = QuestionKey::of(q);
        if (inToday.contains(q) || ownInToday.contains(key))
            continue;
        outsideToday.append(q);
        if (!answeredEver.contains(key))
            fresh.append(q);
    }
    return fresh.isEmpty() ? outsideToday : fresh;
}

} // namespace DayChoice
