// Faults of the disk, the file system, the bank and the clock, on a running Session: it keeps
// running, keeps every answer in memory, never damages the file it had, and the first save
// that can succeed writes everything.

#include "ScratchDisk.h"
#include "engine/persist/StateWriter.h"
#include "support/SessionParts.h"
#include "engine/login/XdgAutostartService.h"
#include "model/StateCodec.h"
#include "support/StoreHistory.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>

#include <sys/stat.h>

namespace {

// Needed before the Session is built in scenarios that answer questions from the bank.
// bankFolderMissing leaves this call out, and its bank is then empty.
void writeBank(const StoreFixture &f)
{
    f.writeNumberedBank({"biology", "history", "physics", "finance"}, 12);
}

// Reads with the app's own codec, so a result means that the app could load the file too. Bytes
// that do not decode give nullopt.
std::optional<State> stateAt(const QString &path)
{
    return StateCodec::decode(readFile(path));
}

QStringList answersOf(const QList<AnswerRecord> &history)
{
    QStringList answers;
    for (const AnswerRecord &r : history)
        answers.append(r.answer);
    return answers;
}

// The placeholder keeps an unreadable file apart from a readable one with an empty history. A test
// that expects an empty list therefore also proves that a state file was written.
QStringList answersInFile(const QString &path)
{
    const std::optional<State> state = stateAt(path);
    return state ? answersOf(state->history) : QStringList{QStringLiteral("<no readable state file>")};
}

// Hidden and System make leftovers visible that a plain listing skips, such as dot files, pipes
// and dangling links. Sorting by name gives the list a fixed order for comparing.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// lstat looks at the link itself, so a dangling link counts as one. A path with nothing at it
// gives false.
bool isSymLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Because lstat does not follow links, a link to a regular file gives false here. The tests use
// that to tell a replaced link from one that was written through.
bool isRegularFile(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Takes its arguments in the order of symlink(2). The target need not exist, but the place of the
// link must be free, or the call fails.
bool link(const QString &target, const QString &at)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

// Tells whether a file was written at all, even with the same bytes: putting a new file in its
// place changes the inode, and writing into it changes the time of modification.
struct Identity
{
    ino_t inode = 0;
    qint64 mtimeNSecs = 0;
    friend bool operator==(const Identity &, const Identity &) = default;
};

// A path that cannot be examined gives the zero Identity, so two such results compare equal. stat
// follows links, unlike the two helpers above.
Identity identityOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // Seconds and nanoseconds are joined into one 64-bit count. The multiplication must happen in
    // qint64: 1741391970 s becomes 1741391970000000000 ns, which still fits.
    return {st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// For scenarios that run in a child process, where QVERIFY cannot report.
struct ScenarioChecks
{
    bool ok = true;
    // Reports a failure and carries on, so one run shows each broken step. A later success does
    // not reset ok, which the scenario returns as its result.
    bool check(bool condition, const char *what)
    {
        if (!condition) {
            std::fprintf(stderr, "    failed in the scenario: %s\n", what);
            ok = false;
        }
        return condition;
    }
};

// A long answer, so that a state file does not fit in one page of a nearly full disk.
const QString longAnswer = QString(QStringLiteral("A long considered answer with some detail. ")).repeated(150) + QStringLiteral("The end.");

// The app's own writer thread; a flush waits for its write as a quit does.
constexpr int flushMs = 30 * 1000;

// ThreadSanitizer cannot follow threads started after a fork; its build saves inline there.
std::shared_ptr<StateWriter> writerAfterFork()
{
#if defined(__SANITIZE_THREAD__)
    return nullptr;
#else
    return std::make_shared<ThreadedStateWriter>();
#endif
}

// One list shared by several tests. Each data function picks the kinds that make sense for it, and
// the switch in its test fails on the others.
enum class InTheWay { Folder, LinkToFile, DanglingLink, LinkToFolder, LinkToStateFile, NamedPipe, LinkToNamedPipe };

} // namespace

// Each test makes its own fixture, disk or temporary folder, so a fault made in one row does not
// reach the next. A slot ending in _data supplies the rows for the slot of the same name.
class TestStoreFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The tests compare day keys with dates worked out in UTC, so the local zone of the
        // machine must not count. tzset makes the C library take up the changed variable, and
        // QTest runs this slot before the tests.
        qputenv("TZ", "UTC");
        tzset();
    }

