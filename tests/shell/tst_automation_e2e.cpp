// The automation hook end to end: the app runs as a custom bundle in temporary XDG folders
// on a private session bus, and is driven with pondlyctl and raw Post signals.
//
// The app always answers through /tmp/pondly-debug-state.json, so these tests hold the
// pondly_snapshot resource lock and remove the file when done.

#include "support/AppProcess.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDateTime>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using StringMap = QMap<QString, QString>;

namespace {

// Fixed by the app and outside the temporary home folders, so the tests must remove it themselves
// and cannot run beside others that use it.
const QString snapshotPath = QStringLiteral("/tmp/pondly-debug-state.json");
// Spelled out here and not taken from AutomationProtocol, so a changed name in the hook makes
// these tests fail instead of moving along with it.
const QString notificationName = QStringLiteral("org.pondly.Pondly.debug");
const QString interfaceName = QStringLiteral("org.pondly.DistributedNotification");

// In alphabetical order, for keys() and for the walk over the printed text in stateSnapshot().
const QStringList fullKeys{
    QStringLiteral("bankCount"), QStringLiteral("currentQuestion"), QStringLiteral("currentSubject"),
    QStringLiteral("historyCount"), QStringLiteral("menuTitle"), QStringLiteral("remaining"),
    QStringLiteral("subjects")};
const QStringList answerKeys{QStringLiteral("menuTitle"), QStringLiteral("wouldOpen")};
const QStringList tenSubjects{
    QStringLiteral("biology"), QStringLiteral("history"), QStringLiteral("philosophy"),
    QStringLiteral("religion"), QStringLiteral("finance"), QStringLiteral("economics"),
    QStringLiteral("markets"), QStringLiteral("physics"), QStringLiteral("psychology"),
    QStringLiteral("geography")};

// The bundle's bank: three subjects, three questions each.
const QMap<QString, QStringList> &bank = threeSubjectBank();

// Looked up once, to fail early if the app has not been built. The process the tests start is the
// one in the bundle.
QString appPath()
{
    return QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly");
}

QString ctlPath()
{
    return pondlyctlPath();
}

using Run = CtlRun;

// Anything that is not a JSON object, such as the empty output of a failed command, becomes an
// empty object, and the comparisons on its values then fail in the ordinary way.
QJsonObject jsonOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Builds the message without sending it and without checking the arguments, so that rows can hold
// malformed ones. The defaults are the right interface and member with an arbitrary path.
QDBusMessage post(const QVariantList &arguments, const QString &path = QStringLiteral("/org/pondly/Test"),
                  const QString &interface = interfaceName, const QString &member = QStringLiteral("Post"))
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, member);
    message.setArguments(arguments);
    return message;
}

// The well-formed shape: a string, a variant and a map of variants, or "sva{sv}" as a D-Bus
// signature.
QVariantList postArguments(const QVariant &object, const QVariantMap &userInfo,
                           const QString &name = notificationName)
{
    return {name, QVariant::fromValue(QDBusVariant(object)), userInfo};
}

// Puts the command under "cmd" and leaves the object an empty string.
QVariantList commandArguments(const QString &command)
{
    return postArguments(QString(), {{QStringLiteral("cmd"), command}});
}

// Counts the times the snapshot path got a new file (or was written in place) since creation.
class SnapshotWatch
{
public:
    // Non-blocking, so that writes() can empty the queue and return instead of waiting for the
    // next event. Events are queued from here on, so a snapshot made before the watch exists is
    // not counted.
    SnapshotWatch()
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The folder is watched and not the file: a replaced file is a new inode, and a watch on
        // the old one would miss it. A rename into place arrives as IN_MOVED_TO, writing in place
        // as IN_CLOSE_WRITE.
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, "/tmp", IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~SnapshotWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }

    // Returns the total since construction, not since the last call, because m_writes is kept
    // between calls.
    int writes()
    {
        // The events are read in place through a cast, so the buffer needs the alignment of
        // inotify_event.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            // An empty queue gives -1 with EAGAIN, which ends the loop like any other error.
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // Other programs use /tmp too, so the name is compared. An event without a name
                // has len == 0 and nothing to read behind its header.
                if (event->len > 0 && qstrcmp(event->name, "pondly-debug-state.json") == 0)
                    ++m_writes;
                // Events vary in size: a 16-byte header and then len bytes, which include the
                // padding after the name. With a len of 32 the next event starts 48 bytes on.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_writes;
    }

private:
    int m_fd;
    int m_writes = 0;
};

// A file system of its own below a folder, for the faults a real disk has: a tmpfs that fills,
// or a loop-mounted ext4 image that can be frozen. Root only; undone whatever happens.
class ScratchMount
{
public:
    enum class Kind { SmallTmpfs, FreezableExt4 };

    // The constructor reports no error: without root, or when one of the programs fails,
    // isMounted() stays false and the caller decides what that means.
    ScratchMount(Kind kind, const QString &mountPoint, const QString &imageFolder)
        : m_point(mountPoint)
    {
        if (::geteuid() != 0)
            return;
        // One megabyte, so that the test can fill it quickly, and mode 0700 like a private folder.
        if (kind == Kind::SmallTmpfs) {
            m_mounted = program(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                          QStringLiteral("-o"), QStringLiteral("size=1m,mode=0700"),
                                                          QStringLiteral("pondly-test"), m_point});
            return;
        }
        // The image lies in imageFolder, which must not be below the mount point, or the mount
        // would hide it.
        const QString image = imageFolder + QLatin1String("/disk.img");
        // Each step needs the one before it, and the chain stops at the first that fails: size the
        // image, put a file system on it, mount it through a loop device.
        m_mounted = program(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("32M"), image})
            && program(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), image})
            && program(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, m_point});
    }
    ~ScratchMount()
    {
        // Thawed before unmounting, because a process blocked in a write on the frozen file system
        // cannot go on, or end, until then.
        setFrozen(false);
        if (m_mounted)
            program(QStringLiteral("umount"), {QStringLiteral("-l"), m_point}); // the app may still hold it
    }
    bool isMounted() const { return m_mounted; }
    // Tells whether the file system is now in the wanted state. Asking for the state it already
    // has runs nothing. When fsfreeze fails, m_frozen keeps its old value, so a failed thaw is
    // tried again by the destructor.
    bool setFrozen(bool frozen)
    {
        if (!m_mounted || frozen == m_frozen)
            return m_mounted;
        if (!program(QStringLiteral("fsfreeze"), {frozen ? QStringLiteral("-f") : QStringLiteral("-u"), m_point}))
            return false;
        m_frozen = frozen;
        return true;
    }

