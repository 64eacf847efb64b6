#include "Snapshot.h"

#include "engine/Store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Snapshot {

QJsonObject full(const Store &store)
{
    const std::optional<Question> current = store.current();
    return QJsonObject{
        {QStringLiteral("bankCount"), qint64(store.bank().size())},
        {QStringLiteral("currentQuestion"), current ? current->text : QString()},
        {QStringLiteral("currentSubject"), current ? current->subject : QString()},
        {QStringLiteral("historyCount"), qint64(store.history().size())},
        {QStringLiteral("menuTitle"), store.statusText()},
        {QStringLiteral("remaining"), qint64(store.remaining().size())},
        {QStringLiteral("subjects"), QJsonArray::fromStringList(Store::subjects())},
    };
}

QJsonObject answer(const QString &menuTitle, const QUrl &wouldOpen)
{
    const QString address = wouldOpen.isEmpty() ? QStringLiteral("nil")
                                                : QString::fromUtf8(wouldOpen.toEncoded());
    return QJsonObject{
        {QStringLiteral("menuTitle"), menuTitle},
        {QStringLiteral("wouldOpen"), address},
    };
}

QByteArray toJson(const QJsonObject &snapshot)
{
    // QJsonObject keeps its keys sorted, so the text comes out in key order.
    return QJsonDocument(snapshot).toJson(QJsonDocument::Indented);
}

}