    void fullDisk_data();
    void fullDisk();
    void legacyFileNotReadAtStartIsKept_data();
    void legacyFileNotReadAtStartIsKept();
    void readOnlyStateFolder();
    void stateFileReplacedWhileRunning_data();
    void stateFileReplacedWhileRunning();
    void oddStateFileAtStart_data();
    void oddStateFileAtStart();
    void bankFolderMissing_data();
    void bankFolderMissing();
    void clockJumpsAcrossDays();
    void autostartEntryThatIsNoFile_data();
    void autostartEntryThatIsNoFile();
};

void TestStoreFaults::fullDisk_data()
{
    // Bytes left free once the disk is filled. The long answer alone has 43 * 150 + 8 = 6458
    // characters, so even with 4096 bytes left the new state cannot be written whole.
    QTest::addColumn<qint64>("leave");
    QTest::newRow("no block left") << qint64(0);
    QTest::newRow("part of the new file fits") << qint64(4096);
}

void TestStoreFaults::fullDisk()
{
    QFETCH(qint64, leave);
    // Declared before the Session, so it is destroyed after it: the Session and its writer are
    // gone before the disk goes away.
    ScratchDisk disk("64k");
    if (!disk.isMounted())
        QSKIP("a small tmpfs needs root to mount");
    StoreFixture f;
    writeBank(f);
    f.clock->now = march7Noon;
    SessionEnvironment env = f.environment();
    // Just the data folder moves to the small disk. The question bank stays in the fixture's
    // folder, so filling the disk does not touch it.
    env.dataFolder = disk.filePath(QStringLiteral("data"));
    // Saves run on another thread here, so each check of the file or of the failure state has to
    // come after a flush.
    env.writer = std::make_shared<ThreadedStateWriter>();
    const QString folder = env.dataFolder + QLatin1String("/Oxlet");
    const QString path = folder + QLatin1String("/state.json");

    Session store(env);
    QVERIFY(!store.day().submitAnswer(longAnswer).isEmpty());
    QVERIFY(store.flush(flushMs));
    QVERIFY(!store.persistence().saves().failing());
    const QByteArray before = readFile(path);
    // Guards the test itself: a file that fitted into the space left could be saved, and the
    // failure expected below would not come.
    QVERIFY(before.size() > leave);

    QVERIFY(disk.fill(leave));
    // The answer is recorded and handed off even though it cannot be saved.
    QVERIFY(!store.day().submitAnswer(QStringLiteral("while the disk is full")).isEmpty());
    // flush returns false because the save failed. The change then has to stay marked as unsaved,
    // or a later save could leave it out.
    QVERIFY(!store.flush(flushMs));
    QVERIFY(store.persistence().saves().failing());
    QVERIFY(store.persistence().saves().hasUnsavedChanges());
    QVERIFY2(store.persistence().saveError().startsWith(path + QLatin1String(": ")), qPrintable(store.persistence().saveError()));
    QCOMPARE(answersOf(historyOf(store)), (QStringList{longAnswer, "while the disk is full"}));
    QCOMPARE(store.day().answeredToday().size(), 2);
    // The file still holds the first save byte for byte, so the failed attempt did not truncate
    // it. The listing below shows that no half-written file stayed behind to take up space.
    QCOMPARE(readFile(path), before);
    QCOMPARE(entries(folder), QStringList{"state.json"});

    QVERIFY(disk.release());
    // This answer sets off the next save. A save holds the whole state and not just the latest
    // change, so the answer given while the disk was full arrives with it.
    QVERIFY(!store.day().submitAnswer(QStringLiteral("space is back")).isEmpty());
    QVERIFY(store.flush(flushMs));
    QVERIFY(!store.persistence().saves().failing());
    const std::optional<State> saved = stateAt(path);
    QVERIFY(saved);
    QCOMPARE(answersOf(saved->history), (QStringList{longAnswer, "while the disk is full", "space is back"}));
    // Compared as sets, since the order of the ids in the file does not matter.
    QCOMPARE(QSet<QString>(saved->answeredToday.cbegin(), saved->answeredToday.cend()), store.day().answeredToday());
    QCOMPARE(entries(folder), QStringList{"state.json"});
}