private:
    // True when the program ended by itself with code 0 within 30 seconds. Its output is
    // forwarded, so the reason for a failed mount can be read in the test's own log.
    static bool program(const QString &name, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(name, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    QString m_point;
    bool m_mounted = false;
    // Follows the fsfreeze calls that succeeded, so the destructor knows whether there is anything
    // to thaw.
    bool m_frozen = false;
};

// A text of length characters that trimming leaves alone.
QString longAnswer(qsizetype length)
{
    // Plain ASCII, so that the number of characters equals the number of UTF-8 bytes sent to
    // standard input.
    const QString words = QStringLiteral("light scatters off the air, blue most of all; ");
    QString text;
    text.reserve(length);
    // Whole phrases are added until the text is long enough, and the surplus is cut off
    // afterwards.
    while (text.size() < length)
        text += words;
    text.truncate(length);
    // The cut can fall on a space, which trimming would remove and so shorten the text; a full
    // stop at the end rules that out. This needs a length of at least 1.
    text[length - 1] = QLatin1Char('.');
    return text;
}

} // namespace

class TestAutomationEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void stateSnapshot();
    void subjectsFromFilesBeforeStart();
    void commandTable_data();
    void commandTable();
    void signalShapes_data();
    void signalShapes();
    void labelAfterAnswersAndSkips();
    void plantedAtSnapshotPath_data();
    void plantedAtSnapshotPath();
    void occupiedSnapshotPath();
    void killRightAfterAnswerLosesNothing();
    void ctlWithoutApp_data();
    void ctlWithoutApp();
    void ctlUsage_data();
    void ctlUsage();
    void ctlSendRaw_data();
    void ctlSendRaw();
    void ctlAnswerOfAnyLength_data();
    void ctlAnswerOfAnyLength();
    void ctlAnswerOnAFailingDisk();
    void ctlRefusesWhatCannotBeAnswered_data();
    void ctlRefusesWhatCannotBeAnswered();
    void ctlAnswerWhenTheAppQuitAfterIt_data();
    void ctlAnswerWhenTheAppQuitAfterIt();
    void ctlAnswerOnAFrozenDisk();

public Q_SLOTS:
    // The Post signals on the bus, for a test that plays the app.
    void onPost(const QDBusMessage &message)
    {
        if (m_onPost)
            m_onPost(message);
    }

private:
    std::function<void(const QDBusMessage &)> m_onPost;
    QProcessEnvironment environment() const;
    bool startApp();
    void stopApp();
    bool appAnswers();
    Run ctl(const QStringList &arguments) const;
    bool sendRaw(const QDBusMessage &message) const;
    bool barrierArrived(const QString &marker) const;
    QJsonObject stateFile() const;

    QProcess m_bus;
    QByteArray m_busAddress;
    QTemporaryDir m_bundle;
    QString m_bundleApp;
    // Replaced for each test; resetting the pointer deletes the folder and the saved state in it.
    std::unique_ptr<QTemporaryDir> m_home;
    // Replaced whenever the app is started, which some tests do a second time in the same home.
    std::unique_ptr<QProcess> m_app;
};

// Runs once before the tests. A failure here keeps them from running, so missing programs or a
// missing dbus-daemon are reported once instead of by each test.
void TestAutomationEndToEnd::initTestCase()
{
    QVERIFY2(QFileInfo(appPath()).isExecutable(), qPrintable(appPath()));
    QVERIFY2(QFileInfo(ctlPath()).isExecutable(), qPrintable(ctlPath()));

    // A bus of our own: nothing else that runs meanwhile hears our commands or answers them.
    m_busAddress = startSessionBus(m_bus).toUtf8();
    QVERIFY2(!m_busAddress.isEmpty(), "dbus-daemon is needed");
    // Must come before the first use of sessionBus(), because Qt opens that connection once and
    // keeps it. Set later, the raw signals would go to the desktop's own bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    // Without the registration Qt cannot marshal this map type, and the "s v a{ss}" row of
    // signalShapes_data() could not be sent.
    qDBusRegisterMetaType<StringMap>();

    // A custom bundle: bin/ beside share/pondly/questions.
    m_bundleApp = makeBundle(m_bundle.path(), bank);
    QVERIFY(!m_bundleApp.isEmpty());
}

// The bus goes last; cleanup() has stopped the app after each test. Waiting for the end keeps the
// QProcess member from being destroyed while its program still runs.
void TestAutomationEndToEnd::cleanupTestCase()
{
    QFile::remove(snapshotPath);
    m_bus.kill();
    m_bus.waitForFinished();
}

// A snapshot left from another run could pass for this app's reply, so it is removed before the
// start. The home folders have to exist by then, since environment() points the app at them.
void TestAutomationEndToEnd::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(makeHomeFolders(*m_home, {"data", "config", "cache", "runtime", "home"}));
    QFile::remove(snapshotPath);
    QVERIFY(startApp());
}

// Also called when a test has failed. The app is stopped first, as it could otherwise write the
// snapshot again after its removal or use the home folder while it is being deleted.
void TestAutomationEndToEnd::cleanup()
{
    stopApp();
    QFile::remove(snapshotPath);
    m_home.reset();
}

// The app and pondlyctl both get this environment, so they meet on the private bus. The
// "offscreen" platform lets the app run without a display.
QProcessEnvironment TestAutomationEndToEnd::environment() const
{
    return privateEnvironment(*m_home, QString::fromUtf8(m_busAddress), QStringLiteral("offscreen"));
}

// waitForStarted() says merely that the process was launched. The hook may not be listening yet,
// and a signal sent then would be lost, so appAnswers() has to succeed too.
bool TestAutomationEndToEnd::startApp()
{
    m_app = std::make_unique<QProcess>();
    m_app->setProcessEnvironment(environment());
    m_app->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_app->start(m_bundleApp, {});
    return m_app->waitForStarted() && appAnswers();
}

