#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>

// One question of the bank. Identity is the id; equality needs all three fields,
// so the same id with another wording is another question.
struct Question
{
    QString id;
    QString subject;
    QString text;

    friend bool operator==(const Question &, const Question &) = default;
};

inline size_t qHash(const Question &q, size_t seed = 0) noexcept
{
    return qHashMulti(seed, q.id, q.subject, q.text);
}

Q_DECLARE_METATYPE(Question)