void TestStoreFaults::readOnlyStateFolder()
{
    // Root writes through any mode, so the scenario runs as an ordinary user.
    StoreFixture f;
    writeBank(f);
    f.clock->now = march7Noon;
    // Comes after writeBank so that the bank is already in the folder that is handed to the
    // ordinary user.
    handOver(f.dir.path());
    SessionEnvironment env = f.environment();
    const QString folder = f.dataFolder() + QLatin1String("/Oxlet");
    const QString path = f.statePath();

    // The lambda runs in a child process. Its changes to objects in memory are lost to the parent,
    // and the returned bool is what decides the QVERIFY.
    QVERIFY(runUnprivileged([&] {
        ScenarioChecks v;
        // Made in the process that runs the scenario: a thread does not survive the fork.
        env.writer = writerAfterFork();
        Session store(env);
        store.day().submitAnswer(QStringLiteral("first"));
        // This save has to succeed before the mode is changed: the steps below need both the
        // folder and a good file in it.
        v.check(store.flush(flushMs), "the first answer is saved");
        const QByteArray before = readFile(path);

        ::chmod(QFile::encodeName(folder).constData(), 0500);
        // With mode 0500 the folder can be listed and entered, but no entry can be created,
        // renamed or removed in it. The state file keeps its own mode, so comparing its bytes
        // below also shows that it was not written in place.
        v.check(!store.day().submitAnswer(QStringLiteral("into a read-only folder")).isEmpty(), "the answer is handed off");
        v.check(!store.flush(flushMs) && store.persistence().saves().failing(), "the save is reported as failed");
        v.check(store.persistence().saveError().startsWith(path + QLatin1String(": ")), "with the path and the reason");
        v.check(answersOf(historyOf(store)) == QStringList({"first", "into a read-only folder"}), "memory keeps both");
        v.check(readFile(path) == before, "the file is as it was");
        v.check(entries(folder) == QStringList{"state.json"}, "no temporary file is left");

        ::chmod(QFile::encodeName(folder).constData(), 0700);
        // Skipping causes a save without adding an answer, so the file must hold exactly the two
        // answers from before, including the one whose save failed.
        store.day().skipQuestion();
        v.check(store.flush(flushMs) && !store.persistence().saves().failing(), "the next save succeeds");
        v.check(answersInFile(path) == QStringList({"first", "into a read-only folder"}), "it writes everything");
        return v.ok;
    }));
}

void TestStoreFaults::stateFileReplacedWhileRunning_data()
{
    QTest::addColumn<InTheWay>("inTheWay");
    // Whether the save for the second answer succeeds while the object is still in the way.
    QTest::addColumn<bool>("savesAtOnce");
    // A folder cannot be replaced by a file; a link is replaced itself, never written through.
    QTest::newRow("folder") << InTheWay::Folder << false;
    QTest::newRow("link to another file") << InTheWay::LinkToFile << true;
    QTest::newRow("dangling link") << InTheWay::DanglingLink << true;
    QTest::newRow("link to a folder") << InTheWay::LinkToFolder << true;
}