// Some tests stop the app themselves and cleanup() then calls this again, so stopping an app that
// is no longer running must do no harm.
void TestAutomationEndToEnd::stopApp()
{
    stopProcess(m_app);
}

bool TestAutomationEndToEnd::appAnswers()
{
    return waitUntilAnswers(*m_app, m_home->filePath(QStringLiteral("data/Oxlet/state.json")), environment());
}

Run TestAutomationEndToEnd::ctl(const QStringList &arguments) const
{
    return runCtl(environment(), arguments);
}

// Sends and waits until the bus has it, so that it arrives before anything sent afterwards.
bool TestAutomationEndToEnd::sendRaw(const QDBusMessage &message) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // send() puts the message on its way and does not tell whether it has arrived, so a round trip
    // follows.
    if (!bus.send(message))
        return false;
    // The bus takes the messages of one connection in order. Once it has answered this Ping it has
    // handled the signal before it, and what pondlyctl sends afterwards over its own connection
    // comes later.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // call() blocks until the reply; an error or a timeout comes back as another message type and
    // gives false.
    return bus.call(ping).type() == QDBusMessage::ReplyMessage;
}

// Commands run in the order they were sent, so once the answer snapshot of
// "answer:<marker>" is there, everything sent before it has run too.
bool TestAutomationEndToEnd::barrierArrived(const QString &marker) const
{
    // No file yet, or a snapshot of another kind, has no "wouldOpen" and gives an empty string, so
    // polling goes on. The marker is searched in an encoded address, so it should consist of plain
    // letters that encoding leaves alone.
    const QString wouldOpen = jsonOf(readFile(snapshotPath)).value(QLatin1String("wouldOpen")).toString();
    return wouldOpen.contains(marker);
}

// What is on disk, as opposed to the app's memory. No saved state gives an empty object and so a
// history of size 0.
QJsonObject TestAutomationEndToEnd::stateFile() const
{
    return jsonOf(readFile(m_home->filePath(QStringLiteral("data/Oxlet/state.json"))));
}

void TestAutomationEndToEnd::stateSnapshot()
{
    const Run run = ctl({QStringLiteral("state")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());

    const QJsonObject snapshot = jsonOf(run.out);
    QCOMPARE(snapshot.keys(), fullKeys);
    // As -1 is also what indexOf() gives for a missing key, the check below catches missing keys
    // and keys out of order alike.
    qsizetype last = -1;
    for (const QString &key : fullKeys) {
        const qsizetype at = run.out.indexOf('"' + key.toUtf8() + "\":");
        QVERIFY2(at > last, qPrintable(key));
        last = at;
    }
    QCOMPARE(snapshot.value(QLatin1String("bankCount")).toInteger(), 9);
    QCOMPARE(snapshot.value(QLatin1String("historyCount")).toInteger(), 0);
    QCOMPARE(snapshot.value(QLatin1String("menuTitle")).toString(), QStringLiteral("???"));
    QCOMPARE(snapshot.value(QLatin1String("remaining")).toInteger(), 3);
    QCOMPARE(snapshot.value(QLatin1String("subjects")).toVariant().toStringList(), tenSubjects);
    const QString subject = snapshot.value(QLatin1String("currentSubject")).toString();
    // An unknown subject gives an empty list, which contains no question, so this also checks that
    // the subject is one of the bundle's three and that the question belongs to it.
    QVERIFY2(bank.value(subject).contains(snapshot.value(QLatin1String("currentQuestion")).toString()),
             run.out.constData());

    // What was printed is the file, and the file is the user's alone.
    QCOMPARE(readFile(snapshotPath), run.out);
    struct stat info {};
    QVERIFY(::lstat(QFile::encodeName(snapshotPath).constData(), &info) == 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
}

// Subjects turned off in settings.ini and a file of the user's own questions, both there
// before the start: the snapshot lists the own subject after the shipped ten and counts its
// questions, and every question of the day comes from a subject that is on.
void TestAutomationEndToEnd::subjectsFromFilesBeforeStart()
{
    // init() has already started the app with the default subjects. It is stopped and its saved
    // state removed, so that the new start does not go on with the day that run had saved.
    stopApp();
    QVERIFY(QFile::remove(m_home->filePath(QStringLiteral("data/Oxlet/state.json"))));
    QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("config/pondly"))));
    QFile settings(m_home->filePath(QStringLiteral("config/pondly/settings.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[subjects]\noff=biology,history\n");
    settings.close();
    QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("data/pondly/own-questions"))));
    QFile own(m_home->filePath(QStringLiteral("data/pondly/own-questions/word-roots.json")));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write(R"(["What does 'bio' mean?", "What does 'graph' mean?"])");
    own.close();
    // A file that is not valid JSON must cost nothing but itself: its name is missing from the
    // subjects, and its neighbour word-roots.json still counts.
    QFile broken(m_home->filePath(QStringLiteral("data/pondly/own-questions/broken.json")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("[nope");
    broken.close();
    QVERIFY(startApp());

    const QJsonObject snapshot = jsonOf(ctl({QStringLiteral("state")}).out);
    QCOMPARE(snapshot.keys(), fullKeys);
    // The own subject takes its name from the file, word-roots.json, and is listed last.
    QCOMPARE(snapshot.value(QLatin1String("subjects")).toVariant().toStringList(),
             tenSubjects + QStringList{QStringLiteral("word-roots")});
    // Nine questions in the bundle and two of the user's own. Biology and history are turned off
    // but still counted here.
    QCOMPARE(snapshot.value(QLatin1String("bankCount")).toInteger(), 9 + 2);
    QCOMPARE(snapshot.value(QLatin1String("remaining")).toInteger(), 3);
    // The bundle has questions for biology, history and physics. With the first two turned off,
    // physics and the own file are all that can be asked.
    const QSet<QString> on{QStringLiteral("physics"), QStringLiteral("word-roots")};
    QSet<QString> asked;
    // Three rounds, one for each question of the day. The subject is read before the answer is
    // given, because the answer moves the app on to the next question.
    for (int i = 0; i < 3; ++i) {
        const QJsonObject now = jsonOf(ctl({QStringLiteral("state")}).out);
        const QString subject = now.value(QLatin1String("currentSubject")).toString();
        QVERIFY2(on.contains(subject), qPrintable(subject));
        asked.insert(subject);
        QCOMPARE(ctl({QStringLiteral("answer"), QStringLiteral("an answer")}).exitCode, 0);
    }
    // Three questions from two subjects: both must have had a turn, so a day drawn from physics
    // alone fails.
    QCOMPARE(asked, on);
}

// The counts are those of the command under test alone; the barrier's own write and record are
// added in the checks.
void TestAutomationEndToEnd::commandTable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("writes");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("currentChanges");

    QTest::newRow("state") << QStringLiteral("state") << 1 << 0 << false;
    QTest::newRow("skip") << QStringLiteral("skip") << 0 << 0 << true;
    QTest::newRow("answer: two spaces") << QStringLiteral("answer:  x") << 1 << 1 << true;
    // A blank answer is replied to, so there is a write, but nothing is recorded.
    QTest::newRow("answer: nothing") << QStringLiteral("answer:") << 1 << 0 << false;
    QTest::newRow("State") << QStringLiteral("State") << 0 << 0 << false;
    QTest::newRow("leading space state") << QStringLiteral(" state") << 0 << 0 << false;
    QTest::newRow("state line feed") << QStringLiteral("state\n") << 0 << 0 << false;
    QTest::newRow("skip trailing space") << QStringLiteral("skip ") << 0 << 0 << false;
    QTest::newRow("answerx") << QStringLiteral("answerx") << 0 << 0 << false;
    QTest::newRow("empty") << QString() << 0 << 0 << false;
}

