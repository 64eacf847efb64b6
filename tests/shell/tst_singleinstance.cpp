/*
 * Checks that one data folder has one running Pondly: a later start asks the first to show itself
 * and exits, and a folder lock keeps a second writer out. The holder is either a SingleInstance or
 * FolderLock inside the test process, or a real pondly child. An in-process holder answers from
 * this event loop, so its tests poll with the QTRY macros, while a child that waits on another
 * child can be waited for with a blocking call. init() gives the test process and its children the
 * same data and runtime paths, so both arrive at the same socket path.
 */
#include "shell/FolderLock.h"
#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// True when the whole text reached the file: "left alone" is 10 bytes, so a short write or a
// failed open gives false.
bool writeTarget(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("left alone") == 10;
}
// A file that cannot be opened and an empty one both read as an empty array, so compare with the
// expected text rather than test for emptiness.
QByteArray readTarget(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

// How the second start sees the data folder the first holds.
enum class Second { NoRuntimeFolder, OtherRuntimeFolder, LinkAtStateFolder, LinkAtDataFolder, OtherSpelling, HolderAway };
// Lets a Second travel in a QVariant, which is how addColumn() and QFETCH carry the row's value.
Q_DECLARE_METATYPE(Second)

// Every run gets its own XDG folders; the real pondly is started in them as a user would.
class tst_SingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void secondStartShowsTheFirst();
    void secondStartOfTheRealApp();
    void otherDataFolderIsAnotherInstance();
    void staleSocketAndLock();
    void socketFolderIsPrivate();
    void oneWriterPerFolder_data();
    void oneWriterPerFolder();
    void folderLockIsNoLinkAndNotInherited();
    void oneHolderWhenManyReplaceAtOnce();
    void somethingInTheWayOfTheLock_data();
    void somethingInTheWayOfTheLock();

private:
    // The same path the children get as XDG_DATA_HOME, so an in-process holder and a started
    // pondly mean the same folder.
    QString dataFolder() const { return m_home->path() + QLatin1String("/data"); }
    QProcessEnvironment environment() const;
    QProcess *startPondly(const QProcessEnvironment &env, QProcess::ProcessChannelMode mode = QProcess::ForwardedErrorChannel);

    // Replaced by init() for the next test, which removes the folder of the one before; cleanup()
    // leaves it in place.
    std::unique_ptr<QTemporaryDir> m_home;
    // Owns the processes from startPondly() until cleanup() deletes them; the pointers tests hold
    // are borrowed.
    QList<QProcess *> m_processes;
};

