// The automation hook without a bus: command table, signal unpacking, snapshots and the
// snapshot file. The end-to-end tests drive the same code through the session bus.

#include "support/SessionParts.h"
#include "shell/automation/AutomationCommand.h"
#include "shell/automation/AutomationHook.h"
#include "shell/automation/AutomationProtocol.h"
#include "shell/automation/Snapshot.h"
#include "shell/automation/SnapshotFile.h"
#include "support/FakeStateWriter.h"
#include "support/StoreHistory.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using Kind = AutomationCommand::Kind;

namespace {

// In the order the snapshot must list them, since the comparison is of whole lists.
const QStringList tenSubjects{
    QStringLiteral("biology"), QStringLiteral("history"), QStringLiteral("philosophy"),
    QStringLiteral("religion"), QStringLiteral("finance"), QStringLiteral("economics"),
    QStringLiteral("markets"), QStringLiteral("physics"), QStringLiteral("psychology"),
    QStringLiteral("geography")};

// Kept in alphabetical order, because QJsonObject::keys() returns its keys sorted and the lists
// are compared as they stand. The text test also walks this list to check the order of the
// members.
const QStringList fullKeys{
    QStringLiteral("bankCount"), QStringLiteral("currentQuestion"), QStringLiteral("currentSubject"),
    QStringLiteral("historyCount"), QStringLiteral("menuTitle"), QStringLiteral("remaining"),
    QStringLiteral("subjects")};

// The three key lists share no complete set, so comparing keys() tells which kind of reply the
// snapshot file holds at the moment.
const QStringList answerKeys{QStringLiteral("menuTitle"), QStringLiteral("wouldOpen")};
const QStringList statusKeys{QStringLiteral("saveError"), QStringLiteral("saveStatus")};

// The order is that of the signal's arguments: name, object, user info. Plain variants are taken
// so that the tables can put a wrong type in each place.
QVariantList postArguments(const QVariant &name, const QVariant &object, const QVariant &userInfo)
{
    return {name, object, userInfo};
}

// The object has to arrive inside a QDBusVariant; the row "object not a variant" shows that the
// bare value is refused.
QVariant wrapped(const QVariant &value)
{
    return QVariant::fromValue(QDBusVariant(value));
}

const QVariant ourName = QString::fromLatin1(AutomationProtocol::debugNotificationName);

// When lstat() fails, exists stays false and info stays zeroed, so check exists before reading
// info.
struct LStat
{
    bool exists = false;
    struct stat info {};
};

// Uses lstat() and not stat(): a link at the path must be seen as the link itself, and a dangling
// one must still count as existing.
LStat lstatPath(const QString &path)
{
    LStat result;
    result.exists = ::lstat(QFile::encodeName(path).constData(), &result.info) == 0;
    return result;
}

QStringList leftovers(const QString &folder)
{
    // The temporary files are hidden; anything but the snapshot and the planted files is one.
    return QDir(folder).entryList({QStringLiteral(".snapshot.json.*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// Three subjects of three questions: enough for a day and a replacement pool.
struct HookFixture : StoreFixture
{
    // The clock and the banks are set before the Session is made, so its day is drawn from these
    // nine questions at a known time.
    HookFixture()
    {
        clock->now = march7Noon;
        writeBank(QStringLiteral("biology"), {QStringLiteral("B0?"), QStringLiteral("B1?"), QStringLiteral("B2?")});
        writeBank(QStringLiteral("history"), {QStringLiteral("H0?"), QStringLiteral("H1?"), QStringLiteral("H2?")});
        writeBank(QStringLiteral("physics"), {QStringLiteral("P0?"), QStringLiteral("P1?"), QStringLiteral("P2?")});
        store = std::make_unique<Session>(environment());
    }
    QString snapshotPath() const { return dir.path() + QLatin1String("/snapshot.json"); }

    // Held by pointer so that a test can put a Session with another environment in its place, as
    // the tests with a fake writer do.
    std::unique_ptr<Session> store;
};

// Text that does not parse as a JSON object gives an object without keys, so a damaged snapshot
// fails the key comparison.
QJsonObject readSnapshot(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

} // namespace

class TestAutomation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandTable_data();
    void commandTable();

    void unpacking_data();
    void unpacking();
    void onlyThePostSignalCounts();

    void fullSnapshot();
    void fullSnapshotWhenDone();
    void answerSnapshot();
    void snapshotTextIsSortedAndIndented();

    void replaceWhateverStandsThere_data();
    void replaceWhateverStandsThere();
    void replaceFailsQuietly_data();
    void replaceFailsQuietly();
    void unwritableFolderFailsQuietly();

    void hookRunsCommands_data();
    void hookRunsCommands();
    void hookQueuesTheCommand();
    void answerSnapshotReplacesState();
    void answerSnapshotWaitsForItsWrite_data();
    void answerSnapshotWaitsForItsWrite();
    void hungWriteHoldsNoReplyForLong_data();
    void hungWriteHoldsNoReplyForLong();
    void hookWithoutBus();
};

void TestAutomation::commandTable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("answer");

    // A command has to match exactly. The rows around it change one thing each: case, a space on
    // either side, a line feed, an argument.
    QTest::newRow("state") << QStringLiteral("state") << Kind::State << QString();
    QTest::newRow("State") << QStringLiteral("State") << Kind::None << QString();
    QTest::newRow("leading space state") << QStringLiteral(" state") << Kind::None << QString();
    QTest::newRow("state line feed") << QStringLiteral("state\n") << Kind::None << QString();
    QTest::newRow("state with argument") << QStringLiteral("state:x") << Kind::None << QString();
    QTest::newRow("status") << QStringLiteral("status") << Kind::Status << QString();
    QTest::newRow("Status") << QStringLiteral("Status") << Kind::None << QString();
    QTest::newRow("status line feed") << QStringLiteral("status\n") << Kind::None << QString();
    QTest::newRow("skip") << QStringLiteral("skip") << Kind::Skip << QString();
    QTest::newRow("SKIP") << QStringLiteral("SKIP") << Kind::None << QString();
    QTest::newRow("skip trailing space") << QStringLiteral("skip ") << Kind::None << QString();
    // Nothing after the colon is still an answer command. Whether such an answer is recorded is
    // decided later; hookRunsCommands() has the row for it.
    QTest::newRow("answer: empty") << QStringLiteral("answer:") << Kind::Answer << QString();
    // The parser hands the text on with its spaces and line feed. Trimming comes later: the hook
    // test sends "  my answer" and finds "my answer" in the history.
    QTest::newRow("answer: untouched")
        << QStringLiteral("answer:  x\n") << Kind::Answer << QStringLiteral("  x\n");
    QTest::newRow("answer: only first prefix dropped")
        << QStringLiteral("answer:answer:y") << Kind::Answer << QStringLiteral("answer:y");
    QTest::newRow("answer: non-ASCII")
        << QStringLiteral("answer:Ærø – 日本") << Kind::Answer << QStringLiteral("Ærø – 日本");
    QTest::newRow("answerx") << QStringLiteral("answerx") << Kind::None << QString();
    QTest::newRow("answer without colon") << QStringLiteral("answer") << Kind::None << QString();
    QTest::newRow("Answer:") << QStringLiteral("Answer:x") << Kind::None << QString();
    QTest::newRow("space before answer:") << QStringLiteral(" answer:x") << Kind::None << QString();
    QTest::newRow("empty") << QString() << Kind::None << QString();

    // The limit covers the whole command, prefix included. "answer:" has 7 characters, so
    // maxLength - 7 letters fill it exactly.
    const QString longest = QStringLiteral("answer:")
        + QString(AutomationCommand::maxLength - 7, QLatin1Char('a'));
    QTest::newRow("longest answer") << longest << Kind::Answer << longest.mid(7);
    // One character over the limit makes the command unknown; it is not cut down to fit.
    QTest::newRow("huge answer ignored") << longest + QLatin1Char('a') << Kind::None << QString();
}

void TestAutomation::commandTable()
{
    QFETCH(QString, command);
    QFETCH(Kind, kind);
    QFETCH(QString, answer);

    const AutomationCommand parsed = AutomationCommand::parse(command);
    QCOMPARE(parsed.kind, kind);
    // Checked for unknown commands as well: their answer must be empty.
    QCOMPARE(parsed.answer, answer);
}

void TestAutomation::unpacking_data()
{
    QTest::addColumn<QVariantList>("arguments");
    // Separates two outcomes that both lack a command: false is a signal that is not ours at all,
    // true with an empty command is our signal without a usable string.
    QTest::addColumn<bool>("isOurs");
    QTest::addColumn<QString>("command");

    // One usable "cmd", one of the wrong type and one map without the key. The rows combine them
    // with different objects to show which source is taken.
    const QVariantMap cmdState{{QStringLiteral("cmd"), QStringLiteral("state")}};
    const QVariantMap cmdNumber{{QStringLiteral("cmd"), 7}};
    const QVariantMap noCmd{{QStringLiteral("other"), QStringLiteral("state")}};

    // Where the command comes from.
    QTest::newRow("cmd string")
        << postArguments(ourName, wrapped(QString()), cmdState) << true << QStringLiteral("state");
    // Both sources hold a valid command, "state" and "skip", so the result shows that the user
    // info comes first.
    QTest::newRow("cmd string wins over object")
        << postArguments(ourName, wrapped(QStringLiteral("skip")), cmdState) << true << QStringLiteral("state");
    // A "cmd" of the wrong type counts as absent and the object is used instead; the 7 is not
    // turned into text.
    QTest::newRow("cmd number, object string")
        << postArguments(ourName, wrapped(QStringLiteral("state")), cmdNumber) << true << QStringLiteral("state");
    QTest::newRow("no cmd, object string")
        << postArguments(ourName, wrapped(QStringLiteral("skip")), noCmd) << true << QStringLiteral("skip");
    QTest::newRow("cmd number, object number")
        << postArguments(ourName, wrapped(3), cmdNumber) << true << QString();
    // QVariant::toString() would turn a list of exactly one string into that string, here "state".
    // The empty result expected shows that the type itself is checked, not whether a conversion is
    // possible.
    QTest::newRow("empty user info, object list")
        << postArguments(ourName, wrapped(QStringList{QStringLiteral("state")}), QVariantMap())
        << true << QString();
    // The same trap as with the list: a byte array converts to a string readily, but must not be
    // taken for one.
    QTest::newRow("cmd bytes are not a string")
        << postArguments(ourName, wrapped(QString()),
                         QVariantMap{{QStringLiteral("cmd"), QByteArray("state")}})
        << true << QString();
    QTest::newRow("Cmd is another key")
        << postArguments(ourName, wrapped(QString()),
                         QVariantMap{{QStringLiteral("Cmd"), QStringLiteral("state")}})
        << true << QString();

    // Not our notification, or not its shape.
    QTest::newRow("other name")
        << postArguments(QStringLiteral("org.example.debug"), wrapped(QString()), cmdState) << false << QString();
    QTest::newRow("name differs in case")
        << postArguments(QString::fromLatin1(AutomationProtocol::debugNotificationName).toUpper(),
                         wrapped(QString()), cmdState)
        << false << QString();
    // The name has to be a string before it is compared, and the object and the map below are held
    // to their types in the same way.
    QTest::newRow("name is a number") << postArguments(1, wrapped(QString()), cmdState) << false << QString();
    QTest::newRow("object not a variant")
        << postArguments(ourName, QStringLiteral("state"), QVariantMap()) << false << QString();
    QTest::newRow("user info not a map")
        << postArguments(ourName, wrapped(QString()), QStringLiteral("state")) << false << QString();
    // Exactly three arguments are accepted. This row leaves out the user info, and the next adds a
    // fourth argument to three good ones.
    QTest::newRow("two arguments") << QVariantList{ourName, wrapped(QStringLiteral("state"))} << false << QString();
    QTest::newRow("four arguments")
        << QVariantList{ourName, wrapped(QString()), cmdState, 1} << false << QString();
    QTest::newRow("no arguments") << QVariantList() << false << QString();
}

void TestAutomation::unpacking()
{
    QFETCH(QVariantList, arguments);
    QFETCH(bool, isOurs);
    QFETCH(QString, command);

    const std::optional<QString> fromList = AutomationProtocol::commandFromArguments(arguments);
    QCOMPARE(fromList.has_value(), isOurs);
    // The optional may be read only when it holds a value; for a foreign signal the check above is
    // the whole test.
    if (isOurs)
        QCOMPARE(*fromList, command);

    // The same arguments, now inside a message with the right interface and member, must give the
    // same result as the bare list, including "not ours". The path is arbitrary, as it plays no
    // part in the match.
    QDBusMessage message = QDBusMessage::createSignal(
        QStringLiteral("/any/path"), QString::fromLatin1(AutomationProtocol::interfaceName),
        QString::fromLatin1(AutomationProtocol::memberName));
    message.setArguments(arguments);
    QCOMPARE(AutomationProtocol::commandFromMessage(message), fromList);
}

void TestAutomation::onlyThePostSignalCounts()
{
    // These arguments would be accepted in the right signal, so a refusal below can come only from
    // the message around them.
    const QVariantList arguments = postArguments(
        ourName, wrapped(QString()), QVariantMap{{QStringLiteral("cmd"), QStringLiteral("state")}});
    const QString interface = QString::fromLatin1(AutomationProtocol::interfaceName);
    const QString member = QString::fromLatin1(AutomationProtocol::memberName);

    // Each of the three messages is wrong in one respect: the member, the interface, or being a
    // method call instead of a signal.
    QDBusMessage otherMember = QDBusMessage::createSignal(QStringLiteral("/"), interface, QStringLiteral("Posted"));
    QDBusMessage otherInterface = QDBusMessage::createSignal(QStringLiteral("/"), QStringLiteral("org.example.X"), member);
    QDBusMessage methodCall = QDBusMessage::createMethodCall(QStringLiteral("org.pondly.Pondly"),
                                                             QStringLiteral("/"), interface, member);
    for (QDBusMessage *message : {&otherMember, &otherInterface, &methodCall}) {
        message->setArguments(arguments);
        QVERIFY(!AutomationProtocol::commandFromMessage(*message));
    }
}

void TestAutomation::fullSnapshot()
{
    HookFixture f;
    // Taken before the snapshot as the expected value, since which question comes first is up to
    // the day's draw.
    const std::optional<Question> current = f.store->day().current();
    QVERIFY(current);

    const QJsonObject snapshot = Snapshot::full(*f.store);
    QCOMPARE(snapshot.keys(), fullKeys);
    // Three banks of three questions each: 3 x 3 = 9.
    QCOMPARE(snapshot.value(QLatin1String("bankCount")).toInteger(), 9);
    QCOMPARE(snapshot.value(QLatin1String("currentQuestion")).toString(), current->text);
    QCOMPARE(snapshot.value(QLatin1String("currentSubject")).toString(), current->subject);
    QCOMPARE(snapshot.value(QLatin1String("historyCount")).toInteger(), 0);
    QCOMPARE(snapshot.value(QLatin1String("menuTitle")).toString(), QStringLiteral("???"));
    QCOMPARE(snapshot.value(QLatin1String("remaining")).toInteger(), 3);
    // Seven of the ten bank files are missing; the list is fixed all the same.
    QCOMPARE(snapshot.value(QLatin1String("subjects")).toVariant().toStringList(), tenSubjects);
}

void TestAutomation::fullSnapshotWhenDone()
{
    HookFixture f;
    // Answers until no question is left. The check inside also keeps the loop finite: an answer
    // that is refused would leave the same question current for ever.
    while (f.store->day().current())
        QVERIFY(!f.store->day().submitAnswer(QStringLiteral("an answer")).isEmpty());

    const QJsonObject snapshot = Snapshot::full(*f.store);
    QCOMPARE(snapshot.value(QLatin1String("remaining")).toInteger(), 0);
    QCOMPARE(snapshot.value(QLatin1String("menuTitle")).toString(), QStringLiteral("✓"));
    QCOMPARE(snapshot.value(QLatin1String("historyCount")).toInteger(), 3);
    // Present and empty, not missing.
    QVERIFY(snapshot.value(QLatin1String("currentQuestion")).isString());
    // toString() gives an empty string for a missing member too, so this comparison needs the
    // isString() check before it.
    QCOMPARE(snapshot.value(QLatin1String("currentQuestion")).toString(), QString());
    QVERIFY(snapshot.value(QLatin1String("currentSubject")).isString());
    QCOMPARE(snapshot.value(QLatin1String("currentSubject")).toString(), QString());
}

void TestAutomation::answerSnapshot()
{
    // Without an address the member is the text "nil", not a JSON null and not left out, so the
    // set of keys stays the same.
    const QJsonObject none = Snapshot::answer(QStringLiteral("??"), QUrl());
    QCOMPARE(none.keys(), answerKeys);
    QCOMPARE(none.value(QLatin1String("menuTitle")).toString(), QStringLiteral("??"));
    QCOMPARE(none.value(QLatin1String("wouldOpen")).toString(), QStringLiteral("nil"));

    // The address stays as encoded as it was built: escapes are not decoded for display.
    const QString address = QStringLiteral("https://chat.example/?q=Subject%3A%20history%0A%E2%80%93");
    // The address holds an escaped colon, spaces, a line feed and a dash. Comparing with the
    // string it was built from shows that none of them was decoded on the way.
    const QJsonObject some = Snapshot::answer(QStringLiteral("✓"), QUrl(address, QUrl::StrictMode));
    QCOMPARE(some.value(QLatin1String("wouldOpen")).toString(), address);
}

void TestAutomation::snapshotTextIsSortedAndIndented()
{
    HookFixture f;
    const QByteArray text = Snapshot::toJson(Snapshot::full(*f.store));

    // Starts at -1 so that the first key may stand anywhere, while a missing key, for which
    // indexOf() gives -1, still fails the "greater than" check.
    qsizetype last = -1;
    for (const QString &key : fullKeys) {
        // The quotes and the colon are part of the search, so a value that happens to contain a
        // key's name is not mistaken for the member.
        const qsizetype at = text.indexOf('"' + key.toUtf8() + "\":");
        QVERIFY2(at > last, qPrintable(key));
        last = at;
    }
    // One member per line, indented.
    const QList<QByteArray> lines = text.split('\n');
    for (const QString &key : fullKeys) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QByteArray &l) {
            return l.contains('"' + key.toUtf8() + "\":");
        });
        // Has to come before the line is read: find_if() returns end() when no line holds the key.
        QVERIFY(line != lines.end());
        QVERIFY(line->startsWith(' '));
    }
    // Compares with a second snapshot, which holds because nothing changes the Session in between.
    QCOMPARE(QJsonDocument::fromJson(text).object(), Snapshot::full(*f.store));
}