// The barrier makes it possible to test that something does not happen: once its reply is there,
// the command before it has been dealt with, and a missing write or record is final.
void TestAutomationEndToEnd::commandTable()
{
    QFETCH(QString, command);
    QFETCH(int, writes);
    QFETCH(int, records);
    QFETCH(bool, currentChanges);

    // Asked before the watch is created, so that the snapshot this writes is not counted.
    const QString before = jsonOf(ctl({QStringLiteral("state")}).out).value(QLatin1String("currentQuestion")).toString();
    QVERIFY(!before.isEmpty());

    SnapshotWatch watch;
    QVERIFY(watch.isValid());
    QVERIFY(sendRaw(post(commandArguments(command))));
    QVERIFY(sendRaw(post(commandArguments(QStringLiteral("answer:barrier")))));
    QTRY_VERIFY_WITH_TIMEOUT(barrierArrived(QStringLiteral("barrier")), 20000);
    // For "answer:  x" that is two files, its own reply and the barrier's; for "State" it is the
    // barrier's alone.
    QCOMPARE(watch.writes(), writes + 1);

    // The answer's reply waits for its write, so the state file can be read as soon as the barrier
    // has shown up.
    const QJsonArray history = stateFile().value(QLatin1String("history")).toArray();
    QCOMPARE(history.size(), records + 1);
    if (records == 1) {
        // Trimmed on the way in; the address was only reported.
        QCOMPARE(history.first()[QLatin1String("answer")].toString(), QStringLiteral("x"));
        QCOMPARE(history.first()[QLatin1String("question")].toString(), before);
    }
    // New records go to the end of the history, so the barrier is the last one whether or not the
    // command recorded something.
    const QJsonObject barrier = history.last().toObject();
    QCOMPARE(barrier.value(QLatin1String("answer")).toString(), QStringLiteral("barrier"));
    // The barrier answers whatever question is current when it runs. It meets the old question if
    // the command left it in place, and another one after a skip or a recorded answer.
    QCOMPARE(barrier.value(QLatin1String("question")).toString() != before, currentChanges);

    const QJsonObject after = jsonOf(ctl({QStringLiteral("state")}).out);
    QCOMPARE(after.value(QLatin1String("historyCount")).toInteger(), records + 1);
    // Of three questions the barrier has used one. With no other record two marks are left, and
    // with one record a single mark.
    QCOMPARE(after.value(QLatin1String("menuTitle")).toString(), QString(2 - records, QLatin1Char('?')));
}

// Covers what a sender on the bus can get wrong. The signatures in the row names are D-Bus
// notation: s is a string, v a variant, a{sv} a map from strings to variants, i an integer.
void TestAutomationEndToEnd::signalShapes_data()
{
    QTest::addColumn<QDBusMessage>("message");
    QTest::addColumn<int>("writes");

    const QVariantMap cmdState{{QStringLiteral("cmd"), QStringLiteral("state")}};
    const QVariantMap cmdNumber{{QStringLiteral("cmd"), 42}};

    QTest::newRow("cmd number, object state") << post(postArguments(QStringLiteral("state"), cmdNumber)) << 1;
    QTest::newRow("no cmd, object state") << post(postArguments(QStringLiteral("state"), {})) << 1;
    // The name and the shape are right, but neither place holds a string, so the notification is
    // accepted and no command comes of it.
    QTest::newRow("neither") << post(postArguments(7, cmdNumber)) << 0;
    QTest::newRow("any object path") << post(commandArguments(QStringLiteral("state")), QStringLiteral("/x/y/z")) << 1;
    QTest::newRow("other name")
        << post(postArguments(QString(), cmdState, QStringLiteral("org.pondly.Pondly.debug.x"))) << 0;
    QTest::newRow("other interface")
        << post(commandArguments(QStringLiteral("state")), QStringLiteral("/"), QStringLiteral("org.example.Notification")) << 0;
    QTest::newRow("other member")
        << post(commandArguments(QStringLiteral("state")), QStringLiteral("/"), interfaceName, QStringLiteral("Posted")) << 0;
    QTest::newRow("s s a{sv}") << post({notificationName, QStringLiteral("state"), cmdState}) << 0;
    // The same key and text as a valid message, but the map's values are plain strings and not
    // variants, which makes it another type on the bus.
    QTest::newRow("s v a{ss}")
        << post({notificationName, QVariant::fromValue(QDBusVariant(QString())),
                 QVariant::fromValue(StringMap{{QStringLiteral("cmd"), QStringLiteral("state")}})})
        << 0;
    QTest::newRow("s v") << post({notificationName, QVariant::fromValue(QDBusVariant(QStringLiteral("state")))}) << 0;
    // The stream operator appends a fourth argument to an otherwise valid list.
    QTest::newRow("s v a{sv} i") << post(commandArguments(QStringLiteral("state")) << 1) << 0;
    QTest::newRow("no arguments") << post({}) << 0;
    // One unit beyond the longest command the hook runs (4 MiB).
    QTest::newRow("huge answer")
        << post(commandArguments(QStringLiteral("answer:") + QString(4 * 1024 * 1024 - 6, QLatin1Char('a')))) << 0;
}