void TestStoreFaults::stateFileReplacedWhileRunning()
{
    QFETCH(InTheWay, inTheWay);
    QFETCH(bool, savesAtOnce);
    StoreFixture f;
    writeBank(f);
    f.clock->now = march7Noon;
    const QString path = f.statePath();
    const QString elsewhere = f.dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString target = elsewhere + QLatin1String("/target.json");

    // No flush follows in this test: the checks rely on a save being finished when submitAnswer
    // returns.
    Session store(f.environment());
    store.day().submitAnswer(QStringLiteral("first"));
    // Frees the name for the object made below, and fails if the first answer had not produced a
    // file.
    QVERIFY(QFile::remove(path));
    switch (inTheWay) {
    case InTheWay::Folder:
        QVERIFY(QDir().mkpath(path));
        // The file inside makes the folder non-empty and shows later whether its contents were
        // left alone.
        QVERIFY(writeFile(path + QLatin1String("/inside.txt"), "mine"));
        break;
    case InTheWay::LinkToFile:
        QVERIFY(writeFile(target, "someone else's file"));
        QVERIFY(link(target, path));
        break;
    case InTheWay::DanglingLink:
        QVERIFY(link(target, path));
        break;
    case InTheWay::LinkToFolder:
        QVERIFY(link(elsewhere, path));
        break;
    case InTheWay::LinkToStateFile:
    case InTheWay::NamedPipe:
    case InTheWay::LinkToNamedPipe:
        QFAIL("not a row of this test");
    }

    QVERIFY(!store.day().submitAnswer(QStringLiteral("second")).isEmpty());
    QCOMPARE(answersOf(historyOf(store)), (QStringList{"first", "second"}));
    // For the folder row savesAtOnce is false, so the save must be reported as failing. For the
    // link rows it must have gone through.
    QCOMPARE(!store.persistence().saves().failing(), savesAtOnce);
    if (!savesAtOnce) {
        QCOMPARE(readFile(path + QLatin1String("/inside.txt")), QByteArray("mine"));
        // The one entry is the folder that took the file's name, so the failed save left no
        // temporary file beside it.
        QCOMPARE(entries(f.dataFolder() + QLatin1String("/Oxlet")), QStringList{"state.json"});
        QVERIFY(QDir(path).removeRecursively());
        // With the folder gone, any change that saves will do. Skipping adds no answer, so both
        // answers below come from memory.
        store.day().skipQuestion();
        QVERIFY(!store.persistence().saves().failing());
    }
    // Holds for each row: in the link rows the link is gone from this path and a real file has
    // taken its place.
    QVERIFY(isRegularFile(path));
    QCOMPARE(answersInFile(path), (QStringList{"first", "second"}));
    // Whatever the link pointed at is untouched.
    if (inTheWay == InTheWay::LinkToFile)
        QCOMPARE(readFile(target), QByteArray("someone else's file"));
    else
        QCOMPARE(entries(elsewhere), QStringList());
}

void TestStoreFaults::oddStateFileAtStart_data()
{
    QTest::addColumn<InTheWay>("inTheWay");
    // The answers the Session must have in memory right after its start. Just the link to a real
    // state file yields one, as that link is followed for reading.
    QTest::addColumn<QStringList>("loaded");
    QTest::newRow("folder") << InTheWay::Folder << QStringList();
    QTest::newRow("dangling link") << InTheWay::DanglingLink << QStringList();
    QTest::newRow("link to a state file") << InTheWay::LinkToStateFile << QStringList{"from before"};
    // Opening one for reading would wait for a writer for ever.
    QTest::newRow("named pipe") << InTheWay::NamedPipe << QStringList();
    QTest::newRow("link to a named pipe") << InTheWay::LinkToNamedPipe << QStringList();
}