void TestAutomation::replaceWhateverStandsThere_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("nothing") << QString();
    QTest::newRow("regular file of another mode") << QStringLiteral("file");
    QTest::newRow("link to a file") << QStringLiteral("symlink");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
    QTest::newRow("hard link") << QStringLiteral("hardlink");
}

// Plants something at the snapshot's path, replaces it, and checks that the result is a new
// private file and that whatever the planted entry led to is untouched. An empty "planted" matches
// no branch and leaves the path free.
void TestAutomation::replaceWhateverStandsThere()
{
    QFETCH(QString, planted);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("snapshot.json"));
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    const QByteArray victimBytes("keep me\n");
    QVERIFY(writeFile(victim, victimBytes));
    const QByteArray p = QFile::encodeName(path);
    const QByteArray v = QFile::encodeName(victim);

    if (planted == QLatin1String("file")) {
        QVERIFY(writeFile(path, "old"));
        // Set explicitly, so that the old mode does not depend on the umask. It differs from the
        // 0600 expected later, which shows that the mode is not taken over from the old file.
        QVERIFY(::chmod(p.constData(), 0644) == 0);
    } else if (planted == QLatin1String("symlink")) {
        // Writing through this link would overwrite the victim file.
        QVERIFY(::symlink(v.constData(), p.constData()) == 0);
    } else if (planted == QLatin1String("dangling")) {
        // Opening this link for writing with creation allowed would make the file "nowhere", which
        // is why its absence is checked at the end.
        QVERIFY(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("nowhere"))).constData(), p.constData()) == 0);
    } else if (planted == QLatin1String("hardlink")) {
        // Both names share one inode here, so truncating and rewriting the file in place would
        // change the victim as well.
        QVERIFY(::link(v.constData(), p.constData()) == 0);
    }
    const LStat before = lstatPath(path);

    const QByteArray bytes("{\n    \"menuTitle\": \"?\"\n}\n");
    QVERIFY(SnapshotFile::replace(path, bytes));

    const LStat after = lstatPath(path);
    QVERIFY(after.exists);
    QVERIFY(S_ISREG(after.info.st_mode));
    // The mask keeps the set-id and sticky bits in view too: the mode must be read and write for
    // the owner and nothing else.
    QCOMPARE(after.info.st_mode & 07777, mode_t(0600));
    // A single link means that the new file does not share its content with the victim, which
    // matters in the hard link row.
    QCOMPARE(after.info.st_nlink, nlink_t(1));
    // Another inode shows that the entry was replaced rather than rewritten. For the link rows the
    // old inode is that of the link itself; with nothing planted there is none to compare.
    if (before.exists)
        QVERIFY(after.info.st_ino != before.info.st_ino);
    QCOMPARE(readFile(path), bytes);

    QCOMPARE(readFile(victim), victimBytes);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    // The temporary file must be gone after a success as well, not just after a failure.
    QCOMPARE(leftovers(dir.path()), QStringList());
}