// None of the rows records an answer, so the history must hold the barrier alone, and the
// barrier's reply shows that the hook still works after the odd message.
void TestAutomationEndToEnd::signalShapes()
{
    QFETCH(QDBusMessage, message);
    QFETCH(int, writes);

    SnapshotWatch watch;
    QVERIFY(watch.isValid());
    QVERIFY(sendRaw(message));
    QVERIFY(sendRaw(post(commandArguments(QStringLiteral("answer:barrier")))));
    QTRY_VERIFY_WITH_TIMEOUT(barrierArrived(QStringLiteral("barrier")), 20000);
    QCOMPARE(watch.writes(), writes + 1);
    // Nothing but the barrier was recorded, and the app runs on.
    QCOMPARE(stateFile().value(QLatin1String("history")).toArray().size(), 1);
    QCOMPARE(m_app->state(), QProcess::Running);
}

void TestAutomationEndToEnd::labelAfterAnswersAndSkips()
{
    const auto state = [this] { return jsonOf(ctl({QStringLiteral("state")}).out); };
    const auto answer = [this](const QString &text) {
        const Run run = ctl({QStringLiteral("answer"), text});
        return run.exitCode == 0 ? jsonOf(run.out) : QJsonObject();
    };
    const auto title = [](const QJsonObject &o) { return o.value(QLatin1String("menuTitle")).toString(); };
    const auto wouldOpen = [](const QJsonObject &o) { return o.value(QLatin1String("wouldOpen")).toString(); };

    const QJsonObject start = state();
    QCOMPARE(title(start), QStringLiteral("???"));

    // A blank answer records nothing and leaves the label alone (sent raw: pondlyctl refuses it).
    const Run blank = ctl({QStringLiteral("send"), QStringLiteral("answer:  ")});
    QCOMPARE(blank.exitCode, 0);
    QJsonObject reply = jsonOf(blank.out);
    QCOMPARE(reply.keys(), answerKeys);
    QCOMPARE(wouldOpen(reply), QStringLiteral("nil"));
    QCOMPARE(title(reply), QStringLiteral("???"));

    // A skip swaps the question and keeps the label.
    const Run skip = ctl({QStringLiteral("skip")});
    QCOMPARE(skip.exitCode, 0);
    QCOMPARE(skip.out, QByteArray());
    const QJsonObject skipped = state();
    QCOMPARE(title(skipped), QStringLiteral("???"));
    QVERIFY(skipped.value(QLatin1String("currentQuestion")) != start.value(QLatin1String("currentQuestion")));
    QCOMPARE(skipped.value(QLatin1String("historyCount")).toInteger(), 0);

    reply = answer(QStringLiteral("  the first answer\n"));
    QCOMPARE(reply.keys(), answerKeys);
    QCOMPARE(title(reply), QStringLiteral("??"));
    const QString prompt = QUrlQuery(QUrl(wouldOpen(reply), QUrl::StrictMode))
                               .queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    QVERIFY2(prompt.endsWith(QLatin1String("\n\nMy answer: the first answer")), qPrintable(prompt));
    QVERIFY(prompt.contains(QLatin1String("Question: ")
                            + skipped.value(QLatin1String("currentQuestion")).toString()));
    // pondlyctl asked after the answer whether it is on disk, and it was.
    const QJsonObject status = jsonOf(readFile(snapshotPath));
    QCOMPARE(status.keys(), (QStringList{QStringLiteral("saveError"), QStringLiteral("saveStatus")}));
    QCOMPARE(status.value(QLatin1String("saveStatus")).toString(), QStringLiteral("saved"));

    reply = answer(QStringLiteral("Ærø – 日本"));
    QCOMPARE(title(reply), QStringLiteral("?"));
    QVERIFY(QUrlQuery(QUrl(wouldOpen(reply))).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded)
                .endsWith(QStringLiteral("Ærø – 日本")));
    QCOMPARE(title(answer(QStringLiteral("third"))), QStringLiteral("✓"));

    const QJsonObject done = state();
    QCOMPARE(title(done), QStringLiteral("✓"));
    QCOMPARE(done.value(QLatin1String("remaining")).toInteger(), 0);
    QCOMPARE(done.value(QLatin1String("historyCount")).toInteger(), 3);
    QCOMPARE(done.value(QLatin1String("currentQuestion")).toString(), QString());
    QCOMPARE(done.value(QLatin1String("currentSubject")).toString(), QString());

    // Nothing left to answer or skip.
    reply = answer(QStringLiteral("one too many"));
    QCOMPARE(wouldOpen(reply), QStringLiteral("nil"));
    QCOMPARE(title(reply), QStringLiteral("✓"));
    QCOMPARE(ctl({QStringLiteral("skip")}).exitCode, 0);
    QCOMPARE(state(), done);
}

void TestAutomationEndToEnd::plantedAtSnapshotPath_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("link to a file") << QStringLiteral("link");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
    QTest::newRow("regular file") << QStringLiteral("file");
    QTest::newRow("fifo") << QStringLiteral("fifo");
}

