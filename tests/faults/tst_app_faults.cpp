// Faults under the real app: it runs from a bundle of its own in temporary XDG folders on a
// private session bus and is driven with pondlyctl while its disk fills up, its folder turns
// read-only, its state file is replaced by a folder or a link, its bank is missing, or the
// bus goes away and comes back. Each time it keeps running and loses no answer.
//
// The app answers through the machine-wide /tmp/pondly-debug-state.json, hence the
// pondly_snapshot resource lock.

#include "ScratchDisk.h"
#include "support/AppProcess.h"
#include "model/StateCodec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// This path lies outside the temporary home, so a fresh home does not isolate it. That is why the
// file is removed around every test: a snapshot left by an earlier run must not be there for the
// next.
const QString snapshotPath = QStringLiteral("/tmp/pondly-debug-state.json");

using Run = CtlRun;

// Hidden is needed to list the .lock file, and System to list dangling links. Sorting by name lets
// the result be compared directly with stateFileAndLock.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// Uses lstat, which does not follow links, so a link to a regular file gives false here, as does a
// path that does not exist.
bool isRegularFile(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The day is reckoned in UTC because environment() starts the app with TZ=UTC; the machine's local
// date could differ from it.
QString todayKey()
{
    return QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// What stateFileReplacedWhileRunning puts at the state file's path once the file is removed. Only
// Folder is expected to make the save fail; either link should give way to a regular file, with
// its target untouched.
enum class InTheWay { Folder, LinkToFile, DanglingLink };

// A state folder with nothing left over: the file and the lock the running app holds.
const QStringList stateFileAndLock{QStringLiteral(".lock"), QStringLiteral("state.json")};

} // namespace

// The two bundles are built once, while each test and data row gets its own home and bus from
// init(). The app is not started there: a test first points m_dataHome wherever its fault needs
// it, then calls startApp(), since a running process keeps the environment it was given.
class TestAppFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void fullDisk();
    void signalWithAnswersNotOnDisk_data();
    void signalWithAnswersNotOnDisk();
    void readOnlyStateFolder();
    void immutableStateFolderRecoversByItself();
    void stateFileReplacedWhileRunning_data();
    void stateFileReplacedWhileRunning();
    void bankFolderMissing_data();
    void bankFolderMissing();
    void sessionBusGoesAwayAndComesBack();

private:
    QProcessEnvironment environment() const;
    bool startBus();
    void stopBus();
    bool startApp(const QString &app);
    bool appAnswers();
    Run ctl(const QStringList &arguments) const;
    QJsonObject ctlJson(const QStringList &arguments) const;
    // An answer the app records but cannot save: pondlyctl prints the reply, names the reason
    // in one line and exits 3.
    QJsonObject answerKeptInMemory(const QString &answer, const QByteArray &reason) const;
    // Worked out on every call, so it follows m_dataHome when a test moves the data to a scratch
    // disk.
    QString statePath() const { return m_dataHome + QLatin1String("/Oxlet/state.json"); }
    QStringList answersInFile() const;

    // Outlives the single tests, unlike m_home, because the bundles in it are shared by all of
    // them.
    QTemporaryDir m_bundles;
    QString m_app;     // bin/pondly beside share/pondly/questions
    QString m_bareApp; // bin/pondly and no bank
    std::unique_ptr<QTemporaryDir> m_home;
    // Inside m_home by default. init() sets it again each time, which undoes a move to a scratch
    // disk that no longer exists.
    QString m_dataHome;
    QString m_busAddress;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_process;
};