void TestAutomation::replaceFailsQuietly_data()
{
    QTest::addColumn<QString>("occupant");
    QTest::newRow("folder missing") << QStringLiteral("no folder");
    QTest::newRow("a folder stands at the path") << QStringLiteral("folder");
    QTest::newRow("path names a folder") << QStringLiteral("trailing slash");
}

// "Quietly" means that replace() returns false and leaves both the occupant and the folder as they
// were, without a temporary file left behind.
void TestAutomation::replaceFailsQuietly()
{
    QFETCH(QString, occupant);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("snapshot.json"));
    if (occupant == QLatin1String("no folder")) {
        path = dir.filePath(QStringLiteral("missing/snapshot.json"));
    } else if (occupant == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
        // With a file in it, the folder shows below that it was neither emptied nor removed to
        // make room.
        QVERIFY(writeFile(path + QLatin1String("/inside"), "x"));
    } else {
        // The path ends in a slash and so has no file name to write to.
        path = dir.path() + QLatin1Char('/');
    }

    QVERIFY(!SnapshotFile::replace(path, "{}"));
    if (occupant == QLatin1String("folder"))
        QCOMPARE(readFile(path + QLatin1String("/inside")), QByteArray("x"));
    QCOMPARE(leftovers(dir.path()), QStringList());
}