// The same guarantee as for SnapshotFile::replace(), now with the running app and pondlyctl as the
// reader. A fifo is among the rows because opening one can block until the other side is opened
// too.
void TestAutomationEndToEnd::plantedAtSnapshotPath()
{
    QFETCH(QString, planted);

    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    const QString nowhere = elsewhere.filePath(QStringLiteral("nowhere"));
    {
        // In a block of its own so that the file is closed, and its bytes are on disk, before it
        // is linked or copied.
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not yours\n");
    }
    const QByteArray path = QFile::encodeName(snapshotPath);
    // The start may have left a snapshot here, and symlink(), mkfifo() and QFile::copy() all fail
    // when the name is taken.
    QFile::remove(snapshotPath);
    if (planted == QLatin1String("link"))
        QVERIFY(::symlink(QFile::encodeName(victim).constData(), path.constData()) == 0);
    else if (planted == QLatin1String("dangling"))
        QVERIFY(::symlink(QFile::encodeName(nowhere).constData(), path.constData()) == 0);
    else if (planted == QLatin1String("fifo"))
        QVERIFY(::mkfifo(path.constData(), 0666) == 0);
    else
        QVERIFY(QFile::copy(victim, snapshotPath));

    const Run run = ctl({QStringLiteral("state")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(jsonOf(run.out).keys(), fullKeys);

    struct stat info {};
    // lstat() again, so that a link still standing at the path is not mistaken for the file behind
    // it.
    QVERIFY(::lstat(path.constData(), &info) == 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    QCOMPARE(readFile(snapshotPath), run.out);
    QCOMPARE(readFile(victim), QByteArray("not yours\n"));
    QVERIFY(!QFileInfo::exists(nowhere));
}

void TestAutomationEndToEnd::occupiedSnapshotPath()
{
    // A folder cannot be replaced by a file: no answer, and the app runs on.
    QFile::remove(snapshotPath);
    QVERIFY(QDir().mkdir(snapshotPath));
    const Run run = ctl({QStringLiteral("state")});
    // The app writes no file, so pondlyctl gives up waiting and fails with one line on standard
    // error and nothing on standard output.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err.count('\n'), 1);
    QCOMPARE(m_app->state(), QProcess::Running);

    // rmdir() succeeds on an empty folder, so this also shows that nothing was put inside. The
    // next command then works without a restart.
    QVERIFY(QDir().rmdir(snapshotPath));
    QCOMPARE(ctl({QStringLiteral("state")}).exitCode, 0);
}

// Exit code 0 from "answer" is a promise that the answer is on disk. SIGKILL cannot be caught, so
// the app has no chance to save anything on its way out.
void TestAutomationEndToEnd::killRightAfterAnswerLosesNothing()
{
    const Run run = ctl({QStringLiteral("answer"), QStringLiteral("kept")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(jsonOf(run.out).value(QLatin1String("menuTitle")).toString(), QStringLiteral("??"));
    ::kill(pid_t(m_app->processId()), SIGKILL);
    // Waits until the process is really gone before the file is read and a second app is started
    // on the same home.
    QVERIFY(m_app->waitForFinished());

    const QJsonObject saved = stateFile();
    const QJsonArray history = saved.value(QLatin1String("history")).toArray();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first()[QLatin1String("answer")].toString(), QStringLiteral("kept"));
    QCOMPARE(saved.value(QLatin1String("answeredToday")).toArray().size(), 1);

    // Started again in the same home: one record, two of the three questions left, and the title
    // to match.
    QVERIFY(startApp());
    const QJsonObject state = jsonOf(ctl({QStringLiteral("state")}).out);
    QCOMPARE(state.value(QLatin1String("historyCount")).toInteger(), 1);
    QCOMPARE(state.value(QLatin1String("remaining")).toInteger(), 2);
    QCOMPARE(state.value(QLatin1String("menuTitle")).toString(), QStringLiteral("??"));
}

void TestAutomationEndToEnd::ctlWithoutApp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("state") << QStringList{QStringLiteral("state")} << 1;
    QTest::newRow("answer") << QStringList{QStringLiteral("answer"), QStringLiteral("x")} << 1;
    QTest::newRow("status") << QStringList{QStringLiteral("status")} << 1;
    // Nothing answers a skip, so sending it is all there is.
    QTest::newRow("skip") << QStringList{QStringLiteral("skip")} << 0;
}

// A command that expects a reply fails with exit code 1 and one line of explanation; a skip
// expects none and succeeds in silence.
void TestAutomationEndToEnd::ctlWithoutApp()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    stopApp();
    const Run run = ctl(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err.count('\n'), exitCode == 0 ? 0 : 1);
}

// Exit code 2 stands for wrong usage, apart from the 1 of a missing reply and the 3 of an answer
// not yet saved.
void TestAutomationEndToEnd::ctlUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0;
    QTest::newRow("no command") << QStringList() << 2;
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frob")} << 2;
    QTest::newRow("answer without text") << QStringList{QStringLiteral("answer")} << 2;
    QTest::newRow("answer with two texts")
        << QStringList{QStringLiteral("answer"), QStringLiteral("a"), QStringLiteral("b")} << 2;
    QTest::newRow("state with argument") << QStringList{QStringLiteral("state"), QStringLiteral("x")} << 2;
    QTest::newRow("status with argument") << QStringList{QStringLiteral("status"), QStringLiteral("x")} << 2;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frob"), QStringLiteral("state")} << 2;
}

// The app is running throughout, so a state or answer command sent by mistake would leave a trace
// that the watch counts.
void TestAutomationEndToEnd::ctlUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    SnapshotWatch watch;
    const Run run = ctl(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Wrong usage is explained in a single line on standard error, which leaves standard output
    // empty for scripts.
    if (exitCode != 0) {
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err.count('\n'), 1);
    } else if (arguments.first() == QLatin1String("--version")) {
        QCOMPARE(run.out, QByteArray("pondlyctl " PONDLY_VERSION "\n"));
    } else {
        // A usage text that lacks one of the commands or the option fails, and the message names
        // the missing word.
        for (const char *word : {"state", "answer TEXT", "status", "skip", "send RAW", "--snapshot"})
            QVERIFY2(run.out.contains(word), word);
    }
    // None of these sends anything.
    QCOMPARE(watch.writes(), 0);
}

void TestAutomationEndToEnd::ctlSendRaw_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QStringList>("printed"); // the snapshot's keys; empty: nothing printed
    QTest::newRow("state") << QStringLiteral("state") << fullKeys;
    QTest::newRow("answer:") << QStringLiteral("answer:") << answerKeys;
    QTest::newRow("State") << QStringLiteral("State") << QStringList();
}

// "send" passes its text on unchecked. "State" is no command to the app, so no reply comes, and
// pondlyctl still ends with 0 and prints nothing.
void TestAutomationEndToEnd::ctlSendRaw()
{
    QFETCH(QString, raw);
    QFETCH(QStringList, printed);

    const Run run = ctl({QStringLiteral("send"), raw});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    if (printed.isEmpty())
        QCOMPARE(run.out, QByteArray());
    else
        QCOMPARE(jsonOf(run.out).keys(), printed);
}

