// Writes the seed corpora into <folder>/<target>/ from real files: the state file a session
// saves after a few days of use, the shipped bank, the autostart entry the app registers,
// and the commands and answers the automation hook is sent.

#include "AutomationInput.h"
#include "engine/Session.h"
#include "engine/day/DaySession.h"
#include "engine/history/History.h"
#include "engine/login/XdgAutostartService.h"
#include "model/StateCodec.h"
#include "model/StateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Time stands still here until seedState moves now forward, so several days of use run in an
// instant and the records get the same dates in each run.
class SteppingClock final : public Clock
{
public:
    qint64 nowMSecsSinceEpoch() const override { return now; }
    qint64 now = 1741350615500; // 2025-03-07 12:30:15.5 UTC
};

// Stands in for the desktop's login items, so that the session made below can neither find nor
// change an entry of the user who runs the tool.
class NoLoginItems final : public LoginItemService
{
public:
    LoginItemStatus status() const override { return LoginItemStatus::NotRegistered; }
    bool registerItem() override { return false; }
    bool unregisterItem() override { return false; }
};

// Set by main from its argument before the first put, which builds its paths from it.
QString outFolder;
const QString bankFolder = QStringLiteral(PONDLY_SOURCE_DIR "/resources/questions");

// Creates the target's folder first, since opening a QFile for writing does not create missing
// folders. An older seed of the same name is replaced; the result is false when the file cannot be
// opened or takes fewer bytes than given.
bool put(const QString &target, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(outFolder + QLatin1Char('/') + target);
    QFile file(outFolder + QLatin1Char('/') + target + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Between them the texts hold blanks at both ends, line breaks, quotes, a backslash, a tab,
// accented and Greek letters and an emoji outside the 16-bit range, so the saved JSON has both
// escapes and long UTF-8 sequences.
const QStringList answers = {
    QStringLiteral("Mitochondria turn food into ATP; they carry their own DNA from an ancient bacterium."),
    QStringLiteral("  Die Französische Revolution begann 1789 — mit dem Sturm auf die Bastille.  "),
    QStringLiteral("Supply and demand meet where the price clears the market; taxes move the curve.\n\nAlso: elasticity."),
    QStringLiteral("Ἐν ἀρχῇ ἦν ὁ λόγος: \"in the beginning was the word\" \\ a tab\there 🙂"),
};

// Plays three days in a real session on a temporary data folder and copies its state file out
// along the way. The records returned are what seedHandOff builds its seeds from.
QList<AnswerRecord> seedState()
{
    // Declared before the session, so it is destroyed after it and the folder outlives its user.
    QTemporaryDir home;
    auto clock = std::make_shared<SteppingClock>();
    SessionEnvironment env;
    env.clock = clock;
    env.random = std::make_shared<SystemRandomSource>();
    env.loginItems = std::make_shared<NoLoginItems>();
    env.dataFolder = home.path();
    env.bankFolder = bankFolder;
    env.chatUrl = QStringLiteral("https://chatgpt.com/");
    const QString statePath = home.path() + QLatin1String("/Oxlet/state.json");

    Session session(env);
    DaySession &day = session.day();
    put(QStringLiteral("state"), QStringLiteral("first-day.json"), readAll(statePath));
    qsizetype n = 0;
    // n runs on from day to day, so the answers take turns across the whole history: the fifth one
    // submitted uses the first text again.
    for (int i = 0; i < 3; ++i) {
        day.skipQuestion();
        while (day.current())
            day.submitAnswer(answers.at(n++ % answers.size()));
        // The loop above ends when no question is current; one more is asked for and answered, so
        // the day also holds an extra answer.
        day.askAnother();
        day.submitAnswer(answers.at(n++ % answers.size()));
        put(QStringLiteral("state"), QStringLiteral("day-%1.json").arg(i), readAll(statePath));
        // A day and 1.234 seconds: from 12:30:15.500 the clock goes to 12:30:16.734 on the next
        // date, so the times differ in their milliseconds too. checkDay must come after this step,
        // or it would still see the old day.
        clock->now += 24LL * 3600 * 1000 + 1234;
        day.checkDay();
    }
    // The same file once the user gave verdicts: each kind, and none.
    if (auto state = StateCodec::decode(readAll(statePath))) {
        // Record 0 gets value 0, record 3 gets 3 and record 4 starts again at 0, so four records
        // are enough to show each value.
        for (qsizetype i = 0; i < state->history.size(); ++i)
            state->history[i].verdict = Verdict(i % 4);
        put(QStringLiteral("state"), QStringLiteral("with-verdicts.json"), StateCodec::encode(*state));
    }
    return session.history().records().toRecords();
}

void seedAutostart()
{
    // The service is given this folder as its home, so the entries are made here and not in the
    // user's own autostart folder.
    QTemporaryDir home;
    int n = 0;
    for (const QString &executable : {QStringLiteral("/usr/bin/pondly"),
                                     QStringLiteral("/opt/My Apps/pondly \"beta\"/bin/pondly"),
                                     QStringLiteral("/home/ana/100%/$HOME/`x`/back\\slash/pondly")}) {
        // The three paths go from plain to awkward: spaces and quotes, then percent, dollar,
        // backtick and backslash, which have a meaning of their own in the Exec line of a desktop
        // entry. n rises only for an entry that was registered, so the numbers have no gaps.
        XdgAutostartService service(home.path(), executable);
        if (service.registerItem())
            put(QStringLiteral("autostart"), QStringLiteral("entry-%1.desktop").arg(n++), readAll(service.entryPath()));
    }
}

void seedHandOff(const QList<AnswerRecord> &history)
{
    int n = 0;
    for (const AnswerRecord &r : history) {
        FuzzWriter w;
        // True for records 2, 5, 8 and so on. Those start with byte 2 and carry an address as a
        // fourth chunk; the others start with 0 and end after the answer.
        const bool ownAddress = n % 3 == 2;
        w.byte(ownAddress ? 2 : 0).chunk(r.subject.toUtf8()).chunk(r.question.toUtf8()).chunk(r.answer.toUtf8());
        if (ownAddress)
            w.chunk("https://chat.example:8443/c/new?model=x#top");
        put(QStringLiteral("handoff"), QStringLiteral("answer-%1").arg(n++), w.bytes());
    }
}

void seedAutomation()
{
    using namespace AutomationInput;
    int n = 0;
    // Post(name, v object, a{sv} userInfo) with the command under "cmd", as pondlyctl sends it,
    // and with the command as the object.
    for (const QByteArray &answer : {QByteArray(), QByteArray("  It is 42, give or take."), QByteArray("é")}) {
        // The word goes into the seed as its index in commandWords(), not as text.
        for (quint8 word = 0; word < quint8(commandWords().size()); ++word) {
            for (quint8 bus = 0; bus < 2; ++bus) {
                FuzzWriter cmd;
                cmd.byte(bus).byte(3).byte(NotificationName);
                cmd.byte(Variant).byte(Text).chunk(QByteArray());
                cmd.byte(Map).byte(1).byte(1).byte(Command).byte(word).chunk(answer);
                // Both kinds of seed share n and are written in pairs, so cmd files get even
                // numbers and object files odd ones: cmd-0, object-1, cmd-2.
                put(QStringLiteral("automation"), QStringLiteral("cmd-%1").arg(n++), cmd.bytes());

                FuzzWriter object;
                object.byte(bus).byte(3).byte(NotificationName);
                object.byte(Variant).byte(Command).byte(word).chunk(answer);
                object.byte(Map).byte(1).byte(1).byte(Int32).word(7);
                put(QStringLiteral("automation"), QStringLiteral("object-%1").arg(n++), object.bytes());
            }
        }
        if (!answer.isEmpty())
            continue;
        // Built in the pass with the empty answer alone, as nothing in it depends on the answer.
        // It has a StringMap where the seeds above have a Map.
        FuzzWriter refused;
        refused.byte(1).byte(3).byte(NotificationName).byte(Variant).byte(Text).chunk("state");
        refused.byte(StringMap).byte(1).byte(1).chunk("state");
        put(QStringLiteral("automation"), QStringLiteral("string-map"), refused.bytes());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    outFolder = QString::fromLocal8Bit(argv[1]);

    const QList<AnswerRecord> history = seedState();
    // Without records there would be no hand-off seeds, so the run stops with status 1. The state
    // seeds are already written by then.
    if (history.isEmpty()) {
        std::fprintf(stderr, "fuzz_seeds: the session recorded nothing; is the bank at %s?\n", qPrintable(bankFolder));
        return 1;
    }
    // The question files keep their own names in the corpus.
    for (const QString &name : QDir(bankFolder).entryList({QStringLiteral("*.json")}, QDir::Files))
        put(QStringLiteral("bank"), name, readAll(bankFolder + QLatin1Char('/') + name));
    seedAutostart();
    seedHandOff(history);
    seedAutomation();
    return 0;
}