// Checks that a folder without write permission gives a plain failure and keeps the old snapshot.
void TestAutomation::unwritableFolderFailsQuietly()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + QLatin1String("/snapshot.json"), "old"));
    handOver(dir.path());
    // Reading and entering stay allowed, so the old content and the list of leftovers can still be
    // checked; creating or renaming entries is not.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);

    // Permission bits do not stop root, so the check runs without privileges; otherwise replace()
    // would succeed when the tests run as root. The three conditions are joined into one result,
    // which is judged outside.
    const bool verdict = runUnprivileged([&] {
        return !SnapshotFile::replace(folder + QLatin1String("/snapshot.json"), "{}")
            && readFile(folder + QLatin1String("/snapshot.json")) == "old"
            && leftovers(folder).isEmpty();
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // Comes after the mode is restored: QVERIFY returns at once on failure, and the temporary
    // folder could not then be cleaned out with a locked folder inside.
    QVERIFY(verdict);
}

void TestAutomation::hookRunsCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("snapshotKeys"); // empty: nothing written
    // How many records the command adds, which equals the size of the history because the fixture
    // starts without any.
    QTest::addColumn<int>("newRecords");
    QTest::addColumn<bool>("currentChanges");

    QTest::newRow("state") << QStringLiteral("state") << fullKeys << 0 << false;
    QTest::newRow("status") << QStringLiteral("status") << statusKeys << 0 << false;
    // The question changes, but the command sends no reply, so no snapshot file may appear.
    QTest::newRow("skip") << QStringLiteral("skip") << QStringList() << 0 << true;
    QTest::newRow("answer") << QStringLiteral("answer:  my answer") << answerKeys << 1 << true;
    // A blank answer still gets its reply, but nothing is recorded and the question stays.
    QTest::newRow("blank answer") << QStringLiteral("answer: \n\t") << answerKeys << 0 << false;
    QTest::newRow("empty answer") << QStringLiteral("answer:") << answerKeys << 0 << false;
    // The commands that the parser does not know must leave no trace at all: no file, no record,
    // no change of question.
    QTest::newRow("State") << QStringLiteral("State") << QStringList() << 0 << false;
    QTest::newRow(" state") << QStringLiteral(" state") << QStringList() << 0 << false;
    QTest::newRow("state line feed") << QStringLiteral("state\n") << QStringList() << 0 << false;
    QTest::newRow("answerx") << QStringLiteral("answerx") << QStringList() << 0 << false;
    QTest::newRow("empty") << QString() << QStringList() << 0 << false;
}

