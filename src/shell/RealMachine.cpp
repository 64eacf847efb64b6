#include "RealMachine.h"

#include "engine/persist/StateWriter.h"
#include "engine/login/XdgAutostartService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

namespace RealMachine {

namespace {
QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
}

QByteArray unspellableDataFolder()
{
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    // An unset or relative XDG_DATA_HOME means the default below HOME, as Qt takes it.
    const QByteArray path = xdg.startsWith('/') ? xdg : qgetenv("HOME") + QByteArrayLiteral("/.local/share");
    return QFile::encodeName(QFile::decodeName(path)) == path ? QByteArray() : path;
}

std::shared_future<StateFile::Ahead> startReadAhead()
{
    return std::async(std::launch::async, [folder = dataFolder()] { return StateFile::readAhead(folder); }).share();
}

SessionEnvironment sessionEnvironment(std::shared_future<StateFile::Ahead> readAhead)
{
    SessionEnvironment env;
    env.clock = std::make_shared<SystemClock>();
    env.random = std::make_shared<SystemRandomSource>();
    env.loginItems = std::make_shared<XdgAutostartService>(XdgAutostartService::defaultFolder(),
                                                           QCoreApplication::applicationFilePath());
    env.dataFolder = dataFolder();
    env.stateReadAhead = std::move(readAhead);
    env.bankFolder = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                     + QLatin1String("/../share/pondly/questions"));
    // Then where an install puts it: the data folders, as locateAll() searches them, all of
    // them kept (missing or not), so that a bank installed while Pondly runs is found.
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        env.moreBankFolders.append(data + QLatin1String("/pondly/questions"));
    env.ownQuestionsFolder = dataFolder() + QLatin1String("/pondly/own-questions");
    env.settingsPath = settingsPath();
    env.chatUrl = QStringLiteral(PONDLY_CHAT_URL);
    env.hostName = QSysInfo::machineHostName();
    // The disk never holds up the panel: saves run on a thread of their own.
    env.writer = std::make_shared<ThreadedStateWriter>();
    // Its own thread: a draft never waits behind a long save of the history, nor holds one up.
    env.draftWriter = std::make_shared<ThreadedStateWriter>();
    return env;
}

QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1String("/pondly/settings.ini");
}

}
