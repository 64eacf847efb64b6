#include "ExportCommand.h"

#include "model/HistoryExport.h"
#include "model/StateFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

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
        return failure(2, QCoreApplication::translate("pondlyctl", "unknown export format \"%1\"; use markdown, csv or json")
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
    // A temporary file beside the target, renamed onto it when complete: a failure leaves
    // neither a partial export nor a changed old one.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(1, QCoreApplication::translate("pondlyctl", "cannot write %1: %2").arg(output, reason));
    }
    return {};
}

}