void TestAutomation::hookRunsCommands()
{
    QFETCH(QString, command);
    QFETCH(QStringList, snapshotKeys);
    QFETCH(int, newRecords);
    QFETCH(bool, currentChanges);

    HookFixture f;
    AutomationHook hook;
    hook.attach(*f.store);
    // Set before the first command, since the hook's own default is a fixed path in /tmp that
    // tests running side by side would share.
    hook.setSnapshotPath(f.snapshotPath());
    // A copy, so that it still holds the old question after the command has moved the day on.
    const Question before = *f.store->day().current();
    const QString titleBefore = f.store->day().statusText();

    hook.runCommand(command);

    QCOMPARE(historyOf(*f.store).size(), newRecords);
    QCOMPARE(f.store->day().current() != before, currentChanges);
    // An empty list of keys means that the file must not exist; otherwise its content is checked
    // below.
    QCOMPARE(QFileInfo::exists(f.snapshotPath()), !snapshotKeys.isEmpty());
    if (snapshotKeys.isEmpty())
        return;

    const QJsonObject snapshot = readSnapshot(f.snapshotPath());
    QCOMPARE(snapshot.keys(), snapshotKeys);
    if (snapshotKeys == statusKeys) {
        QCOMPARE(snapshot.value(QLatin1String("saveStatus")).toString(), QStringLiteral("saved"));
        QCOMPARE(snapshot.value(QLatin1String("saveError")).toString(), QString());
        return;
    }
    // Compared with the title after the command, so the reply must describe the new state, not the
    // one the command found.
    QCOMPARE(snapshot.value(QLatin1String("menuTitle")).toString(), f.store->day().statusText());
    if (snapshotKeys != answerKeys)
        return;
    const QString wouldOpen = snapshot.value(QLatin1String("wouldOpen")).toString();
    // A refused answer replies with "nil" and the title it found; a recorded one replies with the
    // address of the chat it would open.
    if (newRecords == 0) {
        QCOMPARE(wouldOpen, QStringLiteral("nil"));
        QCOMPARE(f.store->day().statusText(), titleBefore);
    } else {
        QVERIFY(wouldOpen.startsWith(f.chatUrl + QLatin1String("?q=")));
        // The command carried two spaces before the text, so the answer is trimmed between the
        // parser and the history.
        QCOMPARE(historyOf(*f.store).last().answer, QStringLiteral("my answer"));
        QCOMPARE(f.store->day().statusText(), QStringLiteral("??"));
    }
}

