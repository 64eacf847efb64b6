/*
 * Turns one command line into one exit status. An export is done at once from the state file. The
 * other verbs become a command text, a snapshot member to wait for and a waiting time; the command
 * is then broadcast on the session bus and the reply is read from the snapshot file the app puts
 * in place. A grade is unpacked from its reply, while other replies are printed as they came.
 * After an answer was recorded, the app is asked for its save status again and again until it is
 * saved, fails or takes too long.
 */
#include "AnswerOnDisk.h"
#include "ExportCommand.h"
#include "NotificationSender.h"
#include "SnapshotReader.h"
#include "shell/automation/AutomationProtocol.h"
#include "l10n/Translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {

// The help text and the noAnswer message both say 3 seconds in words, so they must change together
// with this value.
constexpr int answerTimeoutMs = 3000;
// A raw command may or may not answer; give it a moment, then go.
constexpr int rawCommandWaitMs = 1000;
// How long after sending an answer it may take to reach the disk before we say it has not;
// the app's reply itself waits up to AutomationHook::defaultSaveWaitMs of it.
constexpr int saveWaitMs = 5000;
// The pause between two questions about the save status.
constexpr int statusPollMs = 100;

// The help text promises these numbers to scripts. ExportCommand returns its own 0, 1 and 2 with
// the same meaning, and main passes them through.
enum ExitCode { Ok = 0, NoAnswer = 1, Usage = 2, NotSaved = 3 };

// Needed for export alone: options after the command reach main as plain arguments, and the parser
// in ExportCommand knows no help option. The place does not matter, so "export --output -h" shows
// the help too.
bool asksForHelp(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"));
}

// Hands the code back so that a caller can report and leave in one return statement. Messages go
// to standard error, which keeps standard output for replies.
int fail(const QString &message, int code)
{
    std::fprintf(stderr, "pondlyctl: %s\n", qPrintable(message));
    return code;
}

// Reads up to the end of input. No value means a failure, while empty input gives an empty string,
// which main then refuses as nothing to answer.
std::optional<QString> readStandardInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = in.readAll();
    // readAll returns what it got before an error, so without this test the first part of an
    // answer could be sent as if it were whole.
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

// Adds a line break only where the bytes do not end in one, so the shell prompt starts on a new
// line and the reply is otherwise unchanged.
void print(const QByteArray &snapshot)
{
    std::fwrite(snapshot.constData(), 1, size_t(snapshot.size()), stdout);
    if (!snapshot.endsWith('\n'))
        std::fputc('\n', stdout);
    // Into a pipe, standard output is buffered. After an answer the program may go on waiting for
    // the disk for seconds, and the reader should have the reply before that.
    std::fflush(stdout);
}

} // namespace

