#include "ExportCommand.h"
#include "NotificationSender.h"
#include "SnapshotReader.h"
#include "shell/automation/AutomationProtocol.h"
#include "l10n/Translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int answerTimeoutMs = 3000;
// A raw command may or may not answer; give it a moment, then go.
constexpr int rawCommandWaitMs = 1000;

enum ExitCode { Ok = 0, NoAnswer = 1, Usage = 2 };

bool asksForHelp(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"));
}

int fail(const QString &message, int code)
{
    std::fprintf(stderr, "pondlyctl: %s\n", qPrintable(message));
    return code;
}

void print(const QByteArray &snapshot)
{
    std::fwrite(snapshot.constData(), 1, size_t(snapshot.size()), stdout);
    if (!snapshot.endsWith('\n'))
        std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pondlyctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PONDLY_VERSION));
    const Translations translations;

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("pondlyctl",
        "Drives a running Pondly through its automation hook on the session bus, and\n"
        "exports the history of answers.\n"
        "\n"
        "Commands:\n"
        "  state         Print the app's state (menu title, current question, counts).\n"
        "  answer TEXT   Answer the current question with TEXT and print the menu title\n"
        "                and the address the answer would open (\"nil\" when nothing was\n"
        "                recorded). No browser is opened.\n"
        "  skip          Swap the current question for another. Prints nothing; the\n"
        "                app sends no reply, so success only means the request was sent.\n"
        "  send RAW      Send RAW as the command, unchanged. Prints a snapshot if one\n"
        "                appears within 1 second; succeeds once sent either way.\n"
        "  export [--format markdown|csv|json] [--output FILE]\n"
        "                Print every answer, or write them to FILE (replaced whole, and\n"
        "                only once complete). Read from the state file, Oxlet/state.json\n"
        "                under $XDG_DATA_HOME (default ~/.local/share), which is never\n"
        "                changed; Pondly need not be running. Markdown by default: one\n"
        "                section per day, newest first. CSV and JSON: one record per\n"
        "                answer, oldest first, dates in ISO 8601 with the local offset.\n"
        "\n"
        "Exit status: 0 on success; 1 when there is no session bus or no app answered\n"
        "state or answer within 3 seconds, or export could not read the state file or\n"
        "write FILE; 2 for a usage error.\n"
        "Options go before the command (export's own after it); everything after the\n"
        "command is taken as it is."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption snapshotOption(
        QStringLiteral("snapshot"),
        QCoreApplication::translate("pondlyctl", "Read the reply from <path> (default %1).")
            .arg(QLatin1String(AutomationProtocol::defaultSnapshotPath)),
        QCoreApplication::translate("pondlyctl", "path"), QLatin1String(AutomationProtocol::defaultSnapshotPath));
    parser.addOption(snapshotOption);
    parser.addPositionalArgument(QCoreApplication::translate("pondlyctl", "command"),
                                 QCoreApplication::translate("pondlyctl", "state, answer TEXT, skip, send RAW or export."),
                                 QCoreApplication::translate("pondlyctl", "command [argument]"));
    // An answer may start with "-"; only what comes before the command is an option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);

    if (!parser.parse(QCoreApplication::arguments()))
        return fail(QCoreApplication::translate("pondlyctl", "%1 (see --help)").arg(parser.errorText()), Usage);
    if (parser.isSet(QStringLiteral("help")) || parser.optionNames().contains(QLatin1String("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return Ok;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("pondlyctl %s\n", PONDLY_VERSION);
        return Ok;
    }

    const QStringList args = parser.positionalArguments();
    const QString verb = args.value(0);
    if (verb == QLatin1String("export")) {
        if (asksForHelp(args.mid(1))) {
            std::fputs(qPrintable(parser.helpText()), stdout);
            return Ok;
        }
        const ExportCommand::Outcome outcome = ExportCommand::run(
            args.mid(1), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), stdout);
        return outcome.exitCode == 0 ? Ok : fail(outcome.error, outcome.exitCode);
    }
    QString command;
    QString requiredMember;
    int waitMs = 0;
    bool mustAnswer = false;
    if (verb == QLatin1String("state") && args.size() == 1) {
        command = QStringLiteral("state");
        requiredMember = QStringLiteral("bankCount");
        waitMs = answerTimeoutMs;
        mustAnswer = true;
    } else if (verb == QLatin1String("answer") && args.size() == 2) {
        command = QStringLiteral("answer:") + args.at(1);
        requiredMember = QStringLiteral("wouldOpen");
        waitMs = answerTimeoutMs;
        mustAnswer = true;
    } else if (verb == QLatin1String("skip") && args.size() == 1) {
        command = QStringLiteral("skip");
    } else if (verb == QLatin1String("send") && args.size() == 2) {
        command = args.at(1);
        waitMs = rawCommandWaitMs;
    } else if (verb.isEmpty()) {
        return fail(QCoreApplication::translate("pondlyctl", "no command given (see --help)"), Usage);
    } else if (verb == QLatin1String("answer") || verb == QLatin1String("send")) {
        return fail(QCoreApplication::translate("pondlyctl", "%1 takes exactly one argument; quote it").arg(verb), Usage);
    } else if (verb == QLatin1String("state") || verb == QLatin1String("skip")) {
        return fail(QCoreApplication::translate("pondlyctl", "%1 takes no argument").arg(verb), Usage);
    } else {
        return fail(QCoreApplication::translate("pondlyctl", "unknown command \"%1\" (see --help)").arg(verb), Usage);
    }

    SnapshotReader reader(parser.value(snapshotOption), requiredMember);
    reader.markCurrent();

    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail(QCoreApplication::translate("pondlyctl", "no session bus to reach Pondly on"), NoAnswer);
    if (!NotificationSender::send(bus, command))
        return fail(QCoreApplication::translate("pondlyctl", "could not send the command on the session bus"), NoAnswer);
    if (waitMs == 0)
        return Ok;

    if (const auto snapshot = reader.waitForNew(QDeadlineTimer(waitMs))) {
        print(*snapshot);
        return Ok;
    }
    if (mustAnswer)
        return fail(QCoreApplication::translate("pondlyctl", "no answer from Pondly within 3 seconds; is it running?"),
                    NoAnswer);
    return Ok;
}