void TestAutomation::hookQueuesTheCommand()
{
    HookFixture f;
    // As at start-up: the hook listens before the Session is made and attached.
    AutomationHook hook;
    hook.setSnapshotPath(f.snapshotPath());

    QDBusMessage message = QDBusMessage::createSignal(
        QStringLiteral("/"), QString::fromLatin1(AutomationProtocol::interfaceName),
        QString::fromLatin1(AutomationProtocol::memberName));
    // Appended in the order the unpacking expects: name, wrapped object, user info.
    message << ourName.toString() << wrapped(QString())
            << QVariantMap{{QStringLiteral("cmd"), QStringLiteral("state")}};
    // Delivered while no Session is attached yet, so the command must be kept until there is one
    // to run it on.
    hook.handleNotification(message);
    hook.attach(*f.store);

    // The command runs as a later step, not inside the delivery.
    QVERIFY(!QFileInfo::exists(f.snapshotPath()));
    // Runs the event loop until the file appears or the time allowed runs out; the queued command
    // needs that loop to be carried out.
    QTRY_VERIFY(QFileInfo::exists(f.snapshotPath()));
    QCOMPARE(readSnapshot(f.snapshotPath()).keys(), fullKeys);
}

// Both replies go to the same path. The second must replace the first as a whole: keys left over
// from "state" would show in the comparison.
void TestAutomation::answerSnapshotReplacesState()
{
    HookFixture f;
    AutomationHook hook;
    hook.attach(*f.store);
    hook.setSnapshotPath(f.snapshotPath());

    hook.runCommand(QStringLiteral("state"));
    QCOMPARE(readSnapshot(f.snapshotPath()).keys(), fullKeys);
    hook.runCommand(QStringLiteral("answer:x"));
    QCOMPARE(readSnapshot(f.snapshotPath()).keys(), answerKeys);
}

