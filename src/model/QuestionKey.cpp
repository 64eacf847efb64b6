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
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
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

bool same(const StoredRecord &a, const StoredRecord &b)
{
    if (a.sharedAsked() == b.sharedAsked())
        return true;
    // The texts are escaped one way only, so equal wordings have equal bytes.
    if (!isShipped(a.subject()))
        return a.subject() == b.subject() && a.questionJson() == b.questionJson();
    return a.id() == b.id() && isShipped(b.subject());
}

const QString &Cache::of(const StoredRecord &record)
{
    const void *question = record.sharedAsked().data();
    auto it = m_byQuestion.find(question);
    if (it == m_byQuestion.end())
        it = m_byQuestion.insert(question, QuestionKey::of(record));
    return *it;
}

}
