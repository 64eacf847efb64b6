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

// The id an own question goes by: "<name>:" and 16 hex digits of its wording's SHA-256.
QString ownId(const QString &subject, const QString &text);

QString of(const QString &subject, const QString &id, const QString &text);
inline QString of(const Question &q) { return of(q.subject, q.id, q.text); }
QString of(const StoredRecord &record);

// Whether two records answer the same question, without decoding either's wording.
bool same(const StoredRecord &a, const StoredRecord &b);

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