void TestAutomation::answerSnapshotWaitsForItsWrite_data()
{
    QTest::addColumn<QString>("failure");
    // The text is what the fake writer reports for the write; an empty one is a success. Both rows
    // expect the same replies, so a failed save must not swallow the answer's reply or those
    // behind it.
    QTest::newRow("the write succeeds") << QString();
    QTest::newRow("the write fails") << QStringLiteral("state.json: No space left on device");
}

void TestAutomation::answerSnapshotWaitsForItsWrite()
{
    QFETCH(QString, failure);
    HookFixture f;
    // Holds each write until finish() is called, which lets the test look at the hook while the
    // save is still under way.
    auto writer = std::make_shared<FakeStateWriter>();
    SessionEnvironment env = f.environment();
    env.writer = writer;
    f.store = std::make_unique<Session>(env); // on the day the first Session saved: no write
    AutomationHook hook;
    hook.attach(*f.store);
    hook.setSnapshotPath(f.snapshotPath());

    hook.runCommand(QStringLiteral("answer:x"));
    // A "state" behind it waits too, so the snapshots come in the order of their commands.
    hook.runCommand(QStringLiteral("state"));
    QVERIFY(!QFileInfo::exists(f.snapshotPath()));
    // One write for two commands: the answer asks for a save, while "state" merely waits behind
    // it.
    QCOMPARE(writer->pending(), 1);
    QVERIFY(writer->finish(failure));
    // Delivers what finish() has queued, without waiting for time to pass.
    QCoreApplication::sendPostedEvents();
    // Both replies are out by now and the later one stands in the file. Had they gone out in the
    // wrong order, the answer's keys would be here.
    QCOMPARE(readSnapshot(f.snapshotPath()).keys(), fullKeys);
    // Holds in the failing row too: the record stays in the Session's history even though its
    // write failed.
    QCOMPARE(readSnapshot(f.snapshotPath()).value(QLatin1String("historyCount")).toInteger(), 1);
}