void tst_SingleInstance::init()
{
    // A fresh home for each test, so no lock, socket or link from an earlier one is in the way.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    for (const char *sub : {"data", "config", "cache", "runtime"})
        QVERIFY(QDir(m_home->path()).mkpath(QLatin1String(sub)));
    // Owner-only, that is 0700: socketFolderIsPrivate() shows that a runtime folder open to others
    // is passed over, and the sockets would then land outside this home.
    QVERIFY(QFile::setPermissions(m_home->path() + QLatin1String("/runtime"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Sets the test process's own environment too, because socketPath() is called in-process and
    // has to agree with what environment() hands to the children.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_home->path() + QLatin1String("/runtime")));
}

void tst_SingleInstance::cleanup()
{
    // QTest runs this after a failed test as well, so a child left running by an early return from
    // QVERIFY ends here.
    for (QProcess *p : m_processes) {
        p->kill();
        // The kill is only a signal; waiting reaps the child before its QProcess is deleted.
        p->waitForFinished(5000);
        delete p;
    }
    // The pointers are dead now; left in the list they would be deleted again after the next test.
    m_processes.clear();
}

QProcessEnvironment tst_SingleInstance::environment() const
{
    // Starts from the caller's environment so that library and tool paths keep working, then
    // overrides what would lead to the user's own folders, bus or display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->path() + QLatin1String("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home->path() + QLatin1String("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->path() + QLatin1String("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Off the session bus, so the automation tests running beside us never hear these apps.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QLatin1String("unix:path=") + m_home->path() + QLatin1String("/no-bus"));
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

// Returns before the program is known to run; callers wait for its start, its socket or its end.
// By default the child's error output goes to the test's own; pass SeparateChannels to read it
// with readAllStandardError().
QProcess *tst_SingleInstance::startPondly(const QProcessEnvironment &env, QProcess::ProcessChannelMode mode)
{
    auto *p = new QProcess;
    // Listed before the start, so cleanup() finds it however the test ends.
    m_processes.append(p);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(mode);
    p->start(QStringLiteral(PONDLY_BUILD_DIR "/bin/pondly"), {});
    return p;
}

void tst_SingleInstance::secondStartShowsTheFirst()
{
    SingleInstance first(dataFolder());
    // Watching from before start(), so no request can slip past the count.
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    QCOMPARE(first.start(), SingleInstance::Role::Primary);

    // The event loop must run here to answer, so no blocking wait.
    QProcess *second = startPondly(environment());
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 10000);
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // Exactly one: the start must neither lose its request nor send it twice.
    QCOMPARE(shown.count(), 1);
}

void tst_SingleInstance::secondStartOfTheRealApp()
{
    QProcess *first = startPondly(environment());
    QVERIFY(first->waitForStarted());
    // Worked out here, in the test process; it matches the child's path because init() set the
    // same runtime folder for both.
    const QString socket = SingleInstance::socketPath(dataFolder());
    // The socket's appearance is the sign that the first has got far enough to be asked; a second
    // start before that would test a race instead.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);

    QProcess *second = startPondly(environment());
    // Blocking is fine here: the first is a process with an event loop of its own.
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);

    // The first keeps answering: a later start is sent away as well.
    QProcess *third = startPondly(environment());
    QVERIFY(third->waitForFinished(10000));
    QCOMPARE(third->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_SingleInstance::otherDataFolderIsAnotherInstance()
{
    // Both instances live in this process and share one runtime folder, so only the data folder
    // can tell their sockets apart.
    SingleInstance first(dataFolder());
    QCOMPARE(first.start(), SingleInstance::Role::Primary);
    QTemporaryDir otherData;
    SingleInstance other(otherData.path());
    QCOMPARE(other.start(), SingleInstance::Role::Primary);
    QVERIFY(SingleInstance::socketPath(otherData.path()) != SingleInstance::socketPath(dataFolder()));
    // The same folder by another spelling is the same instance.
    QCOMPARE(SingleInstance::socketPath(dataFolder() + QLatin1String("/./")), SingleInstance::socketPath(dataFolder()));
}

void tst_SingleInstance::staleSocketAndLock()
{
    // A pondly killed without a chance to clean up leaves its lock and socket behind.
    QProcess *crashed = startPondly(environment());
    const QString socket = SingleInstance::socketPath(dataFolder());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
    // On Unix this is SIGKILL, which the program cannot catch, so none of its own cleanup runs.
    crashed->kill();
    QVERIFY(crashed->waitForFinished(5000));
    // Makes sure the case is the intended one: without a leftover socket the start below would
    // prove nothing.
    QVERIFY(QFile::exists(socket));

    SingleInstance next(dataFolder());
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    // The dead socket still exists as a file, yet nobody answers there and the lock went with its
    // process, so this start has to take over.
    QCOMPARE(next.start(), SingleInstance::Role::Primary);
    // Taking over is not enough: the new first must also be reachable at the same path.
    QProcess *second = startPondly(environment());
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 10000);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(shown.count(), 1);
}

void tst_SingleInstance::socketFolderIsPrivate()
{
    SingleInstance instance(dataFolder());
    QCOMPARE(instance.start(), SingleInstance::Role::Primary);
    struct stat st{};
    // lstat() does not follow a link, so a link standing at the socket folder would fail the
    // S_ISDIR check below instead of passing for its target.
    QCOMPARE(::lstat(QFile::encodeName(SingleInstance::socketFolder()).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    // The mask keeps the group and other bits: 0700 gives 0, while 0755 would give 055.
    QCOMPARE(st.st_mode & 077, 0u);

    // A runtime folder others may enter is not used.
    const QString open = m_home->path() + QLatin1String("/open-runtime");
    QVERIFY(QDir().mkpath(open));
    // Set explicitly because the mode mkpath() gives depends on the umask; the result here is
    // 0707.
    QVERIFY(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    // Changes the test process for the rest of this test; init() sets the variable again before
    // the next one.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    QVERIFY(!SingleInstance::socketFolder().startsWith(open));
}

void tst_SingleInstance::oneWriterPerFolder_data()
{
    // The column name has to equal the variable name in QFETCH.
    QTest::addColumn<Second>("second");
    QTest::newRow("no runtime folder (su, cron)") << Second::NoRuntimeFolder;
    QTest::newRow("another runtime folder") << Second::OtherRuntimeFolder;
    QTest::newRow("a link at the Oxlet level") << Second::LinkAtStateFolder;
    QTest::newRow("a link at the data folder level") << Second::LinkAtDataFolder;
    QTest::newRow("the data folder spelled otherwise") << Second::OtherSpelling;
    QTest::newRow("the holder cannot be reached") << Second::HolderAway;
}

// The first holds the folder; the second start, whatever its environment, never runs beside
// it: it shows the first's panel and leaves with 0, or says in one line why it cannot.
void tst_SingleInstance::oneWriterPerFolder()
{
    QFETCH(Second, second);
    // One of the two is made, depending on the row, and it lives to the end of the test, so the
    // folder stays held while the second start runs.
    std::unique_ptr<SingleInstance> first;
    std::unique_ptr<FolderLock> holder;
    if (second == Second::HolderAway) {
        // A holder that leaves no word of where it listens.
        holder = std::make_unique<FolderLock>(dataFolder() + QLatin1String("/Oxlet"));
        QCOMPARE(holder->tryLock(), FolderLock::Result::Held);
    } else {
        first = std::make_unique<SingleInstance>(dataFolder());
        QCOMPARE(first->start(), SingleInstance::Role::Primary);
    }
    // A spy needs its object when it is built, and the HolderAway row has no SingleInstance to
    // watch; shown is read again only on the other rows.
    std::optional<QSignalSpy> shown;
    if (first)
        shown.emplace(first.get(), &SingleInstance::showRequested);

    QProcessEnvironment env = environment();
    const QString home = m_home->path();
    switch (second) {
    case Second::NoRuntimeFolder:
        // Taken from the child alone; the first keeps listening under the runtime folder, so the
        // second has to learn the place some other way than from its environment.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        break;
    case Second::OtherRuntimeFolder:
        // Owner-only like the first runtime folder, so that it is one the second start can accept.
        QVERIFY(QDir().mkdir(home + QLatin1String("/runtime2"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QLatin1String("/runtime2"));
        break;
    case Second::LinkAtStateFolder:
        QVERIFY(QDir().mkdir(home + QLatin1String("/data2")));
        // link() takes the target first: data2/Oxlet leads to data/Oxlet, so the data folders
        // differ while the state folder is one and the same.
        QVERIFY(QFile::link(dataFolder() + QLatin1String("/Oxlet"), home + QLatin1String("/data2/Oxlet")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QLatin1String("/data2"));
        break;
    case Second::LinkAtDataFolder:
        QVERIFY(QFile::link(dataFolder(), home + QLatin1String("/data-link")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QLatin1String("/data-link"));
        break;
    case Second::OtherSpelling:
        // Leads back to the data folder: the double slash, "runtime/.." and the last dot all drop
        // out, though the text differs from dataFolder().
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QLatin1String("//runtime/../data/."));
        break;
    // The environment stays the same; what differs is that the folder is locked and nobody
    // listens.
    case Second::HolderAway:
        break;
    }

    // Separate channels, because the error text is compared below.
    QProcess *p = startPondly(env, QProcess::SeparateChannels);
    // The first answers from this event loop, so no blocking wait.
    QTRY_COMPARE_WITH_TIMEOUT(p->state(), QProcess::NotRunning, 10000);
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    const QByteArray err = p->readAllStandardError();
    if (second == Second::HolderAway) {
        QVERIFY(p->exitCode() != 0);
        // One newline means one line of message, with no further warnings around it.
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.startsWith("pondly: Another Pondly holds the folder "), err.constData());
    } else {
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(shown->count(), 1);
    }
}

void tst_SingleInstance::folderLockIsNoLinkAndNotInherited()
{
    const QString folder = dataFolder() + QLatin1String("/Oxlet");
    QVERIFY(QDir().mkpath(folder));
    const QString lock = folder + QLatin1Char('/') + QLatin1String(FolderLock::fileName);
    const QString elsewhere = m_home->path() + QLatin1String("/elsewhere");
    // Nothing exists at elsewhere, so the link dangles; opening it plainly with permission to
    // create would make a file there.
    QVERIFY(QFile::link(elsewhere, lock));
    {
        // The link is replaced, and nothing is made where it led.
        FolderLock planted(folder);
        QCOMPARE(planted.tryLock(), FolderLock::Result::Held);
        QVERIFY(!QFileInfo::exists(elsewhere));
        // Asks about the link itself, not its target, so it tells a replaced link from a followed
        // one.
        QVERIFY(!QFileInfo(lock).isSymLink());
    }

    // A program Pondly starts (the browser) does not keep the folder after Pondly has gone.
    QProcess child;
    {
        FolderLock held(folder);
        QCOMPARE(held.tryLock(), FolderLock::Result::Held);
        // Started while the lock is held and running well past it: a lock file left open in sleep
        // could keep the folder held after the block ends.
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        // Waits until sleep really runs, so the lock is not let go before the child exists.
        QVERIFY(child.waitForStarted());
    }
    FolderLock next(folder);
    QCOMPARE(next.tryLock(), FolderLock::Result::Held);
    child.kill();
    child.waitForFinished();
}

// Starts that find a pipe at .lock together: each replaces it at most once, none replaces the
// fresh file another already holds, so one holds the folder and the rest find it busy.
void tst_SingleInstance::oneHolderWhenManyReplaceAtOnce()
{
    const QString folder = dataFolder() + QLatin1String("/Oxlet");
    QVERIFY(QDir().mkpath(folder));
    // Encoded once as bytes, for the POSIX calls below that take no QString.
    const QByteArray lock = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(FolderLock::fileName));
    constexpr int starts = 8;
    // The order the threads run in is left to chance, so the race is repeated; each round puts a
    // new pipe in place of the file the last one left.
    for (int round = 0; round < 20; ++round) {
        ::unlink(lock.constData());
        // mkfifo() fails if the name is taken, so this also confirms the unlink() above; in the
        // first round there is nothing to remove.
        QCOMPARE(::mkfifo(lock.constData(), 0600), 0);
        std::atomic<bool> go{false};
        // Declared before the threads and kept for the whole round: the winner must still hold its
        // lock when the slower threads try.
        std::vector<std::unique_ptr<FolderLock>> locks;
        // Preset to Failed, so a thread that gives no answer counts neither as Held nor as Busy.
        std::vector<FolderLock::Result> results(starts, FolderLock::Result::Failed);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < starts; ++i) {
            locks.push_back(std::make_unique<FolderLock>(folder));
            // The index is captured by value because the loop variable moves on. The threads touch
            // locks only after go is set, when the vector has stopped growing.
            threads.emplace_back(QThread::create([&, i] {
                while (!go.load())
                    ;
                // Each thread writes its own slot, so the results need no mutex; they are read
                // after the threads have been waited for.
                results[size_t(i)] = locks[size_t(i)]->tryLock();
            }));
            threads.back()->start();
        }
        go = true;
        for (auto &t : threads)
            QVERIFY(t->wait(10000));
        QCOMPARE(std::count(results.begin(), results.end(), FolderLock::Result::Held), 1);
        // With 8 starts that is 1 Held and 7 Busy, which leaves no room for a Failed.
        QCOMPARE(std::count(results.begin(), results.end(), FolderLock::Result::Busy), starts - 1);
    }
}

void tst_SingleInstance::somethingInTheWayOfTheLock_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced"); // else the start is refused
    QTest::newRow("empty folder") << QStringLiteral("folder") << true;
    QTest::newRow("dangling link") << QStringLiteral("dangling") << true;
    QTest::newRow("link to a file") << QStringLiteral("link") << true;
    QTest::newRow("named pipe") << QStringLiteral("fifo") << true;
    // The file inside is somebody's data, so this is the row where clearing the way would lose
    // something and the start is refused instead.
    QTest::newRow("folder with a file in it") << QStringLiteral("full folder") << false;
}

// Whatever stands at Oxlet/.lock, two real starts from two runtime folders (two logins) never
// run side by side: the lock is taken on a fresh file, or the first start says why it cannot.
void tst_SingleInstance::somethingInTheWayOfTheLock()
{
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    const QString folder = dataFolder() + QLatin1String("/Oxlet");
    QVERIFY(QDir().mkpath(folder));
    const QString lock = folder + QLatin1Char('/') + QLatin1String(FolderLock::fileName);
    const QString target = m_home->path() + QLatin1String("/target");
    // Gives the linked file a known content, so a start that writes through the link shows up
    // below.
    QVERIFY(writeTarget(target));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(lock));
    } else if (kind == QLatin1String("full folder")) {
        QVERIFY(QDir().mkdir(lock));
        QVERIFY(writeTarget(lock + QLatin1String("/kept")));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(m_home->path() + QLatin1String("/nothing"), lock));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(target, lock));
    } else {
        // The remaining kind, "fifo". A plain open of a pipe can block until someone opens its
        // other end, so a start that did so would run into the timeouts below.
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    }

    QProcess *first = startPondly(environment(), QProcess::SeparateChannels);
    QVERIFY(first->waitForStarted());
    if (!replaced) {
        QVERIFY(first->waitForFinished(10000));
        QCOMPARE(first->exitCode(), 1);
        const QByteArray err = first->readAllStandardError();
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.startsWith("pondly: Pondly cannot lock its data folder, so it does not start: "), err.constData());
        // The path in the message is in file-system encoding, hence the encoded comparison.
        QVERIFY2(err.contains(QFile::encodeName(lock)), err.constData());
        QVERIFY(QFileInfo::exists(lock + QLatin1String("/kept")));
        // A refused start has to stop before it writes any state into the folder it could not
        // lock.
        QVERIFY(!QFileInfo::exists(folder + QLatin1String("/state.json")));
        return;
    }
    // The socket tells that the first start got through, so what stands at the lock path can be
    // judged now.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(SingleInstance::socketPath(dataFolder())), 10000);
    // isFile() follows links and would accept a link to a file, so the link is ruled out
    // separately.
    QVERIFY(QFileInfo(lock).isFile() && !QFileInfo(lock).isSymLink());
    QCOMPARE(readTarget(target), QByteArray("left alone"));

    QProcessEnvironment env = environment();
    const QString otherRuntime = m_home->path() + QLatin1String("/runtime2");
    QVERIFY(QDir().mkdir(otherRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Another runtime folder, as with a second login: the data folder is all the two starts share.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime);
    QProcess *second = startPondly(env, QProcess::SeparateChannels);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
}

// No GUI in the test itself: a core application is enough for the sockets, signals and processes.
QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
