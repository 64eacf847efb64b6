#include "ExportCommand.h"

#include "model/HistoryExport.h"
#include "model/StateFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExportCommand {

namespace {

Outcome failure(int code, const QString &error)
{
    return {code, error};
}

// The app's file, under any name that leads to it (a link, "..", a relative path).
bool isStateFile(const QString &output, const QString &dataFolder)
{
    const QString target = QFileInfo(output).canonicalFilePath();
    if (target.isEmpty())
        return false;
    for (const char *name : {"/Oxlet/state.json", "/Pondly/state.json"}) {
        if (QFileInfo(dataFolder + QLatin1String(name)).canonicalFilePath() == target)
            return true;
    }
    return false;
}

enum class InPlace { Written, Failed, Regular };

// Into a device, a FIFO or a pipe as it is: no temporary file beside it, no rename over it.
InPlace writeInPlace(const QString &output, const QByteArray &text, QString &reason)
{
    // No O_CREAT: whatever stands there now is written, and only that. A FIFO waits for its
    // reader, as a shell's redirection does.
    const int fd = ::open(QFile::encodeName(output).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = qt_error_string(errno);
        return InPlace::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        ::close(fd); // replaced by a regular file meanwhile: that one is replaced whole
        return InPlace::Regular;
    }
    const char *data = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reason = qt_error_string(n < 0 ? errno : EIO);
            ::close(fd);
            return InPlace::Failed;
        }
        data += n;
        left -= n;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        reason = qt_error_string(errno);
        return InPlace::Failed;
    }
    return InPlace::Written;
}

} // namespace

Outcome run(const QStringList &arguments, const QString &dataFolder, std::FILE *out)
{
    QCommandLineParser parser;
    const QCommandLineOption formatOption(QStringLiteral("format"), QString(), QStringLiteral("format"),
                                          QStringLiteral("markdown"));
    const QCommandLineOption outputOption(QStringLiteral("output"), QString(), QStringLiteral("file"));
    parser.addOption(formatOption);
    parser.addOption(outputOption);
    if (!parser.parse(QStringList{QStringLiteral("pondlyctl export")} + arguments))
        return failure(2, QCoreApplication::translate("pondlyctl", "export: %1 (see --help)").arg(parser.errorText()));
    if (!parser.positionalArguments().isEmpty())
        return failure(2, QCoreApplication::translate("pondlyctl", "export takes no argument but --format and --output (see --help)"));
    const auto format = HistoryExport::formatFromName(parser.value(formatOption));
    if (!format)
        return failure(2, QCoreApplication::translate("pondlyctl", "unknown export format \"%1\"; use markdown, csv, json or anki")
                              .arg(parser.value(formatOption)));
    const QString output = parser.value(outputOption);
    if (parser.isSet(outputOption) && output.isEmpty())
        return failure(2, QCoreApplication::translate("pondlyctl", "--output needs a file name"));

    if (dataFolder.isEmpty())
        return failure(1, QCoreApplication::translate("pondlyctl", "no data folder to find the history in (is HOME set?)"));
    const StateFile::Peek peek = StateFile::peek(dataFolder);
    switch (peek.outcome) {
    case StateFile::Peek::Outcome::Read:
        break;
    case StateFile::Peek::Outcome::Missing:
        return failure(1, QCoreApplication::translate("pondlyctl", "no Pondly history at %1").arg(peek.path));
    case StateFile::Peek::Outcome::Unreadable:
        return failure(1, QCoreApplication::translate("pondlyctl", "cannot read %1: %2").arg(peek.path, peek.reason));
    case StateFile::Peek::Outcome::NotAState:
        return failure(1, QCoreApplication::translate("pondlyctl", "cannot read %1: not a Pondly state file").arg(peek.path));
    }
    const QByteArray text = HistoryExport::write(*format, peek.state->history);

    if (output.isEmpty()) {
        if (std::fwrite(text.constData(), 1, size_t(text.size()), out) != size_t(text.size()) || std::fflush(out) != 0)
            return failure(1, QCoreApplication::translate("pondlyctl", "cannot write the history to standard output"));
        return {};
    }
    if (isStateFile(output, dataFolder))
        return failure(1, QCoreApplication::translate("pondlyctl", "%1 is Pondly's state file; export to another file").arg(output));
    const auto cannotWrite = [&output](const QString &reason) {
        return failure(1, QCoreApplication::translate("pondlyctl", "cannot write %1: %2").arg(output, reason));
    };
    // What the name leads to, links followed: /dev/stdout and >(cmd)'s /dev/fd/63 are pipes.
    struct stat info {};
    if (::stat(QFile::encodeName(output).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode))
            return cannotWrite(QCoreApplication::translate("pondlyctl", "it is a folder"));
        QString reason;
        switch (writeInPlace(output, text, reason)) {
        case InPlace::Written:
            return {};
        case InPlace::Failed:
            return cannotWrite(reason);
        case InPlace::Regular:
            break;
        }
    }
    // A regular file, or none yet: a temporary file beside it, renamed onto it when complete,
    // so a failure leaves neither a partial export nor a changed old one.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return cannotWrite(reason);
    }
    return {};
}

}