void TestAppFaults::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test functions, so an absent program is
    // reported once here and not as a failure of each test.
    QVERIFY(QFileInfo(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly")).isExecutable());
    QVERIFY(QFileInfo(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondlyctl")).isExecutable());
    m_app = makeBundle(m_bundles.filePath(QStringLiteral("full")), threeSubjectBank());
    m_bareApp = makeBundle(m_bundles.filePath(QStringLiteral("bare")), {});
    QVERIFY(!m_app.isEmpty());
    QVERIFY(!m_bareApp.isEmpty());
}

void TestAppFaults::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(makeHomeFolders(*m_home, {"data", "config", "cache", "runtime", "home"}));
    m_dataHome = m_home->filePath(QStringLiteral("data"));
    m_busAddress = QStringLiteral("unix:path=") + m_home->filePath(QStringLiteral("bus"));
    QFile::remove(snapshotPath);
    QVERIFY(startBus());
}

void TestAppFaults::cleanup()
{
    // The app is stopped while its bus and home still exist, and the home is deleted last. A
    // ScratchDisk local to a test is already gone by now, with the app still running on it; its
    // lazy unmount allows that.
    stopProcess(m_process);
    stopBus();
    QFile::remove(snapshotPath);
    m_home.reset();
}

void TestAppFaults::cleanupTestCase()
{
    QFile::remove(snapshotPath);
}

QProcessEnvironment TestAppFaults::environment() const
{
    QProcessEnvironment env = privateEnvironment(*m_home, m_busAddress, QStringLiteral("offscreen"));
    // The data may live on a scratch disk of the test's own.
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome);
    // Keeps the app's day in step with todayKey().
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    return env;
}

// A bus of our own at a fixed address, so that it can go away and come back there.
bool TestAppFaults::startBus()
{
    // A Unix socket cannot be bound to a path that already exists, so one left by the previous bus
    // is removed first. On the first start there is nothing to remove, and the result is ignored.
    QFile::remove(m_home->filePath(QStringLiteral("bus")));
    m_bus = std::make_unique<QProcess>();
    return !startSessionBus(*m_bus, m_busAddress).isEmpty();
}

void TestAppFaults::stopBus()
{
    stopProcess(m_bus);
}

bool TestAppFaults::startApp(const QString &app)
{
    // Replaces any earlier QProcess, so a test that starts the app twice must end the first one
    // before calling this.
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment());
    // The app's messages go straight to the test's own error output and cannot be read back
    // through m_process. A test that needs to examine them has to start the app itself.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(app, {});
    // waitForStarted() only tells that the process was launched; appAnswers() then waits until it
    // can be worked with.
    return m_process->waitForStarted() && appAnswers();
}

bool TestAppFaults::appAnswers()
{
    return waitUntilAnswers(*m_process, statePath(), environment());
}

Run TestAppFaults::ctl(const QStringList &arguments) const
{
    return runCtl(environment(), arguments);
}

QJsonObject TestAppFaults::ctlJson(const QStringList &arguments) const
{
    const Run run = ctl(arguments);
    // After any other exit code the object is empty, and its missing keys read as 0 or an empty
    // string. A caller that expects 0 therefore also needs a check that an empty object would
    // fail, such as the subject count in bankFolderMissing.
    return run.exitCode == 0 ? QJsonDocument::fromJson(run.out).object() : QJsonObject();
}

QJsonObject TestAppFaults::answerKeptInMemory(const QString &answer, const QByteArray &reason) const
{
    const Run run = ctl({QStringLiteral("answer"), answer});
    // All of it must hold: exit code 3, the fixed opening, the reason, and exactly one newline, so
    // that a second line of complaint fails the check too.
    const bool told = run.exitCode == 3 && run.err.startsWith("pondlyctl: recorded, but not saved yet: ")
        && run.err.contains(reason) && run.err.count('\n') == 1;
    if (!told)
        qWarning("pondlyctl answer exited %d: %s", run.exitCode, run.err.constData());
    return told ? QJsonDocument::fromJson(run.out).object() : QJsonObject();
}

