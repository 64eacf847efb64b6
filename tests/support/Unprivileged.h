#pragma once

// Permission checks mean nothing to root, and CI runs as root: run such a scenario in a child
// process that has dropped to an unprivileged user. Returns the scenario's verdict.

#include <QDir>
#include <QString>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

inline constexpr uid_t unprivilegedId = 65534; // nobody

// Gives a folder (and what is in it) to the user the scenario will run as.
inline void handOver(const QString &path)
{
    if (::geteuid() != 0)
        return;
    if (::chown(QFile::encodeName(path).constData(), unprivilegedId, unprivilegedId) != 0)
        return;
    QDir dir(path);
    for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString child = dir.filePath(entry);
        if (QFileInfo(child).isDir() && !QFileInfo(child).isSymLink())
            handOver(child);
        else if (::lchown(QFile::encodeName(child).constData(), unprivilegedId, unprivilegedId) != 0)
            return;
    }
}

inline bool runUnprivileged(const std::function<bool()> &scenario)
{
    if (::geteuid() != 0)
        return scenario();
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (::setgid(unprivilegedId) != 0 || ::setuid(unprivilegedId) != 0)
            ::_exit(3);
        ::_exit(scenario() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