void TestStoreFaults::oddStateFileAtStart()
{
    QFETCH(InTheWay, inTheWay);
    QFETCH(QStringList, loaded);
    StoreFixture f;
    writeBank(f);
    f.clock->now = march7Noon;
    const QString path = f.statePath();
    // The folder must exist first, because neither symlink nor mkfifo creates missing parents.
    QVERIFY(QDir().mkpath(f.dataFolder() + QLatin1String("/Oxlet")));
    const QString target = f.dir.filePath(QStringLiteral("elsewhere/state.json"));
    QByteArray targetBytes;
    switch (inTheWay) {
    case InTheWay::Folder:
        QVERIFY(writeFile(path + QLatin1String("/inside.txt"), "mine"));
        break;
    case InTheWay::DanglingLink:
        // The folder of the target is missing as well, so nothing can be created through this
        // link.
        QVERIFY(link(target, path));
        break;
    case InTheWay::NamedPipe:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case InTheWay::LinkToNamedPipe:
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        QVERIFY(link(target, path));
        break;
    case InTheWay::LinkToStateFile: {
        State state;
        state.day = QStringLiteral("2025-03-07");
        state.today = {Question{"history:3", "history", "history question 3?"}};
        state.history = {AnswerRecord{"biology:1", "biology", "biology question 1?", "from before", 763000000}};
        // Kept for a byte comparison at the end, which shows that the file behind the link was
        // read but not rewritten.
        targetBytes = StateCodec::encode(state);
        QVERIFY(writeFile(target, targetBytes));
        QVERIFY(link(target, path));
        break;
    }
    default:
        QFAIL("not a row of this test");
    }

    // The start reads whatever stands at the path. With a pipe there, a blocking open would make
    // the test hang here instead of failing.
    Session store(f.environment());
    QCOMPARE(answersOf(historyOf(store)), loaded);
    QVERIFY(!store.day().submitAnswer(QStringLiteral("after the start")).isEmpty());
    QVERIFY(!store.persistence().saves().failing());
    QVERIFY(isRegularFile(path));
    // For the link to a state file this is "from before" and then "after the start". In the other
    // rows the new answer stands alone.
    QCOMPARE(answersInFile(path), loaded + QStringList{"after the start"});

    switch (inTheWay) {
    case InTheWay::Folder:
        // Moved aside whole, not emptied.
        QCOMPARE(readFile(store.persistence().saves().quarantinedPath() + QLatin1String("/inside.txt")), QByteArray("mine"));
        break;
    case InTheWay::DanglingLink:
        // The link itself was moved aside, not something it points at. The next check shows that
        // no save created the target through it.
        QVERIFY(isSymLink(store.persistence().saves().quarantinedPath()));
        QVERIFY(!QFileInfo::exists(target));
        break;
    case InTheWay::LinkToStateFile:
        QCOMPARE(readFile(target), targetBytes);
        break;
    case InTheWay::NamedPipe:
    case InTheWay::LinkToNamedPipe: {
        // Set aside as it was, never read.
        struct stat st {};
        // stat follows links, so one check serves both the pipe and the link to a pipe. It also
        // does not open the pipe, so it cannot block.
        QCOMPARE(::stat(QFile::encodeName(store.persistence().saves().quarantinedPath()).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        break;
    }
    default:
        break;
    }
}

void TestStoreFaults::bankFolderMissing_data()
{
    // An empty storedDay means that no file is written. todayCount is the number of questions that
    // must be on offer after the start.
    QTest::addColumn<QString>("storedDay");
    QTest::addColumn<int>("todayCount");
    // No file; the file of today, whose questions come from the file; the file of yesterday.
    QTest::newRow("no state file") << QString() << 0;
    QTest::newRow("state file of today") << QStringLiteral("2025-03-07") << 2;
    QTest::newRow("state file of yesterday") << QStringLiteral("2025-03-06") << 0;
}

void TestStoreFaults::bankFolderMissing()
{
    QFETCH(QString, storedDay);
    QFETCH(int, todayCount);
    StoreFixture f; // no bank written: the folder does not exist
    f.clock->now = march7Noon;
    QStringList answers;
    if (!storedDay.isEmpty()) {
        State state;
        state.day = storedDay;
        // With no bank to draw from, these two questions can only come from the stored state. They
        // remain for the file of today and are dropped for the file of yesterday.
        state.today = {Question{"history:3", "history", "Why did Rome fall?"},
                       Question{"physics:1", "physics", "What is entropy?"}};
        state.history = {AnswerRecord{"biology:1", "biology", "What is a gene?", "kept", 763000000}};
        answers = {"kept"};
        QVERIFY(writeFile(f.statePath(), StateCodec::encode(state)));
    }

    Session store(f.environment());
    QVERIFY(store.questions().bank().isEmpty());
    QCOMPARE(store.day().today().size(), todayCount);
    QCOMPARE(answersOf(historyOf(store)), answers);
    // In the row without a file the expected list is empty, and the placeholder of answersInFile
    // would not match it. The start must therefore have written a readable file already.
    QCOMPARE(answersInFile(f.statePath()), answers);

    // Skip and one more question have nothing to offer; answering works on what today holds.
    const QList<Question> today = store.day().today();
    store.day().skipQuestion();
    store.day().askAnother();
    QCOMPARE(store.day().today(), today);
    // Runs twice for the file of today and not at all in the other rows. With "kept" from the
    // file, the history then holds three answers.
    while (store.day().current()) {
        answers.append(QStringLiteral("answer to ") + store.day().current()->text);
        QVERIFY(!store.day().submitAnswer(answers.last()).isEmpty());
    }
    // An empty result means that nothing was recorded. The history is compared once more below to
    // confirm it.
    QVERIFY(store.day().submitAnswer(QStringLiteral("nothing to answer")).isEmpty());
    QCOMPARE(answersOf(historyOf(store)), answers);
    QCOMPARE(answersInFile(f.statePath()), answers);
    // For the file of yesterday no answer is given, yet the stored day must have moved on to the
    // day of the clock.
    QCOMPARE(stateAt(f.statePath())->day, QStringLiteral("2025-03-07"));
}

void TestStoreFaults::clockJumpsAcrossDays()
{
    StoreFixture f;
    writeBank(f);
    f.clock->now = 1741391970000; // 2025-03-07 23:59:30 UTC
    Session store(f.environment());
    // Shortened to one millisecond so that the running timer sees each jump at once and the test
    // need not wait for real minutes.
    store.minuteTimer()->setInterval(1);
    QStringList answers;
    // Adds the text to the expected list before submitting it, and succeeds only if the answer was
    // accepted and no save is failing. The list thus grows along with the history across all
    // jumps.
    const auto answer = [&](const QString &text) {
        answers.append(text);
        return !store.day().submitAnswer(text).isEmpty() && !store.persistence().saves().failing();
    };
    QVERIFY(answer(QStringLiteral("on the first day")));

    // One step of the clock: the time to set in milliseconds since 1970, and the UTC day it falls
    // on.
    struct Jump
    {
        const char *what;
        qint64 to;
        const char *day;
    };
    // Each jump starts where the one before ended, so the order matters. The first adds 60000 ms
    // to 23:59:30 and lands at 00:00:30 on the 8th; the second goes back 172800000 ms, two days,
    // to 00:00:30 on the 6th; the third goes back 60000 ms to 23:59:30 on the 5th. Negative times
    // lie before 1970: -1000 is 23:59:59 on 1969-12-31.
    const Jump jumps[] = {
        {"forward over midnight", 1741392030000, "2025-03-08"},
        {"back two days", 1741219230000, "2025-03-06"},
        {"back a minute over midnight", 1741219170000, "2025-03-05"},
        {"back within the day", 1741175970000, "2025-03-05"},
        {"forward more than a year", 1775735970000, "2026-04-09"},
        {"back before 2001", 978303600000, "2000-12-31"},
        {"back before 1970", -1000, "1969-12-31"},
        {"forward to the first day again", 1741348800000, "2025-03-07"},
    };
    for (const Jump &jump : jumps) {
        const QString day = QString::fromLatin1(jump.day);
        // False for one row, "back within the day", which goes from 23:59:30 to 11:59:30 on the
        // 5th.
        const bool newDay = day != store.day().dayKey();
        // Taken before the clock moves, because the timer may act on the new time as soon as
        // events are processed.
        const Identity fileBefore = identityOf(f.statePath());
        const QByteArray bytesBefore = readFile(f.statePath());
        f.clock->now = jump.to;
        if (newDay) {
            // The running timer notices.
            QTRY_COMPARE(store.day().dayKey(), day);
            // A change of day clears the answered questions and offers new ones, in either
            // direction: going back to an earlier day counts as a new day too. The history is not
            // touched by it.
            QVERIFY2(store.day().answeredToday().isEmpty(), jump.what);
            QVERIFY2(!store.day().today().isEmpty(), jump.what);
            QCOMPARE(stateAt(f.statePath())->day, day);
        } else {
            // Without a change of day there is nothing to wait for, so the check is called
            // directly. It must not save: the file has to keep its inode, its time and its bytes.
            store.day().checkDay();
            QCoreApplication::processEvents();
            QCOMPARE(store.day().dayKey(), day);
            QVERIFY2(identityOf(f.statePath()) == fileBefore && readFile(f.statePath()) == bytesBefore, jump.what);
        }
        // Compared before the next answer is given, so it shows that the change of day by itself
        // lost none of the earlier answers.
        QCOMPARE(answersInFile(f.statePath()), answers);
        QVERIFY2(answer(QStringLiteral("after jumping ") + QLatin1String(jump.what)), jump.what);
        QCOMPARE(answersInFile(f.statePath()), answers);
        // The newest answer is last in the file even when the clock went back and its date is
        // earlier than the one before it: the history keeps the order of answering, not of dates.
        QCOMPARE(stateAt(f.statePath())->history.last().date, ReferenceDate::fromUnixMSecs(jump.to));
    }
    QCOMPARE(answersOf(historyOf(store)), answers);
}

void TestStoreFaults::autostartEntryThatIsNoFile_data()
{
    QTest::addColumn<InTheWay>("inTheWay");
    QTest::newRow("folder") << InTheWay::Folder;
    QTest::newRow("named pipe") << InTheWay::NamedPipe;
    QTest::newRow("link to a named pipe") << InTheWay::LinkToNamedPipe;
}

void TestStoreFaults::autostartEntryThatIsNoFile()
{
    // The Session asks for the status at start: it must answer, not wait on the entry.
    QFETCH(InTheWay, inTheWay);
    QTemporaryDir dir;
    XdgAutostartService service(dir.filePath(QStringLiteral("autostart")), QStringLiteral("/usr/bin/pondly"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("autostart"))));
    // The encoded paths are held in named variables so that the pointers passed to mkfifo and
    // symlink stay valid.
    const QByteArray entry = QFile::encodeName(service.entryPath());
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
    switch (inTheWay) {
    case InTheWay::Folder:
        QVERIFY(QDir().mkpath(service.entryPath()));
        break;
    case InTheWay::NamedPipe:
        QCOMPARE(::mkfifo(entry.constData(), 0600), 0);
        break;
    case InTheWay::LinkToNamedPipe:
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        QCOMPARE(::symlink(pipe.constData(), entry.constData()), 0);
        break;
    default:
        QFAIL("not a row of this test");
    }
    // Whatever stands at the entry's path, it is not an autostart entry. If the service opened the
    // pipe and waited for a writer, this line would not return.
    QCOMPARE(service.status(), LoginItemStatus::NotRegistered);
}

void TestStoreFaults::legacyFileNotReadAtStartIsKept_data()
{
    QTest::addColumn<QString>("cause"); // why the state folder could not be made at start
    // The "immutable" row takes the write permission from the data folder and runs as an ordinary
    // user, while the "full" row uses up the inodes of a small disk and needs root.
    QTest::newRow("data folder not writable") << "immutable";
    QTest::newRow("disk full") << "full";
}

// A file from before the state folder's name, not read at start because that folder could not
// be made: once the fault clears, the first write sets it aside and says so, and never writes
// the (empty) state in memory over it.
void TestStoreFaults::legacyFileNotReadAtStartIsKept()
{
    QFETCH(QString, cause);
    // The old state has 50 answers and the current one a single different answer, so the checks
    // can tell which of the two a file holds.
    State old;
    old.day = QStringLiteral("2024-01-01");
    for (int i = 0; i < 50; ++i)
        old.history.append({QString("history:%1").arg(i), "history", "Why?", QString("answer %1").arg(i), 700000000.0 + i});
    const QByteArray legacyBytes = StateCodec::encode(old);
    State now;
    now.day = QStringLiteral("2025-03-07");
    now.history.append({"physics:1", "physics", "Why is the sky blue?", "Scattering", 763043415.5});

    if (cause == "full") {
        // Room for the data folder, the legacy folder and its file, and no more inodes.
        ScratchDisk disk("1m,nr_inodes=3");
        if (!disk.isMounted())
            QSKIP("needs root to mount a file system of its own");
        // The root of the disk, this folder and the file in it use up the three inodes. A folder
        // named Oxlet would need a fourth, so it cannot be made.
        QVERIFY(QDir().mkpath(disk.filePath("Pondly")));
        writeFile(disk.filePath("Pondly/state.json"), legacyBytes);
        StateFile file(disk.path(), [] { return qint64(1741350615000); });
        // Nothing is read although the old file is there. The next check makes sure that the fault
        // really happened, since the rest means little without it.
        QVERIFY(!file.read());
        QVERIFY(!QFileInfo::exists(disk.filePath("Oxlet")));
        // Remounting raises the limit on inodes and keeps the contents, so the old file is still
        // in place when the same StateFile object writes for the first time.
        QVERIFY(::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                        "nr_inodes=100") == 0);
        const StateFile::WriteResult written = file.write(StoredState{now.day, {}, {}, RecordList(now.history), {}});
        QVERIFY2(written.ok, qPrintable(written.error));
        QVERIFY(written.quarantinedPath.startsWith(disk.filePath("Pondly/state.json.corrupt-")));
        // Set aside under a new name in its own folder with all its bytes, so the 50 old answers
        // can still be recovered.
        QCOMPARE(readFile(written.quarantinedPath), legacyBytes);
        QCOMPARE(answersInFile(disk.filePath("Oxlet/state.json")), QStringList{"Scattering"});
        return;
    }
    QTemporaryDir dir;
    writeFile(dir.filePath("Pondly/state.json"), legacyBytes);
    // Done after the old file is written, since nothing can be created in the folder from here on.
    // The child, which is to own the folder, can give the permission back itself.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    handOver(dir.path());
    const QString path = dir.path();
    // Encoded here so that the parent can compare bytes once the child is done.
    const QByteArray encodedNow = StateCodec::encode(now);
    QVERIFY(runUnprivileged([path, now, legacyBytes] {
        StateFile file(path, [] { return qint64(1741350615000); });
        // A successful read or an existing folder would mean that the fault did not take hold, so
        // the scenario counts as failed.
        if (file.read() || QFileInfo::exists(path + "/Oxlet"))
            return false;
        // The fault clears while the app runs on an empty history.
        if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        // The name of the file set aside is known just to the child's objects, so it is checked
        // there. The new state file stays on disk and is checked by the parent.
        const StateFile::WriteResult written = file.write(StoredState{now.day, {}, {}, RecordList(now.history), {}});
        return written.ok && written.quarantinedPath.startsWith(path + "/Pondly/state.json.corrupt-")
            && readFile(written.quarantinedPath) == legacyBytes;
    }));
    // Bytes are compared as well as answers: the writer must produce exactly what the codec's
    // encode gives for the same state.
    QCOMPARE(readFile(dir.filePath("Oxlet/state.json")), encodedNow);
    QCOMPARE(answersInFile(dir.filePath("Oxlet/state.json")), QStringList{"Scattering"});
}

// Makes a main with a QCoreApplication, which gives the timer its event loop and needs no display.
QTEST_GUILESS_MAIN(TestStoreFaults)
#include "tst_store_faults.moc"