QStringList TestAppFaults::answersInFile() const
{
    // Reads the file itself and does not ask the app, so it shows what has really been saved. The
    // tests set it against historyCount, which is the app's own count.
    const std::optional<State> state = StateCodec::decode(readFile(statePath()));
    // A marker instead of an empty list: an unreadable file must not pass for a readable one with
    // no answers, and the marker shows up in the failed comparison.
    if (!state)
        return {QStringLiteral("<no readable state file>")};
    QStringList answers;
    for (const AnswerRecord &r : state->history)
        answers.append(r.answer);
    return answers;
}

// Follows three answers: one saved normally, one given with no space left, one after space is
// back. The app's count goes to 2 while the file still holds 1; the next save that succeeds then
// writes all three in order.
void TestAppFaults::fullDisk()
{
    ScratchDisk disk("256k");
    if (!disk.isMounted())
        QSKIP("a small tmpfs needs root to mount");
    m_dataHome = disk.filePath(QStringLiteral("data"));
    QVERIFY(startApp(m_app));
    QCOMPARE(ctl({QStringLiteral("answer"), QStringLiteral("first")}).exitCode, 0);
    // The raw bytes are kept, not just the answers, so that a failed save which cut short or
    // partly rewrote the file would be noticed.
    const QByteArray before = readFile(statePath());
    QCOMPARE(answersInFile(), QStringList{"first"});

    // fill() returns true only if writing ended with ENOSPC, so the save that follows meets a disk
    // that is really full.
    QVERIFY(disk.fill());
    const QJsonObject answered = answerKeptInMemory(QStringLiteral("while the disk is full"), "No space left on device");
    QVERIFY(answered.value(QLatin1String("wouldOpen")).toString().startsWith(QLatin1String("https://")));
    QCOMPARE(answered.value(QLatin1String("menuTitle")).toString(), QStringLiteral("?"));
    QCOMPARE(ctlJson({QStringLiteral("state")}).value(QLatin1String("historyCount")).toInt(), 2);
    QCOMPARE(readFile(statePath()), before);
    // The failed save must not leave a partly written file beside the state file.
    QCOMPARE(entries(QFileInfo(statePath()).absolutePath()), stateFileAndLock);

    QVERIFY(disk.release());
    QCOMPARE(ctl({QStringLiteral("answer"), QStringLiteral("space is back")}).exitCode, 0);
    QCOMPARE(answersInFile(), (QStringList{"first", "while the disk is full", "space is back"}));
    QCOMPARE(m_process->state(), QProcess::Running);
}

void TestAppFaults::signalWithAnswersNotOnDisk_data()
{
    QTest::addColumn<int>("signal");
    // The signal's name as it must appear in the app's last line.
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArray("SIGTERM");
    QTest::newRow("SIGHUP") << int(SIGHUP) << QByteArray("SIGHUP");
}

// A signal ends Pondly while an answer is in memory only: it never asks, says in one line what
// is not on disk and why, and leaves with 1 rather than 0.
void TestAppFaults::signalWithAnswersNotOnDisk()
{
    QFETCH(int, signal);
    QFETCH(QByteArray, name);
    ScratchDisk disk("256k");
    if (!disk.isMounted())
        QSKIP("a small tmpfs needs root to mount");
    m_dataHome = disk.filePath(QStringLiteral("data"));
    // Not startApp(), which forwards the error channel: this test has to read what the app says on
    // it.
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(m_app, {});
    QVERIFY(m_process->waitForStarted() && appAnswers());
    QVERIFY(disk.fill());
    QVERIFY(!answerKeptInMemory(QStringLiteral("only in memory"), "No space left on device").isEmpty());
    m_process->readAllStandardError(); // what was said before

    QCOMPARE(::kill(pid_t(m_process->processId()), signal), 0);
    QVERIFY(m_process->waitForFinished(30000));
    // A process killed by a signal's default action would be reported as CrashExit. NormalExit
    // shows that the app caught the signal and left by itself.
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), 1);
    // Only lines with the app's own prefix count, so messages from libraries do not disturb the
    // check for exactly one.
    QList<QByteArray> said;
    for (const QByteArray &line : m_process->readAllStandardError().split('\n')) {
        if (line.startsWith("pondly: "))
            said.append(line);
    }
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith("pondly: ended by " + name + " before everything was saved: "), said.first().constData());
    QVERIFY2(said.first().contains(QFile::encodeName(statePath())) && said.first().contains("No space left on device"),
             said.first().constData());
    // An empty list means the file was there and could be decoded, since answersInFile() gives a
    // marker otherwise. The one answer of this test never reached it.
    QVERIFY(answersInFile().isEmpty());
}

