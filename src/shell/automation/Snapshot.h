#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

class Session;
class StatePersistence;

// The JSON the hook answers with. Members are named as the readers expect them.
namespace Snapshot {

// bankCount, currentQuestion, currentSubject, historyCount, menuTitle, remaining, subjects.
QJsonObject full(const Session &session);
// menuTitle and wouldOpen: the address as absolute text, "nil" when there is none.
QJsonObject answer(const QString &menuTitle, const QUrl &wouldOpen);
// saveError and saveStatus: whether every change is on disk, as the protocol names it.
QJsonObject saveStatus(const StatePersistence &persistence);
// Keys sorted, indented, one member per line.
QByteArray toJson(const QJsonObject &snapshot);

}
