/*
 * Works out the key that ties records to their question: the stored id for a shipped subject, a
 * hash of the wording for others. The two classes save work over many records by remembering
 * results under the address of the question block that records share.
 */
#include "QuestionKey.h"

#include "QuestionBank.h"
#include "StoredRecord.h"

#include <QCryptographicHash>
#include <QSet>

namespace QuestionKey {

bool isShipped(const QString &subject)
{
    static const QSet<QString> shipped(QuestionBank::subjects().cbegin(), QuestionBank::subjects().cend());
    return shipped.contains(subject);
}

QString ownId(const QString &subject, const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.trimmed().toUtf8(), QCryptographicHash::Sha256);
    // The first 8 of the digest's 32 bytes give the 16 hex digits.
    return subject + QLatin1Char(':') + QString::fromLatin1(digest.first(8).toHex());
}

QString of(const QString &subject, const QString &id, const QString &text)
{
    return isShipped(subject) ? id : ownId(subject, text);
}

QString of(const StoredRecord &record)
{
    return isShipped(record.subject()) ? record.id() : ownId(record.subject(), record.question());
}

Matcher::Matcher(const StoredRecord &of)
    : m_of(of)
    , m_key(QuestionKey::of(of))
    , m_shipped(isShipped(of.subject()))
{
}

// Cheap comparisons come first; the wording is hashed only when they settle nothing.
bool Matcher::matches(const StoredRecord &record)
{
    if (record.sharedAsked() == m_of.sharedAsked())
        return true;
    // A shipped question's key is its id, which no own one has.
    if (m_shipped)
        return record.id() == m_of.id() && isShipped(record.subject());
    if (record.subject() != m_of.subject())
        return false;
    // The texts are escaped one way only, so equal wordings have equal bytes.
    if (record.questionJson() == m_of.questionJson())
        return true;
    // The address identifies the block only while its record lives.
    const void *question = record.sharedAsked().data();
    auto it = m_seen.find(question);
    if (it == m_seen.end())
        it = m_seen.insert(question, QuestionKey::of(record) == m_key);
    return *it;
}

// The reference points into the hash, and a later insertion can move it, so copy the key before
// the next call.
const QString &Cache::of(const StoredRecord &record)
{
    const void *question = record.sharedAsked().data();
    auto it = m_byQuestion.find(question);
    if (it == m_byQuestion.end())
        it = m_byQuestion.insert(question, QuestionKey::of(record));
    return *it;
}

}
