#pragma once

#include "Question.h"

#include <QHash>
#include <QString>

class StoredRecord;

// What a question is known by across days and edits. A shipped question is its id (its file is
// only ever replaced whole, by a new version). An own question is its subject and its wording:
// its file is edited by hand, so a position would hand one question's answers to another.
namespace QuestionKey {

// Whether the subject is one of the shipped ten.
bool isShipped(const QString &subject);

// The id an own question goes by: "<name>:" and 16 hex digits of the SHA-256 of its wording,
// spaces around it aside (an older version kept them from a hand-made file).
QString ownId(const QString &subject, const QString &text);

QString of(const QString &subject, const QString &id, const QString &text);
inline QString of(const Question &q) { return of(q.subject, q.id, q.text); }
QString of(const StoredRecord &record);

// The records of one record's question, found without decoding more than each other question's
// wording once. Only for one pass over records that outlive it.
class Matcher
{
public:
    explicit Matcher(const StoredRecord &of);
    const QString &key() const { return m_key; }
    bool matches(const StoredRecord &record);

private:
    const StoredRecord &m_of;
    QString m_key;
    bool m_shipped;
    QHash<const void *, bool> m_seen;
};

// The keys of many records: the records of one question share their wording's block, so each
// is worked out once. Only for one pass over records that outlive it.
class Cache
{
public:
    const QString &of(const StoredRecord &record);

private:
    QHash<const void *, QString> m_byQuestion;
};

}