void TestAutomation::hungWriteHoldsNoReplyForLong_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("the write succeeds at last") << QString();
    QTest::newRow("the write fails at last") << QStringLiteral("state.json: Input/output error");
}

// A write that does not come back (a frozen file system): the replies that wait for it go out
// at their bound, and "status" says how the answer stands.
void TestAutomation::hungWriteHoldsNoReplyForLong()
{
    QFETCH(QString, failure);
    HookFixture f;
    auto writer = std::make_shared<FakeStateWriter>();
    SessionEnvironment env = f.environment();
    env.writer = writer;
    f.store = std::make_unique<Session>(env);
    AutomationHook hook;
    hook.attach(*f.store);
    hook.setSnapshotPath(f.snapshotPath());
    // A short bound in milliseconds keeps the test quick. It is set before the answer, whose wait
    // is the first to use it.
    hook.setSaveWaitMs(50);
    // Sends "status" and reads its reply at once, without running the event loop. If the file
    // holds another kind of reply the result is an empty object, which the comparison of
    // saveStatus then catches; a comparison of an empty saveError alone would not.
    const auto status = [&] {
        hook.runCommand(QStringLiteral("status"));
        const QJsonObject snapshot = readSnapshot(f.snapshotPath());
        return snapshot.keys() == statusKeys ? snapshot : QJsonObject();
    };

    hook.runCommand(QStringLiteral("answer:x"));
    QVERIFY(!QFileInfo::exists(f.snapshotPath()));
    QTRY_VERIFY(QFileInfo::exists(f.snapshotPath()));
    QCOMPARE(readSnapshot(f.snapshotPath()).keys(), answerKeys);
    // The write is still open, so the reply above went out because its time was up and not because
    // the save had ended.
    QCOMPARE(writer->pending(), 1);

    // "state" waits for the same write, as long at most; "status" answers at once.
    hook.runCommand(QStringLiteral("state"));
    // The file still holds the answer's reply: "state" has not been carried out yet, as it has a
    // wait of its own.
    QCOMPARE(readSnapshot(f.snapshotPath()).keys(), answerKeys);
    QTRY_COMPARE(readSnapshot(f.snapshotPath()).keys(), fullKeys);
    // The answer counts as recorded while its write hangs; the history does not wait for the disk.
    QCOMPARE(readSnapshot(f.snapshotPath()).value(QLatin1String("historyCount")).toInteger(), 1);
    QCOMPARE(status().value(QLatin1String("saveStatus")).toString(), QStringLiteral("saving"));
    QCOMPARE(status().value(QLatin1String("saveError")).toString(), QString());

    QVERIFY(writer->finish(failure));
    QCoreApplication::sendPostedEvents();
    // The answer's reply went out at its bound; its write's end sends no second one.
    QCOMPARE(readSnapshot(f.snapshotPath()).keys(), statusKeys);
    // Asked once more, because the reply in the file dates from before the write ended and still
    // says "saving".
    const QJsonObject after = status();
    QCOMPARE(after.value(QLatin1String("saveStatus")).toString(),
             failure.isEmpty() ? QStringLiteral("saved") : QStringLiteral("failing"));
    QVERIFY2(after.value(QLatin1String("saveError")).toString().contains(failure),
             qPrintable(after.value(QLatin1String("saveError")).toString()));
    // Needed for the success row: the check above passes there with any text, since every string
    // contains the empty one. An error must be given exactly when the write failed.
    QCOMPARE(after.value(QLatin1String("saveError")).toString().isEmpty(), failure.isEmpty());
}

void TestAutomation::hookWithoutBus()
{
    HookFixture f;
    AutomationHook hook;
    hook.attach(*f.store);
    // The default path, seen here because this test sets none. No command is run, so nothing is
    // written there.
    QCOMPARE(hook.snapshotPath(), QStringLiteral("/tmp/pondly-debug-state.json"));
    // A connection name that was never opened gives a QDBusConnection that is not connected.
    // start() must report that by returning false, and the hook must not claim to be listening.
    QVERIFY(!hook.start(QDBusConnection(QStringLiteral("never connected"))));
    QVERIFY(!hook.isListening());
}

// No display is needed, and no session bus either: the messages are built by hand and passed to
// the hook directly.
QTEST_GUILESS_MAIN(TestAutomation)
#include "tst_automation.moc"
