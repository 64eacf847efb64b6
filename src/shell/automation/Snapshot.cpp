/*
 * Builds the JSON objects the hook replies with from what the Store holds at the time of the call,
 * and turns them into bytes. A finished object keeps its own values, so a reply that waits in the
 * hook's queue shows the Store as it was when the object was made. Nothing here changes the Store.
 */
#include "Snapshot.h"

#include "AutomationProtocol.h"
#include "engine/Store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Snapshot {

QJsonObject full(const Store &store)
{
    // Without a current question both its members are still written, as empty strings, so the set
    // of keys stays the same.
    const std::optional<Question> current = store.current();
    return QJsonObject{
        {QStringLiteral("bankCount"), qint64(store.bank().size())},
        {QStringLiteral("currentQuestion"), current ? current->text : QString()},
        {QStringLiteral("currentSubject"), current ? current->subject : QString()},
        {QStringLiteral("historyCount"), qint64(store.history().size())},
        {QStringLiteral("menuTitle"), store.statusText()},
        {QStringLiteral("remaining"), qint64(store.remaining().size())},
        {QStringLiteral("subjects"), QJsonArray::fromStringList(store.subjects())},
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

QJsonObject saveStatus(const Store &store)
{
    using namespace AutomationProtocol;
    // Unsaved changes are asked about first: the choice between "failing" and "saving" arises only
    // while something waits to be written.
    const char *status = !store.saves().hasUnsavedChanges() ? savedStatus
        : store.savesFailing()                     ? failingStatus
                                                   : savingStatus;
    return QJsonObject{
        {QLatin1String(saveErrorKey), store.savesFailing() ? store.saveError() : QString()},
        {QLatin1String(saveStatusKey), QLatin1String(status)},
    };
}

QByteArray toJson(const QJsonObject &snapshot)
{
    // QJsonObject keeps its keys sorted, so the text comes out in key order.
    return QJsonDocument(snapshot).toJson(QJsonDocument::Indented);
}

}
