#pragma once

// Driving the real app from a test: pondlyctl runs, and waiting until a started app answers.

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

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

// The app subscribes first thing, before its Store writes the state file of a first start;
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