void TestAppFaults::readOnlyStateFolder()
{
    // Root writes through any mode; a read-only mount stops it too.
    std::unique_ptr<ScratchDisk> disk;
    if (::geteuid() == 0) {
        disk = std::make_unique<ScratchDisk>("1m");
        if (!disk->isMounted())
            QSKIP("cannot mount a tmpfs to make read-only");
        m_dataHome = disk->filePath(QStringLiteral("data"));
    }
    // As root the whole mount is switched. Otherwise the folder's mode goes to 0500, which still
    // allows reading and entering it but not creating or renaming files in it. The two routes fail
    // with different errors, hence the two reasons expected below.
    const auto setReadOnly = [&](bool readOnly) {
        if (disk)
            return disk->setReadOnly(readOnly);
        const QByteArray folder = QFile::encodeName(QFileInfo(statePath()).absolutePath());
        return ::chmod(folder.constData(), readOnly ? 0500 : 0700) == 0;
    };

    QVERIFY(startApp(m_app));
    QCOMPARE(ctl({QStringLiteral("answer"), QStringLiteral("first")}).exitCode, 0);
    const QByteArray before = readFile(statePath());

    QVERIFY(setReadOnly(true));
    const QJsonObject answered = answerKeptInMemory(QStringLiteral("into a read-only folder"),
                                                    disk ? "Read-only file system" : "Permission denied");
    QVERIFY(answered.value(QLatin1String("wouldOpen")).toString().startsWith(QLatin1String("https://")));
    QCOMPARE(ctlJson({QStringLiteral("state")}).value(QLatin1String("historyCount")).toInt(), 2);
    QCOMPARE(readFile(statePath()), before);

    QVERIFY(setReadOnly(false));
    // Commands run in order: once "state" answers, the skip before it has been saved.
    QCOMPARE(ctl({QStringLiteral("skip")}).exitCode, 0);
    QCOMPARE(ctl({QStringLiteral("state")}).exitCode, 0);
    // The skip adds no answer of its own, but its save carries the one that was waiting in memory.
    QCOMPARE(answersInFile(), (QStringList{"first", "into a read-only folder"}));
    QCOMPARE(entries(QFileInfo(statePath()).absolutePath()), stateFileAndLock);
    QCOMPARE(m_process->state(), QProcess::Running);
}

void TestAppFaults::immutableStateFolderRecoversByItself()
{
    // The immutable flag stops root too; only root may set it.
    if (::geteuid() != 0)
        QSKIP("chattr +i needs root");
    QVERIFY(startApp(m_app));
    QCOMPARE(ctl({QStringLiteral("answer"), QStringLiteral("first")}).exitCode, 0);
    const QString folder = QFileInfo(statePath()).absolutePath();
    const auto chattr = [&](const char *flag) {
        // QProcess::execute() gives a negative result when the program cannot be started, so a
        // machine without chattr ends up at the skip below as well.
        return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(flag), folder}) == 0;
    };
    if (!chattr("+i"))
        QSKIP("this file system has no immutable flag");
    // A failed check returns from the test at once, and cleanup() could not delete a folder that
    // is still immutable. Clearing the flag a second time does no harm.
    const auto release = qScopeGuard([&] { chattr("-i"); });

    QVERIFY(!answerKeptInMemory(QStringLiteral("while the folder is immutable"), "Operation not permitted").isEmpty());
    QCOMPARE(ctlJson({QStringLiteral("state")}).value(QLatin1String("historyCount")).toInt(), 2);
    QCOMPARE(answersInFile(), QStringList{"first"});

    // Released, the answer reaches the file with no further command, at the next retry.
    QVERIFY(chattr("-i"));
    // The file is polled, and no command is sent meanwhile, because a command could cause the save
    // itself and hide a retry that does not work.
    QTRY_COMPARE_WITH_TIMEOUT(answersInFile(), (QStringList{"first", "while the folder is immutable"}), 60000);
    QCOMPARE(entries(folder), stateFileAndLock);
    QCOMPARE(m_process->state(), QProcess::Running);
}