// The command line is checked in full before the bus is touched, so a usage error gives status 2
// whether or not there is a session bus.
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
        "                recorded). No browser is opened. Waits up to 5 seconds for the\n"
        "                answer to reach the disk. TEXT \"-\" reads the answer from\n"
        "                standard input (for answers longer than an argument may be).\n"
        "  status        Print whether every answer is on disk: saveStatus \"saved\",\n"
        "                \"saving\" or \"failing\", and saveError, the reason of a failure.\n"
        "  skip          Swap the current question for another. Prints nothing; the\n"
        "                app sends no reply, so success only means the request was sent.\n"
        "  grade         Print the model's verdict on the last answer as JSON; exit 1\n"
        "                saying why when there is none (not yet, grading, failed).\n"
        "  send RAW      Send RAW as the command, unchanged. Prints a snapshot if one\n"
        "                appears within 1 second; succeeds once sent either way.\n"
        "  export [--format markdown|csv|json|anki] [--output FILE]\n"
        "                Print every answer, or write them to FILE (a regular file is\n"
        "                replaced whole, and only once complete; a device, a FIFO or a\n"
        "                pipe is written as it is). Read from the state file,\n"
        "                Oxlet/state.json under $XDG_DATA_HOME (default ~/.local/share),\n"
        "                which is never changed; Pondly need not be running. Markdown by\n"
        "                default: one section per day, newest first. CSV and JSON: one\n"
        "                record per answer, oldest first, dates in ISO 8601 with the\n"
        "                local offset. Anki: notes for Anki's text import, question,\n"
        "                answer and tags (subject, verdict) separated by tabs.\n"
        "\n"
        "Exit status: 0 on success; 1 when there is no session bus or no app answered\n"
        "state, status or answer within 3 seconds, or export could not read the state\n"
        "file or write FILE; 2 for a usage error, or an answer that is blank or holds a\n"
        "NUL character; 3 when the answer was recorded but is not on disk yet (the\n"
        "reason on standard error; Pondly keeps it and retries).\n"
        "Options go before the command (export's own after it); everything after the\n"
        "command is taken as it is."));
    parser.addHelpOption();
    parser.addVersionOption();
    // The last argument is the default value, so parser.value gives a usable path when the option
    // is absent.
    const QCommandLineOption snapshotOption(
        QStringLiteral("snapshot"),
        QCoreApplication::translate("pondlyctl", "Read the reply from <path> (default %1).")
            .arg(QLatin1String(AutomationProtocol::defaultSnapshotPath)),
        QCoreApplication::translate("pondlyctl", "path"), QLatin1String(AutomationProtocol::defaultSnapshotPath));
    parser.addOption(snapshotOption);
    parser.addPositionalArgument(QCoreApplication::translate("pondlyctl", "command"),
                                 QCoreApplication::translate("pondlyctl", "state, answer TEXT, status, skip, grade, send RAW or export."),
                                 QCoreApplication::translate("pondlyctl", "command [argument]"));
    // An answer may start with "-"; only what comes before the command is an option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);

    // parse leaves errors, help and version to this code. process would end the program itself,
    // with status 1 for a bad option where the help text promises 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(QCoreApplication::translate("pondlyctl", "%1 (see --help)").arg(parser.errorText()), Usage);
    // addHelpOption registers help-all as well; it gets the same text.
    if (parser.isSet(QStringLiteral("help")) || parser.optionNames().contains(QLatin1String("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return Ok;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("pondlyctl %s\n", PONDLY_VERSION);
        return Ok;
    }

    // Parsing of options stops at the command, so "answer -5" arrives here as "answer" and "-5".
    const QStringList args = parser.positionalArguments();
    // value gives an empty string when there is no argument at all, which the branch for an empty
    // verb reports.
    const QString verb = args.value(0);
    // Handled before the bus is opened, since an export needs neither a session bus nor a running
    // app.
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
    // A new snapshot without this member is passed over by the reader, so a reply to some other
    // command is not taken for ours. Left empty, it accepts any new snapshot.
    QString requiredMember;
    // Zero means that no reply is waited for, as with skip.
    int waitMs = 0;
    // Decides what silence means: a failure for the verbs that set it, success for skip and send.
    bool mustAnswer = false;
    bool isAnswer = false;
    QString answerText;
    bool isGrade = false;
    // Each verb is matched together with its number of arguments. A known verb with the wrong
    // number falls through to the later branches, which say what is wrong, so those must stay
    // below the matching ones.
    if (verb == QLatin1String("grade") && args.size() == 1) {
        command = QLatin1String(AutomationProtocol::gradeCommand);
        requiredMember = QLatin1String(AutomationProtocol::gradeStatusKey);
        waitMs = answerTimeoutMs;
        mustAnswer = true;
        isGrade = true;
    } else if (verb == QLatin1String("state") && args.size() == 1) {
        command = QStringLiteral("state");
        requiredMember = QStringLiteral("bankCount");
        waitMs = answerTimeoutMs;
        mustAnswer = true;
    } else if (verb == QLatin1String("status") && args.size() == 1) {
        command = QLatin1String(AutomationProtocol::statusCommand);
        requiredMember = QLatin1String(AutomationProtocol::saveStatusKey);
        waitMs = answerTimeoutMs;
        mustAnswer = true;
    } else if (verb == QLatin1String("answer") && args.size() == 2) {
        QString answer = args.at(1);
        // Only a lone "-" means standard input. To answer with just that character, pipe it in.
        if (answer == QLatin1String("-")) {
            const std::optional<QString> in = readStandardInput();
            if (!in)
                return fail(QCoreApplication::translate("pondlyctl", "cannot read the answer from standard input"), NoAnswer);
            answer = *in;
        }
        // A string on the bus cannot hold U+0000: what follows it would be lost on the way.
        if (answer.contains(QChar(0)))
            return fail(QCoreApplication::translate("pondlyctl", "the answer holds a NUL character, which Pondly cannot take"),
                        Usage);
        // QString::trimmed takes off what the app does (every space, line and paragraph separator).
        if (answer.trimmed().isEmpty())
            return fail(QCoreApplication::translate("pondlyctl", "nothing to answer"), Usage);
        // These 7 characters count towards the app's limit, so the longest answer is
        // maxCommandLength less 7. Sizes are in UTF-16 units: an emoji outside the 16-bit range
        // counts as two.
        const QString prefix = QStringLiteral("answer:");
        // The app ignores longer commands: say so rather than wait for a reply that never comes.
        if (answer.size() > AutomationProtocol::maxCommandLength - prefix.size())
            return fail(QCoreApplication::translate("pondlyctl", "the answer is %1 characters long; Pondly takes at most %2")
                            .arg(answer.size())
                            .arg(AutomationProtocol::maxCommandLength - prefix.size()),
                        Usage);
        // The text goes out with its outer blanks. The trimmed copy is kept for
        // AnswerOnDisk::find, which compares it with the records for an exact match.
        command = prefix + answer;
        answerText = answer.trimmed();
        requiredMember = QStringLiteral("wouldOpen");
        waitMs = answerTimeoutMs;
        mustAnswer = true;
        isAnswer = true;
    } else if (verb == QLatin1String("skip") && args.size() == 1) {
        command = QStringLiteral("skip");
    } else if (verb == QLatin1String("send") && args.size() == 2) {
        // The text is neither checked nor trimmed, and requiredMember stays empty because nothing
        // is known about the reply.
        command = args.at(1);
        waitMs = rawCommandWaitMs;
    } else if (verb.isEmpty()) {
        return fail(QCoreApplication::translate("pondlyctl", "no command given (see --help)"), Usage);
    } else if (verb == QLatin1String("answer") || verb == QLatin1String("send")) {
        // Reached only with a wrong number of arguments. For example, an unquoted answer of three
        // words makes four arguments instead of two.
        return fail(QCoreApplication::translate("pondlyctl", "%1 takes exactly one argument; quote it").arg(verb), Usage);
    } else if (verb == QLatin1String("state") || verb == QLatin1String("status") || verb == QLatin1String("skip")
               || verb == QLatin1String("grade")) {
        return fail(QCoreApplication::translate("pondlyctl", "%1 takes no argument").arg(verb), Usage);
    } else {
        return fail(QCoreApplication::translate("pondlyctl", "unknown command \"%1\" (see --help)").arg(verb), Usage);
    }

    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail(QCoreApplication::translate("pondlyctl", "no session bus to reach Pondly on"), NoAnswer);
    const QString snapshotPath = parser.value(snapshotOption);
    // Sends one command and waits for its snapshot; nothing when none came. False: not sent.
    const auto exchange = [&](const QString &text, const QString &member, int ms,
                              std::optional<QByteArray> &reply) {
        // Each exchange has its own reader, so the snapshot that answered the last command counts
        // as old for the next one.
        SnapshotReader reader(snapshotPath, member);
        // Must come before the send. A quick app could otherwise replace the file first, and its
        // reply would be remembered as the old snapshot and never accepted.
        reader.markCurrent();
        if (!NotificationSender::send(bus, text))
            return false;
        // With no waiting time the reply stays empty and the result is still true. Callers can so
        // tell a command that was not sent from one that got no reply.
        reply = ms > 0 ? reader.waitForNew(QDeadlineTimer(ms)) : std::nullopt;
        return true;
    };
    const QString cannotSend = QCoreApplication::translate("pondlyctl", "could not send the command on the session bus");
    const QString noAnswer = QCoreApplication::translate("pondlyctl", "no answer from Pondly within 3 seconds; is it running?");

    // Started before the answer is sent, so the wait for the first reply uses up part of it: after
    // a reply that took 2 seconds, 3 are left for saving.
    const QDeadlineTimer saveDeadline(saveWaitMs);
    // Taken before the send, so that a record made from this command is not older than it. An
    // earlier record with the same text is told apart by this time.
    const qint64 sentAtMs = QDateTime::currentMSecsSinceEpoch();
    std::optional<QByteArray> snapshot;
    if (!exchange(command, requiredMember, waitMs, snapshot))
        return fail(cannotSend, NoAnswer);
    if (!snapshot)
        return mustAnswer ? fail(noAnswer, NoAnswer) : Ok;
    if (isGrade) {
        // A reply that is not a JSON object gives an empty object and so an empty status, which
        // ends at the last message of this block.
        const QJsonObject reply = QJsonDocument::fromJson(*snapshot).object();
        const QString status = reply.value(QLatin1String(AutomationProtocol::gradeStatusKey)).toString();
        if (status == QLatin1String(AutomationProtocol::gradedStatus)) {
            // Prints just the verdict object; the rest of the snapshot is left out.
            print(QJsonDocument(reply.value(QLatin1String(AutomationProtocol::gradeKey)).toObject()).toJson());
            return Ok;
        }
        if (status == QLatin1String(AutomationProtocol::gradingStatus))
            return fail(QCoreApplication::translate("pondlyctl", "no grade yet: the model is still grading the last answer"), NoAnswer);
        if (status == QLatin1String(AutomationProtocol::failedStatus))
            return fail(QCoreApplication::translate("pondlyctl", "no grade: grading failed: %1")
                            .arg(reply.value(QLatin1String(AutomationProtocol::gradeErrorKey)).toString()),
                        NoAnswer);
        // Covers a status that is none of the three above.
        return fail(QCoreApplication::translate("pondlyctl", "no grade yet for the last answer"), NoAnswer);
    }
    // Comes before the question of saving, so the caller has the title and address even when the
    // exit status turns out to be 3.
    print(*snapshot);
    if (!isAnswer)
        return Ok;

    // Nothing recorded, nothing to save.
    if (QJsonDocument::fromJson(*snapshot).object().value(QLatin1String("wouldOpen")).toString() == QLatin1String("nil"))
        return Ok;
    // The snapshot's members stay as they were; whether the answer is on disk is asked apart.
    for (;;) {
        // Fresh in each round, so a missing reply cannot be mistaken for the one before.
        std::optional<QByteArray> reply;
        if (!exchange(QLatin1String(AutomationProtocol::statusCommand),
                      QLatin1String(AutomationProtocol::saveStatusKey), answerTimeoutMs, reply))
            return fail(cannotSend, NoAnswer);
        // Silence is no proof that the answer is lost, so the state file is searched for a record
        // with this text made since the send, less the second that find allows.
        if (!reply) {
            // The app may have quit right after writing the answer: the file says.
            if (AnswerOnDisk::find(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), answerText,
                                   sentAtMs)) {
                // A note on standard error, so standard output still holds nothing but the
                // snapshot.
                std::fprintf(stderr, "pondlyctl: %s\n",
                             qPrintable(QCoreApplication::translate("pondlyctl", "the app quit; the answer is on disk")));
                return Ok;
            }
            return fail(QCoreApplication::translate("pondlyctl", "recorded, but Pondly did not say whether it is saved"),
                        NotSaved);
        }
        const QJsonObject status = QJsonDocument::fromJson(*reply).object();
        // An unreadable reply gives an empty string, which is treated like an answer still being
        // saved: the loop asks again until the deadline.
        const QString saveStatus = status.value(QLatin1String(AutomationProtocol::saveStatusKey)).toString();
        if (saveStatus == QLatin1String(AutomationProtocol::savedStatus))
            return Ok;
        // Ends at once with the app's reason instead of using up the remaining time.
        if (saveStatus == QLatin1String(AutomationProtocol::failingStatus))
            return fail(QCoreApplication::translate("pondlyctl", "recorded, but not saved yet: %1")
                            .arg(status.value(QLatin1String(AutomationProtocol::saveErrorKey)).toString()),
                        NotSaved);
        // Looked at only after a reply, so the status is asked at least once, even if the first
        // exchange was slow.
        if (saveDeadline.hasExpired())
            return fail(QCoreApplication::translate("pondlyctl", "recorded, but not saved yet: %1")
                            .arg(QCoreApplication::translate("pondlyctl", "saving is taking longer than usual")),
                        NotSaved);
        // Keeps the loop from flooding the bus: with quick replies, 5 seconds allow about 50
        // questions.
        QThread::msleep(statusPollMs);
    }
}
