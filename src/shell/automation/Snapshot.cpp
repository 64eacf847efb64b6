/*
 * Builds the JSON objects for the hook's replies from the session's current state and turns them
 * into text. The builders copy values out, so an object that waits in a queue keeps describing the
 * moment it was made.
 */
#include "Snapshot.h"

#include "AutomationProtocol.h"
#include "engine/Session.h"
#include "engine/bank/QuestionSource.h"
#include "engine/day/DaySession.h"
#include "engine/history/History.h"
#include "engine/persist/StatePersistence.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Snapshot {

QJsonObject full(const Session &session)
{
    const DaySession &day = session.day();
    // Without a current question both question members are empty strings, so the set of keys stays
    // the same.
    const std::optional<Question> current = day.current();
    return QJsonObject{
        {QStringLiteral("bankCount"), qint64(session.questions().bank().size())},
        {QStringLiteral("currentQuestion"), current ? current->text : QString()},
        {QStringLiteral("currentSubject"), current ? current->subject : QString()},
        {QStringLiteral("historyCount"), qint64(session.history().size())},
        {QStringLiteral("menuTitle"), day.statusText()},
        {QStringLiteral("remaining"), qint64(day.remaining().size())},
        {QStringLiteral("subjects"), QJsonArray::fromStringList(session.questions().subjects())},
    };
}

QJsonObject answer(const QString &menuTitle, const QUrl &wouldOpen)
{
    // toEncoded() gives the percent-encoded form, so a space in the path reads %20.
    const QString address = wouldOpen.isEmpty() ? QStringLiteral("nil")
                                                : QString::fromUtf8(wouldOpen.toEncoded());
    return QJsonObject{
        {QStringLiteral("menuTitle"), menuTitle},
        {QStringLiteral("wouldOpen"), address},
    };
}

QJsonObject saveStatus(const StatePersistence &persistence)
{
    using namespace AutomationProtocol;
    // The order matters: failing() is asked only while changes are unsaved, and tells a failed
    // write from one still on its way.
    const char *status = !persistence.saves().hasUnsavedChanges() ? savedStatus
        : persistence.saves().failing()           ? failingStatus
                                                   : savingStatus;
    return QJsonObject{
        {QLatin1String(saveErrorKey), persistence.saves().failing() ? persistence.saveError() : QString()},
        {QLatin1String(saveStatusKey), QLatin1String(status)},
    };
}

QByteArray toJson(const QJsonObject &snapshot)
{
    // QJsonObject keeps its keys sorted, so the text comes out in key order.
    return QJsonDocument(snapshot).toJson(QJsonDocument::Indented);
}

}