void TestAppFaults::stateFileReplacedWhileRunning_data()
{
    QTest::addColumn<InTheWay>("inTheWay");
    QTest::newRow("folder") << InTheWay::Folder;
    QTest::newRow("link to another file") << InTheWay::LinkToFile;
    QTest::newRow("dangling link") << InTheWay::DanglingLink;
}

void TestAppFaults::stateFileReplacedWhileRunning()
{
    QFETCH(InTheWay, inTheWay);
    QVERIFY(startApp(m_app));
    QCOMPARE(ctl({QStringLiteral("answer"), QStringLiteral("first")}).exitCode, 0);

    // Outside the state folder, so that writing through the link would change or create a file
    // that can be checked at the end.
    const QString target = m_home->filePath(QStringLiteral("elsewhere.json"));
    QVERIFY(QFile::remove(statePath()));
    switch (inTheWay) {
    case InTheWay::Folder:
        QVERIFY(QDir().mkpath(statePath()));
        break;
    case InTheWay::LinkToFile: {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Deliberately not a state file: these exact bytes must still be there after the app has
        // saved.
        file.write("someone else's");
        file.close();
        QVERIFY(QFile::link(target, statePath()));
        break;
    }
    case InTheWay::DanglingLink:
        QVERIFY(QFile::link(target, statePath()));
        break;
    }

    // A folder in the way cannot be replaced: the answer is kept in memory, and said so.
    const Run second = ctl({QStringLiteral("answer"), QStringLiteral("second")});
    // Folder expects 3, recorded but not saved; both links expect 0, because a link can be
    // replaced by the new file.
    QCOMPARE(second.exitCode, inTheWay == InTheWay::Folder ? 3 : 0);
    if (inTheWay == InTheWay::Folder)
        QVERIFY2(second.err.startsWith("pondlyctl: recorded, but not saved yet: "), second.err.constData());
    QCOMPARE(ctlJson({QStringLiteral("state")}).value(QLatin1String("historyCount")).toInt(), 2);
    if (inTheWay == InTheWay::Folder) {
        // A folder cannot be replaced; once it is gone the next save writes everything.
        QVERIFY(QFileInfo(statePath()).isDir());
        QVERIFY(QDir(statePath()).removeRecursively());
        QCOMPARE(ctl({QStringLiteral("skip")}).exitCode, 0);
        QCOMPARE(ctl({QStringLiteral("state")}).exitCode, 0);
    }
    // answersInFile() would read through a link without noticing it, so the kind of file is
    // checked separately.
    QVERIFY(isRegularFile(statePath()));
    QCOMPARE(answersInFile(), (QStringList{"first", "second"}));
    if (inTheWay == InTheWay::LinkToFile)
        QCOMPARE(readFile(target), QByteArray("someone else's"));
    else
        QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(m_process->state(), QProcess::Running);
}

void TestAppFaults::bankFolderMissing_data()
{
    QTest::addColumn<bool>("withStateOfToday");
    QTest::newRow("first start") << false;
    QTest::newRow("state file of today") << true;
}