// The longer texts go through standard input because Linux limits a single argument to 128 KiB:
// 100,000 characters still fit, 1 MiB does not.
void TestAutomationEndToEnd::ctlAnswerOfAnyLength_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("fromInput"); // "answer -"
    QTest::addColumn<int>("exitCode");

    QTest::newRow("65,530 characters as the argument") << qsizetype(65530) << false << 0;
    QTest::newRow("100,000 characters as the argument") << qsizetype(100000) << false << 0;
    QTest::newRow("1 MiB from standard input") << qsizetype(1024 * 1024) << true << 0;
    // The limit of 4,194,304 units covers the whole command. Less the 7 of "answer:" that leaves
    // 4,194,297 for the text; one more is refused by pondlyctl itself with exit code 2.
    QTest::newRow("the longest the app takes") << qsizetype(4 * 1024 * 1024 - 7) << true << 0;
    QTest::newRow("one character more: refused") << qsizetype(4 * 1024 * 1024 - 6) << true << 2;
}

// As long as the panel takes, or refused in one line before anything is sent.
void TestAutomationEndToEnd::ctlAnswerOfAnyLength()
{
    QFETCH(qsizetype, length);
    QFETCH(bool, fromInput);
    QFETCH(int, exitCode);
    const QString text = longAnswer(length);

    SnapshotWatch watch;
    // A lone "-" in place of the text makes pondlyctl read the answer from standard input.
    const Run run = fromInput ? runCtl(environment(), {QStringLiteral("answer"), QStringLiteral("-")}, text.toUtf8())
                              : ctl({QStringLiteral("answer"), text});
    QCOMPARE(run.exitCode, exitCode);
    const QJsonArray history = stateFile().value(QLatin1String("history")).toArray();
    if (exitCode != 0) {
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.contains("characters long"), run.err.constData());
        // Refused before sending: no snapshot was written and nothing was recorded.
        QCOMPARE(watch.writes(), 0);
        QCOMPARE(history.size(), 0);
        return;
    }
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(jsonOf(run.out).value(QLatin1String("menuTitle")).toString(), QStringLiteral("??"));
    QCOMPARE(history.size(), 1);
    QVERIFY(history.first()[QLatin1String("answer")].toString() == text);
}

void TestAutomationEndToEnd::ctlRefusesWhatCannotBeAnswered_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input"); // standard input, for "answer -"
    QTest::addColumn<QByteArray>("said");
    const QStringList fromInput{QStringLiteral("answer"), QStringLiteral("-")};
    // A bus string ends at U+0000: the rest would be lost on the way.
    QTest::newRow("NUL inside the input") << fromInput << QByteArray("before\0after", 12) << QByteArray("NUL");
    QTest::newRow("NUL at the start") << fromInput << QByteArray("\0x", 2) << QByteArray("NUL");
    QTest::newRow("empty input") << fromInput << QByteArray() << QByteArray("nothing to answer");
    QTest::newRow("blank input") << fromInput << QByteArray(" \n\t\xe2\x80\xa8\n") << QByteArray("nothing to answer");
    QTest::newRow("blank argument") << QStringList{QStringLiteral("answer"), QStringLiteral("  ")} << QByteArray()
                                    << QByteArray("nothing to answer");
}

// Refused in one line with 2 before anything is sent; nothing is recorded.
void TestAutomationEndToEnd::ctlRefusesWhatCannotBeAnswered()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, said);

    SnapshotWatch watch;
    const Run run = runCtl(environment(), arguments, input);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(said), run.err.constData());
    QCOMPARE(watch.writes(), 0);
    QCOMPARE(ctl({QStringLiteral("state")}).exitCode, 0);
    QCOMPARE(stateFile().value(QLatin1String("history")).toArray().size(), 0);
}

void TestAutomationEndToEnd::ctlAnswerWhenTheAppQuitAfterIt_data()
{
    QTest::addColumn<bool>("onDisk");
    QTest::newRow("the answer is on disk") << true;
    QTest::newRow("the answer is not on disk") << false;
}

// An app that writes the answer and its reply and then is gone: this test plays it on the bus,
// so that nothing replies to the status asked next.
void TestAutomationEndToEnd::ctlAnswerWhenTheAppQuitAfterIt()
{
    QFETCH(bool, onDisk);
    stopApp();
    const QString snapshot = m_home->filePath(QStringLiteral("snapshot.json"));
    const QString state = m_home->filePath(QStringLiteral("data/Oxlet/state.json"));
    const QString text = QStringLiteral("written just before the end");
    QStringList commands;
    m_onPost = [&](const QDBusMessage &message) {
        const QString command = qdbus_cast<QVariantMap>(message.arguments().value(2)).value(QStringLiteral("cmd")).toString();
        commands.append(command);
        if (command != QLatin1String("answer:") + text)
            return;
        // The answer made now, in seconds since 2001, as the app stamps it.
        const double date = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
        const QByteArray record = "{\"answer\": \"" + (onDisk ? text.toUtf8() : QByteArray("another answer"))
            + "\", \"date\": " + QByteArray::number(date, 'f', 3)
            + ", \"id\": \"physics:1\", \"question\": \"What is entropy?\", \"subject\": \"physics\"}";
        QVERIFY(writeFile(state, "{\"answeredToday\": [\"physics:1\"], \"day\": \"2025-03-07\", \"history\": [" + record
                                     + "], \"today\": []}"));
        // As the app replies: a file of the user's alone, renamed into place.
        const QString written = snapshot + QLatin1String(".new");
        QVERIFY(writeFile(written, "{\"menuTitle\": \"??\", \"wouldOpen\": \"https://chat.example/?q=x\"}"));
        QVERIFY(QFile::setPermissions(written, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(::rename(QFile::encodeName(written).constData(), QFile::encodeName(snapshot).constData()) == 0);
    };
    const auto unhook = qScopeGuard([this] { m_onPost = {}; });
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.connect(QString(), QString(), interfaceName, QStringLiteral("Post"), this, SLOT(onPost(QDBusMessage))));
    const auto disconnect = qScopeGuard([&] {
        bus.disconnect(QString(), QString(), interfaceName, QStringLiteral("Post"), this, SLOT(onPost(QDBusMessage)));
    });

    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(ctlPath(), {QStringLiteral("--snapshot"), snapshot, QStringLiteral("answer"), text});
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 20000);
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(commands, (QStringList{QLatin1String("answer:") + text, QStringLiteral("status")}));
    QCOMPARE(jsonOf(process.readAllStandardOutput()).value(QLatin1String("menuTitle")).toString(), QStringLiteral("??"));
    if (onDisk) {
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(err, QByteArray("pondlyctl: the app quit; the answer is on disk\n"));
    } else {
        QCOMPARE(process.exitCode(), 3);
        QCOMPARE(err, QByteArray("pondlyctl: recorded, but Pondly did not say whether it is saved\n"));
    }
}

