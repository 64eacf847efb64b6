#pragma once

// Driving the real app from a test: its bundle, home and bus, pondlyctl runs, and waiting until
// a started app answers.

#include "support/Files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <optional>

#include <sys/stat.h>

// The app's world below home: its own XDG folders and HOME, the given session bus and platform.
inline QProcessEnvironment privateEnvironment(const QTemporaryDir &home, const QString &busAddress,
                                              const QString &platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    return env;
}

struct CtlRun
{
    int exitCode = -1; // -1: it crashed or did not finish
    QByteArray out;
    QByteArray err;
};

inline QString pondlyctlPath()
{
    return QStringLiteral(PONDLY_BUILD_DIR "/bin/pondlyctl");
}

// input, when given, is what pondlyctl reads on its standard input, which is then closed.
inline CtlRun runCtl(const QProcessEnvironment &environment, const QStringList &arguments,
                     const std::optional<QByteArray> &input = std::nullopt)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(pondlyctlPath(), arguments);
    CtlRun run;
    if (input) {
        if (!process.waitForStarted())
            return run;
        process.write(*input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

// The app subscribes first thing, before its Session writes the state file of a first start;
// a start with a file already there writes none, so ask until it answers.
inline bool waitUntilAnswers(const QProcess &app, const QString &statePath, const QProcessEnvironment &environment)
{
    QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(statePath) && app.state() == QProcess::Running && !deadline.hasExpired())
        QTest::qWait(20);
    while (!deadline.hasExpired()) {
        if (app.state() != QProcess::Running)
            return false;
        if (runCtl(environment, {QStringLiteral("state")}).exitCode == 0)
            return true;
    }
    return false;
}

// Three subjects of three questions: the day's choice takes one of each.
inline const QMap<QString, QStringList> &threeSubjectBank()
{
    static const QMap<QString, QStringList> bank{
        {QStringLiteral("biology"), {QStringLiteral("What do ribosomes make?"), QStringLiteral("Why do cells divide?"), QStringLiteral("What is a gene?")}},
        {QStringLiteral("history"), {QStringLiteral("Why did Rome fall?"), QStringLiteral("What was the Hanseatic League?"), QStringLiteral("What started the Thirty Years' War?")}},
        {QStringLiteral("physics"), {QStringLiteral("What is entropy?"), QStringLiteral("Why is the sky blue?"), QStringLiteral("What is a photon?")}},
    };
    return bank;
}

// An installed app below root: a copy of the built bin/pondly beside share/pondly/questions with
// a file a subject of bank (no such folder when bank is empty). Returns the copy's path, empty
// when it could not be made.
inline QString makeBundle(const QString &root, const QMap<QString, QStringList> &bank)
{
    const QString app = root + QLatin1String("/bin/pondly");
    if (!QDir().mkpath(QFileInfo(app).absolutePath()) || !QFile::copy(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly"), app))
        return {};
    for (auto it = bank.begin(); it != bank.end(); ++it)
        if (!writeFile(root + QStringLiteral("/share/pondly/questions/%1.json").arg(it.key()), bankJson(it.value())))
            return {};
    return app;
}

// The folders below home that privateEnvironment names (or deeper ones), and a runtime folder
// only its owner may enter, as the XDG rules ask.
inline bool makeHomeFolders(const QTemporaryDir &home, std::initializer_list<const char *> folders)
{
    for (const char *folder : folders)
        if (!QDir().mkpath(home.filePath(QString::fromLatin1(folder))))
            return false;
    return ::chmod(QFile::encodeName(home.filePath(QStringLiteral("runtime"))).constData(), 0700) == 0;
}

// A session bus of the test's own: at address when one is given (so that it can go away and come
// back there), else where dbus-daemon picks. Returns once it listens, with its address; empty
// when it does not start.
inline QString startSessionBus(QProcess &bus, const QString &address = QString())
{
    QStringList arguments{QStringLiteral("--session"), QStringLiteral("--nofork")};
    if (!address.isEmpty())
        arguments.append(QStringLiteral("--address=") + address);
    arguments.append(QStringLiteral("--print-address=1"));
    bus.start(QStringLiteral("dbus-daemon"), arguments);
    if (!bus.waitForStarted())
        return {};
    while (!bus.canReadLine())
        if (!bus.waitForReadyRead(10000))
            return {};
    const QString printed = QString::fromUtf8(bus.readLine().trimmed());
    return address.isEmpty() ? printed : address;
}

// Kills what process runs, waits for it and lets it go.
inline void stopProcess(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    process->kill();
    process->waitForFinished();
    process.reset();
}