void TestAppFaults::bankFolderMissing()
{
    QFETCH(bool, withStateOfToday);
    // Taken before the app starts and compared again afterwards. If midnight falls between, the
    // seeded state is no longer today's and the counts below would not hold.
    const QString day = todayKey();
    QStringList answers;
    if (withStateOfToday) {
        State state;
        state.day = day;
        // Two open questions make remaining 2 at the start and 1 after the answer. The seeded
        // history entry makes historyCount 2 by then; in the "first start" row these counts stay
        // 0.
        state.today = {Question{"history:0", "history", "Why did Rome fall?"},
                       Question{"physics:0", "physics", "What is entropy?"}};
        state.history = {AnswerRecord{"biology:0", "biology", "What do ribosomes make?", "Proteins.", 763000000}};
        answers = {"Proteins."};
        QVERIFY(QDir().mkpath(QFileInfo(statePath()).absolutePath()));
        QFile file(statePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile is closed, and its buffer written out, when it goes out of scope at the end of
        // this block, before the app reads the file.
        file.write(StateCodec::encode(state));
    }

    QVERIFY(startApp(m_bareApp));
    if (todayKey() != day)
        QSKIP("midnight passed while the app started");
    QJsonObject state = ctlJson({QStringLiteral("state")});
    QCOMPARE(state.value(QLatin1String("bankCount")).toInt(), 0);
    // The subjects are still listed with a bankCount of 0, so they do not depend on the bank.
    QCOMPARE(state.value(QLatin1String("subjects")).toArray().size(), 10);
    QCOMPARE(state.value(QLatin1String("remaining")).toInt(), withStateOfToday ? 2 : 0);

    // Skip has nothing to offer; an answer goes to the question the file gave, if any.
    QCOMPARE(ctl({QStringLiteral("skip")}).exitCode, 0);
    const QJsonObject answered = ctlJson({QStringLiteral("answer"), QStringLiteral("without a bank")});
    if (withStateOfToday)
        answers.append(QStringLiteral("without a bank"));
    // "nil" is expected exactly when there was no question to answer: true in the "first start"
    // row, false with the seeded state.
    QCOMPARE(answered.value(QLatin1String("wouldOpen")).toString() == QLatin1String("nil"), !withStateOfToday);
    state = ctlJson({QStringLiteral("state")});
    QCOMPARE(state.value(QLatin1String("remaining")).toInt(), withStateOfToday ? 1 : 0);
    QCOMPARE(state.value(QLatin1String("historyCount")).toInt(), answers.size());
    QCOMPARE(answersInFile(), answers);
    QCOMPARE(m_process->state(), QProcess::Running);
}

void TestAppFaults::sessionBusGoesAwayAndComesBack()
{
    QVERIFY(startApp(m_app));
    QCOMPARE(ctl({QStringLiteral("answer"), QStringLiteral("before the bus went")}).exitCode, 0);

    stopBus();
    // The app must not go with it.
    QVERIFY(!m_process->waitForFinished(1000));
    QVERIFY(startBus());
    QVERIFY(!m_process->waitForFinished(500));
    QCOMPARE(answersInFile(), QStringList{"before the bus went"});

    // Its event loop still serves: a second start finds it and leaves.
    QProcess second;
    // The same environment gives the second start the same data folder and bus address, so it
    // meets the instance that is already running.
    second.setProcessEnvironment(environment());
    second.setStandardOutputFile(QProcess::nullDevice());
    second.setStandardErrorFile(QProcess::nullDevice());
    second.start(m_app, {});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(m_process->state(), QProcess::Running);

    // On the bus that came back, a new start picks up where the old one was.
    m_process->kill();
    // The old process must be gone first, or the new start would find it and leave, as the second
    // one did above. As kill() gives it no chance to save, the count of 1 below can only come from
    // what was already on disk.
    m_process->waitForFinished();
    QVERIFY(startApp(m_app));
    QCOMPARE(ctlJson({QStringLiteral("state")}).value(QLatin1String("historyCount")).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestAppFaults)
#include "tst_app_faults.moc"
