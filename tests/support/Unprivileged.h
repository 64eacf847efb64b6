#pragma once

// Permission checks mean nothing to root, and CI runs as root: run such a scenario in a child
// process that has dropped to an unprivileged user. Returns the scenario's verdict.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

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
// reach). path() is empty when neither could be made; reason() then says why. The sanitizers'
// suppressions files of such a clone are out of reach too, and a sanitizer that cannot read one
// ends the program: environment() names readable copies instead.
class UnprivilegedProgram
{
public:
    explicit UnprivilegedProgram(const QString &program)
    {
        if (::geteuid() != 0 || reachable(program, X_OK)) {
            m_path = program;
        } else if (const QString copy = copyWhereReachable(program, X_OK); !copy.isEmpty()) {
            m_path = copy;
        } else {
            m_reason = QStringLiteral("user %1 can reach neither %2 nor a copy in a temporary folder")
                           .arg(unprivilegedId)
                           .arg(program);
            return;
        }
        if (::geteuid() != 0)
            return;
        for (const char *variable : sanitizerVariables) {
            for (const QString &file : suppressionFiles(qEnvironmentVariable(variable))) {
                if (m_copies.contains(file) || reachable(file, R_OK))
                    continue;
                const QString copy = copyWhereReachable(file, R_OK);
                if (copy.isEmpty()) {
                    m_reason = QStringLiteral("user %1 cannot read %2").arg(unprivilegedId).arg(file);
                    m_path.clear();
                    return;
                }
                m_copies.insert(file, copy);
            }
        }
    }

    QString path() const { return m_path; }
    QString reason() const { return m_reason; }

    // env with each suppressions file the user cannot read replaced by its copy.
    QProcessEnvironment environment(QProcessEnvironment env) const
    {
        for (const char *variable : sanitizerVariables) {
            const QString name = QLatin1String(variable);
            if (!env.contains(name))
                continue;
            QString options = env.value(name);
            for (auto it = m_copies.begin(); it != m_copies.end(); ++it)
                options.replace(QLatin1String("suppressions=") + it.key(), QLatin1String("suppressions=") + it.value());
            env.insert(name, options);
        }
        return env;
    }

private:
    static constexpr const char *sanitizerVariables[] = {"TSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

    // The sanitizers take options apart at ':', ',' and blanks.
    static QStringList suppressionFiles(const QString &options)
    {
        QStringList files;
        static const QRegularExpression separators(QStringLiteral("[:,\\s]"));
        for (const QString &option : options.split(separators, Qt::SkipEmptyParts))
            if (option.startsWith(QLatin1String("suppressions=")) && option.size() > 13)
                files.append(option.mid(13));
        return files;
    }

    static bool reachable(const QString &path, int mode)
    {
        const QByteArray name = QFile::encodeName(path);
        return runUnprivileged([&name, mode] { return ::access(name.constData(), mode) == 0; });
    }

    // A copy of file in a temporary folder the user may enter, or empty.
    QString copyWhereReachable(const QString &file, int mode)
    {
        for (const QString &base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
            auto dir = std::make_unique<QTemporaryDir>(base + QLatin1String("/pondly-program-XXXXXX"));
            const QString copy = dir->filePath(QFileInfo(file).fileName());
            if (!dir->isValid() || ::chmod(QFile::encodeName(dir->path()).constData(), 0755) != 0
                || !QFile::copy(file, copy))
                continue;
            QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ReadOther | QFileDevice::ReadGroup);
            if (reachable(copy, mode)) {
                m_dirs.push_back(std::move(dir));
                return copy;
            }
        }
        return {};
    }

    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
    QMap<QString, QString> m_copies; // unreadable file -> its copy
    QString m_path;
    QString m_reason;
};
