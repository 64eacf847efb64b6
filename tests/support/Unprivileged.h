#pragma once

// Permission checks mean nothing to root, and CI runs as root: run such a scenario in a child
// process that has dropped to an unprivileged user. Returns the scenario's verdict.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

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

// A program for the unprivileged user to start: the build's own where that user reaches it,
// else a copy in a folder it does reach (a clone in root's home, mode 0700, is out of its
// reach). path() is empty when neither could be made; reason() then says why.
class UnprivilegedProgram
{
public:
    explicit UnprivilegedProgram(const QString &program)
    {
        if (::geteuid() != 0 || reachable(program)) {
            m_path = program;
            return;
        }
        for (const QString &base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
            auto dir = std::make_unique<QTemporaryDir>(base + QLatin1String("/pondly-program-XXXXXX"));
            const QString copy = dir->filePath(QFileInfo(program).fileName());
            if (!dir->isValid() || ::chmod(QFile::encodeName(dir->path()).constData(), 0755) != 0
                || !QFile::copy(program, copy))
                continue;
            if (reachable(copy)) {
                m_dir = std::move(dir);
                m_path = copy;
                return;
            }
        }
        m_reason = QStringLiteral("user %1 can reach neither %2 nor a copy in a temporary folder")
                       .arg(unprivilegedId)
                       .arg(program);
    }

    QString path() const { return m_path; }
    QString reason() const { return m_reason; }

private:
    static bool reachable(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        return runUnprivileged([&name] { return ::access(name.constData(), X_OK) == 0; });
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QString m_reason;
};