// A save that fails: recorded, kept in memory, and said so; once the disk takes it again,
// the next answer saves both.
void TestAutomationEndToEnd::ctlAnswerOnAFailingDisk()
{
    // As root a full tmpfs, otherwise a state folder without write permission.
    const QString data = m_home->filePath(QStringLiteral("data"));
    // Stopped before mounting and started again after it, so that the app creates its state folder
    // on the mounted file system and not in the folder hidden beneath it.
    stopApp();
    ScratchMount disk(ScratchMount::Kind::SmallTmpfs, data, m_home->path());
    // As root the mount has to work; otherwise the test would quietly take the path meant for
    // ordinary users.
    QCOMPARE(disk.isMounted(), ::geteuid() == 0);
    QVERIFY(startApp());
    const QString folder = data + QLatin1String("/Oxlet");
    const QString filler = data + QLatin1String("/filler");
    QByteArray reason;
    if (disk.isMounted()) {
        QFile file(filler);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray chunk(64 * 1024, 'x');
        // Writes until the space runs out. The flush matters because QFile buffers, and a full
        // disk may not show until the buffer is handed to the system.
        while (file.write(chunk) == chunk.size() && file.flush()) { }
        reason = "No space left on device";
    } else {
        // Without write permission no new file can be created in the folder, while the state saved
        // earlier can still be read.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0500) == 0);
        reason = "Permission denied";
    }

    const Run run = ctl({QStringLiteral("answer"), QStringLiteral("kept in memory")});
    // Exit code 3 means recorded but not saved. The reply is printed all the same, with the title
    // already counting the answer.
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(jsonOf(run.out).value(QLatin1String("menuTitle")).toString(), QStringLiteral("??"));
    QVERIFY2(run.err.startsWith("pondlyctl: recorded, but not saved yet: "), run.err.constData());
    QVERIFY2(run.err.contains(reason), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    const QJsonObject status = jsonOf(ctl({QStringLiteral("status")}).out);
    QCOMPARE(status.value(QLatin1String("saveStatus")).toString(), QStringLiteral("failing"));
    QVERIFY(status.value(QLatin1String("saveError")).toString().contains(QString::fromUtf8(reason)));
    // The failed save has left the earlier state file readable and without the new answer.
    QCOMPARE(stateFile().value(QLatin1String("history")).toArray().size(), 0);

    if (disk.isMounted())
        QVERIFY(QFile::remove(filler));
    else
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
    // One more answer after the disk has recovered; the two records in the file show that the
    // first was kept in memory until then.
    const Run next = ctl({QStringLiteral("answer"), QStringLiteral("saved with it")});
    QCOMPARE(next.exitCode, 0);
    QCOMPARE(next.err, QByteArray());
    QCOMPARE(stateFile().value(QLatin1String("history")).toArray().size(), 2);
    // Stopped here and not left to cleanup(), because the mount is undone at the end of this
    // function and the app should have let go of it by then.
    stopApp();
}

// A write that hangs (fsfreeze): pondlyctl says so after a bound, and nothing else waits.
void TestAutomationEndToEnd::ctlAnswerOnAFrozenDisk()
{
    if (::geteuid() != 0)
        QSKIP("freezing a file system (fsfreeze) needs root");
    const QString data = m_home->filePath(QStringLiteral("data"));
    stopApp();
    ScratchMount disk(ScratchMount::Kind::FreezableExt4, data, m_home->path());
    // Skipped and not failed: even root may lack loop devices, for example inside a container.
    if (!disk.isMounted())
        QSKIP("no loop-mounted ext4 image here to freeze");
    QVERIFY(startApp());
    // Shows that saving works on the mounted image, so that the code 3 further down can be put
    // down to the freeze.
    const Run before = ctl({QStringLiteral("answer"), QStringLiteral("before")});
    QVERIFY2(before.exitCode == 0, before.err.constData());

    // From here on writes to this file system block instead of failing, so there is no error to
    // report and a bound on the wait has to end it.
    QVERIFY(disk.setFrozen(true));
    const Run run = ctl({QStringLiteral("answer"), QStringLiteral("while frozen")});
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.err, QByteArray("pondlyctl: recorded, but not saved yet: saving is taking longer than usual\n"));
    // Counted in memory: two of three questions are answered, although the second is not on disk
    // yet.
    QCOMPARE(jsonOf(run.out).value(QLatin1String("menuTitle")).toString(), QStringLiteral("?"));
    // Sent while the write still hangs. It must come back with code 0 and count both answers.
    const Run state = ctl({QStringLiteral("state")});
    QCOMPARE(state.exitCode, 0);
    QCOMPARE(jsonOf(state.out).value(QLatin1String("historyCount")).toInteger(), 2);
    QCOMPARE(jsonOf(ctl({QStringLiteral("status")}).out).value(QLatin1String("saveStatus")).toString(),
             QStringLiteral("saving"));

    // Lets the blocked write run to its end; no further answer is needed to save the second one.
    QVERIFY(disk.setFrozen(false));
    // Each poll runs pondlyctl anew, since the app's status can be learned from outside only by
    // asking.
    QTRY_COMPARE_WITH_TIMEOUT(jsonOf(ctl({QStringLiteral("status")}).out).value(QLatin1String("saveStatus")).toString(),
                              QStringLiteral("saved"), 20000);
    QCOMPARE(stateFile().value(QLatin1String("history")).toArray().size(), 2);
    // Ends the app before the mount's destructor runs, so that the file system is no longer in use
    // when it is unmounted.
    stopApp();
}

QTEST_GUILESS_MAIN(TestAutomationEndToEnd)
#include "tst_automation_e2e.moc"
