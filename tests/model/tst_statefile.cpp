/*
 * Runs StateFile and StateCodec against real temporary folders and compares the bytes, modes and
 * names left on disk with what is expected. StateCodec::encode() is the yardstick: what is written
 * or streamed must equal its result byte for byte. A StateFile carries what read() found over to
 * write(), so a file that did not decode is moved aside by the first write and not by the read.
 * Tests that take permissions away make their StateFile calls inside runUnprivileged(), because
 * root is not held back by mode bits.
 */
#include "model/StateCodec.h"
#include "model/StateFile.h"
#include "support/Files.h"
#include "support/Unprivileged.h"

#include <QDateTime>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cerrno>
#include <cmath>
#include <sys/resource.h>
#include <sys/stat.h>
#include <functional>
#include <thread>

// Lets StoredState be a column of test data. The macro specialises a Qt template, so it has to
// stay outside the unnamed namespace below.
Q_DECLARE_METATYPE(StoredState)

namespace {

// The tests that look into a WriteResult write a StoredState. The last member stays empty here;
// withUnknownMembers() gets its state from decodeStored() instead.
StoredState stored(const State &state)
{
    return StoredState{state.day, state.today, state.answeredToday, RecordList(state.history), {}};
}

// How many of this process's descriptors are open on the file at path.
int openDescriptorsTo(const QString &path)
{
    int count = 0;
    // The links under /proc hold resolved paths, so the path is resolved too before the
    // comparison. For a file that does not exist this gives an empty string, and the count is then
    // 0.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString link = QFileInfo(fds.filePath(fd)).symLinkTarget();
        // The kernel adds " (deleted)" to the link once the open file has lost its name. A
        // descriptor still held on a file that a rename has replaced is therefore counted as well.
        if (!target.isEmpty() && (link == target || link == target + QLatin1String(" (deleted)")))
            ++count;
    }
    return count;
}

State sampleState(int records = 1)
{
    State s;
    s.day = QStringLiteral("2025-03-07");
    s.today = {{"history:12", "history", "Why did Rome fall?"}, {"physics:1", "physics", "Why is the sky blue?"}};
    s.answeredToday = {"history:12"};
    // Records differ only in the number that ends the answer and in the date, one second apart:
    // the third has "Many reasons 2" and 763043417.5. With records at 0 the history is empty, but
    // the day and its questions are still there.
    for (int i = 0; i < records; ++i)
        s.history.append({"history:12", "history", "Why did Rome fall?", "Many reasons " + QString::number(i), 763043415.5 + i});
    return s;
}

mode_t modeOf(const QString &path)
{
    // Starts zeroed, so that a path stat() cannot find gives mode 0 and fails the comparison with
    // 0600 or 0700, where an unset struct would give a random mode.
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

QStringList entries(const QString &folder)
{
    // Hidden is needed to see temp files, whose names start with a dot; without it the checks that
    // none is left would pass whatever happened. Sorting by name lets a test compare with a fixed
    // list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// 2025-03-07 12:30:15 local time, for the quarantine name.
qint64 fixedNow()
{
    return QDateTime(QDate(2025, 3, 7), QTime(12, 30, 15)).toMSecsSinceEpoch();
}

// The file system's clock ticks coarsely: a change in the same tick would keep the times.
void waitForNextTick()
{
    // With a clock of 100 ticks a second one tick lasts 10 ms, so 20 ms is sure to reach the next.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Another program's edit of a sampleState() file, same size: its first answer "Many reasons 0"
// becomes "Many reasons X".
bool editFirstAnswerInPlace(const QString &path)
{
    // The digit is 13 characters into "Many reasons 0". When the text is not there, indexOf()
    // gives -1 and at becomes 12, which the test against 13 below turns into a failure before
    // anything is written.
    const qint64 at = readFile(path).indexOf("Many reasons 0") + 13;
    QFile f(path);
    // ReadWrite does not truncate, so one byte is replaced and the rest stays. The byte may sit in
    // the QFile's buffer until f is destroyed on return, so callers see it on disk only after
    // that.
    return at > 13 && f.open(QIODevice::ReadWrite) && f.seek(at) && f.write("X") == 1;
}

} // namespace

// A slot whose name ends in _data supplies the rows for the test of the same name, which then runs
// once for each row. Each test that touches the disk makes its own QTemporaryDir, so none relies
// on files from another.
class TestStateFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLaunchCreatesPrivateFolderAndFile();
    void legacyFileIsMovedOnce();
    void legacyIgnoredWhenStateFileExists();
    void writeReplacesWholeFileAndLeavesNoTemp();
    void staleTempFilesAreRemovedOnRead();
    void badFileIsQuarantinedBeforeFirstWrite_data();
    void badFileIsQuarantinedBeforeFirstWrite();
    void quarantineNameTakenGetsSuffix();
    void goodFileIsNotQuarantined();
    void unreadableFileIsQuarantined();
    void quarantineFailureRefusesToOverwrite();
    void readOnlyFolderKeepsOldFile();
    void appendOnlyFolderKeepsNoCopies();
    void folderInTheWayFailsQuietly();
    void peekChangesNothing_data();
    void peekChangesNothing();
    void peekUnreadableFile();
    void readAheadTakenOnlyWhileCurrent_data();
    void readAheadTakenOnlyWhileCurrent();
    void writeTakesNothingFromTheFileOnDisk_data();
    void writeTakesNothingFromTheFileOnDisk();
    void streamedEncodingIsEncode_data();
    void streamedEncodingIsEncode();
    void streamedEncodingStops_data();
    void streamedEncodingStops();
    void writeOfManyBlocksIsTheEncoding();
    void writeFailingMidwayKeepsOldFile_data();
    void writeFailingMidwayKeepsOldFile();
};

namespace {

using Files = QMap<QString, QByteArray>;

// Every entry below folder with its bytes ("<folder>", "-> target" for a link), to see that
// nothing at all changed.
Files tree(const QString &folder)
{
    // Keyed by the path relative to folder and sorted by it, so two walks of an unchanged tree are
    // equal in whatever order the file system lists the entries.
    Files out;
    // System is what makes Qt list links that lead nowhere; the dangling link row of
    // peekChangesNothing() would otherwise not show up in the comparison.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(folder).relativeFilePath(path);
        // The link check comes first because isDir() follows links: a link to a folder would be
        // recorded as a plain folder, and a swap of one for the other would go unseen.
        if (info.isSymLink())
            out.insert(name, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            out.insert(name, "<folder>");
        else
            out.insert(name, readFile(path));
    }
    return out;
}

} // namespace

void TestStateFile::firstLaunchCreatesPrivateFolderAndFile()
{
    QTemporaryDir dir;
    const QString data = dir.filePath("deep/share");
    StateFile file(data);
    // Nothing can be read yet, but read() already makes the folder along with its missing parent,
    // so the private mode holds before the first write.
    QVERIFY(!file.read());
    QVERIFY(QFileInfo(data + "/Oxlet").isDir());
    QCOMPARE(modeOf(data + "/Oxlet"), mode_t(0700));
    QVERIFY(file.write(sampleState()));
    const QString path = data + "/Oxlet/state.json";
    QCOMPARE(modeOf(path), mode_t(0600));
    // A new StateFile has nothing in memory, so the record must come from the disk.
    const auto back = StateFile(data).read();
    QVERIFY(back);
    QCOMPARE(back->history.size(), 1);
}

void TestStateFile::legacyFileIsMovedOnce()
{
    QTemporaryDir dir;
    const QByteArray legacyBytes = StateCodec::encode(sampleState(3));
    writeFile(dir.filePath("Pondly/state.json"), legacyBytes);
    StateFile file(dir.path());
    const auto state = file.read();
    QVERIFY(state);
    QCOMPARE(state->history.size(), 3);
    QVERIFY(!QFileInfo::exists(dir.filePath("Pondly/state.json")));
    QVERIFY(QFileInfo(dir.filePath("Pondly")).isDir()); // the legacy folder stays
    // The bytes are compared, not just the decoded state: the file is moved as it is and not
    // encoded afresh.
    QCOMPARE(readFile(dir.filePath("Oxlet/state.json")), legacyBytes);
}

void TestStateFile::legacyIgnoredWhenStateFileExists()
{
    QTemporaryDir dir;
    const QByteArray legacyBytes = StateCodec::encode(sampleState(3));
    writeFile(dir.filePath("Pondly/state.json"), legacyBytes);
    writeFile(dir.filePath("Oxlet/state.json"), StateCodec::encode(sampleState(1)));
    StateFile file(dir.path());
    // One record shows that the Oxlet file won, since the legacy one holds three. Neither this
    // read nor the write after it may touch the legacy bytes.
    QCOMPARE(file.read()->history.size(), 1);
    QVERIFY(file.write(sampleState(2)));
    QCOMPARE(readFile(dir.filePath("Pondly/state.json")), legacyBytes);
}

void TestStateFile::writeReplacesWholeFileAndLeavesNoTemp()
{
    QTemporaryDir dir;
    StateFile file(dir.path());
    QVERIFY(file.write(sampleState(50)));
    // The second state is much shorter than the first. Writing over the old file in place without
    // cutting it would leave the end of the 50 records behind the new text.
    QVERIFY(file.write(sampleState(2)));
    QCOMPARE(readFile(dir.filePath("Oxlet/state.json")), StateCodec::encode(sampleState(2)));
    QCOMPARE(entries(dir.filePath("Oxlet")), QStringList{"state.json"});
}

void TestStateFile::staleTempFilesAreRemovedOnRead()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Oxlet/.state.json.tmp-abc123"), "half a fi");
    writeFile(dir.filePath("Oxlet/notes.txt"), "mine");
    StateFile file(dir.path());
    file.read();
    // Only names of the temp file's pattern are cleared; another file in the folder is the user's
    // and stays. The read finds no state here, so the clean-up does not depend on a successful
    // one.
    QCOMPARE(entries(dir.filePath("Oxlet")), QStringList{"notes.txt"});
}

void TestStateFile::badFileIsQuarantinedBeforeFirstWrite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("truncated") << StateCodec::encode(sampleState(3)).left(100);
    QTest::newRow("record without date") << QByteArray(R"({"day":"x","today":[],"answeredToday":[],"history":[{"id":"a","subject":"a","question":"q","answer":"a"}]})");
    QTest::newRow("wrong type") << QByteArray(R"({"day":1,"today":[],"answeredToday":[],"history":[]})");
    // A file with no bytes counts as bad, not as missing: it is moved aside like the others.
    QTest::newRow("empty") << QByteArray();
    // The length is given because the first byte is zero, where a plain C string would end: 3
    // bytes and the 7 of "garbage" make 10.
    QTest::newRow("binary") << QByteArray("\x00\xff\x13garbage", 10);
}

void TestStateFile::badFileIsQuarantinedBeforeFirstWrite()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    writeFile(dir.filePath("Oxlet/state.json"), bytes);
    // The clock is passed in so that the quarantine name can be known beforehand: 12:30:15 on
    // 2025-03-07 becomes the ending 20250307-123015.
    StateFile file(dir.path(), fixedNow);
    QVERIFY(!file.read());
    // Reading alone moves nothing.
    QCOMPARE(entries(dir.filePath("Oxlet")), QStringList{"state.json"});

    const StateFile::WriteResult written = file.write(stored(sampleState()));
    QVERIFY(written.ok);
    const QString aside = dir.filePath("Oxlet/state.json.corrupt-20250307-123015");
    QCOMPARE(written.quarantinedPath, aside);
    QCOMPARE(readFile(aside), bytes);
    QCOMPARE(StateFile(dir.path()).read()->history.size(), 1);

    // Only the first write moves anything aside.
    QVERIFY(file.write(sampleState(2)));
    // The clock has not moved, so a second quarantine would have needed another name and would
    // show up here as a third entry.
    QCOMPARE(entries(dir.filePath("Oxlet")), (QStringList{"state.json", "state.json.corrupt-20250307-123015"}));
}

void TestStateFile::quarantineNameTakenGetsSuffix()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Oxlet/state.json"), "{");
    writeFile(dir.filePath("Oxlet/state.json.corrupt-20250307-123015"), "older");
    writeFile(dir.filePath("Oxlet/state.json.corrupt-20250307-123015-1"), "older still");
    StateFile file(dir.path(), fixedNow);
    file.read();
    QVERIFY(file.write(sampleState()));
    // The plain name and the one ending in -1 are taken, so the count goes on to -2. rename()
    // replaces an existing target without a word, so a name has to be found free first or an
    // earlier copy is lost.
    QCOMPARE(readFile(dir.filePath("Oxlet/state.json.corrupt-20250307-123015-2")), QByteArray("{"));
    QCOMPARE(readFile(dir.filePath("Oxlet/state.json.corrupt-20250307-123015")), QByteArray("older"));
}

void TestStateFile::goodFileIsNotQuarantined()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Oxlet/state.json"), StateCodec::encode(sampleState()));
    StateFile file(dir.path(), fixedNow);
    QVERIFY(file.read());
    QVERIFY(file.write(sampleState(2)));
    // A file that decoded is simply replaced, and no copy of it is kept under another name.
    QCOMPARE(entries(dir.filePath("Oxlet")), QStringList{"state.json"});
}

void TestStateFile::unreadableFileIsQuarantined()
{
    QTemporaryDir dir;
    const QByteArray bytes = StateCodec::encode(sampleState(4));
    writeFile(dir.filePath("Oxlet/state.json"), bytes);
    ::chmod(QFile::encodeName(dir.filePath("Oxlet/state.json")).constData(), 0);
    handOver(dir.path());
    const QString path = dir.path();
    // QVERIFY stays outside and the lambda answers with a bool. Moving the file needs rights on
    // its folder only, so the quarantine works although the file itself cannot be opened.
    QVERIFY(runUnprivileged([path] {
        StateFile file(path, fixedNow);
        if (file.read())
            return false;
        const StateFile::WriteResult written = file.write(stored(sampleState()));
        return written.ok && !written.quarantinedPath.isEmpty();
    }));
    ::chmod(QFile::encodeName(dir.filePath("Oxlet/state.json.corrupt-20250307-123015")).constData(), 0600);
    // A rename keeps the mode, so the moved file still had mode 0 and could not be relied on to
    // open until the chmod above.
    QCOMPARE(readFile(dir.filePath("Oxlet/state.json.corrupt-20250307-123015")), bytes);
}

void TestStateFile::quarantineFailureRefusesToOverwrite()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Oxlet/state.json"), "{\"day\": \"precious but broken\"");
    // A folder the writer cannot change: neither rename aside nor replace is possible.
    ::chmod(QFile::encodeName(dir.filePath("Oxlet")).constData(), 0500);
    handOver(dir.path());
    const QString path = dir.path();
    QVERIFY(runUnprivileged([path] {
        StateFile file(path, fixedNow);
        if (file.read())
            return false;
        const StateFile::WriteResult written = file.write(stored(sampleState()));
        // When the bad file cannot be moved aside the write has to fail as a whole, with no
        // quarantine path reported: going on would destroy the only copy.
        return !written.ok && written.quarantinedPath.isEmpty();
    }));
    ::chmod(QFile::encodeName(dir.filePath("Oxlet")).constData(), 0700);
    QCOMPARE(readFile(dir.filePath("Oxlet/state.json")), QByteArray("{\"day\": \"precious but broken\""));
    // With mode 0500 the folder can be listed but no name in it added or removed. It is back at
    // 0700 by now, which also lets QTemporaryDir clear it away.
    QCOMPARE(entries(dir.filePath("Oxlet")), QStringList{"state.json"});
}

void TestStateFile::readOnlyFolderKeepsOldFile()
{
    QTemporaryDir dir;
    const QByteArray old = StateCodec::encode(sampleState(1));
    writeFile(dir.filePath("Oxlet/state.json"), old);
    ::chmod(QFile::encodeName(dir.filePath("Oxlet")).constData(), 0500);
    handOver(dir.path());
    const QString path = dir.path();
    QVERIFY(runUnprivileged([path] {
        StateFile file(path);
        // Unlike the test before, the file here decodes, so only the write itself can fail. The
        // read must still succeed in a folder where neither a temp file nor a clean-up is
        // possible.
        return file.read().has_value() && !file.write(sampleState(5));
    }));
    ::chmod(QFile::encodeName(dir.filePath("Oxlet")).constData(), 0700);
    QCOMPARE(readFile(dir.filePath("Oxlet/state.json")), old);
    QCOMPARE(entries(dir.filePath("Oxlet")), QStringList{"state.json"});
}

// chattr +a: new names may be made, none renamed over or removed, so every write fails at
// its rename and its temp file cannot go. It must not keep a copy of the state each time,
// and the first write after the fault clears sweeps what the failed ones left.
void TestStateFile::appendOnlyFolderKeepsNoCopies()
{
    if (::geteuid() != 0)
        QSKIP("chattr +a needs root");
    QTemporaryDir dir;
    const QString folder = dir.filePath("Oxlet");
    StateFile file(dir.path());
    QVERIFY(file.write(sampleState(1)));
    const QByteArray old = readFile(folder + "/state.json");
    // This object never calls read(), whose clean-up would take the file away, so it is still here
    // when the folder is locked.
    writeFile(folder + "/.state.json.tmp-crash1", "half a fi"); // a write killed before
    const auto chattr = [&folder](const char *flag) {
        return QProcess::execute("chattr", {QString::fromLatin1(flag), folder}) == 0;
    };
    if (!chattr("+a"))
        QSKIP("chattr +a is not available on this file system");
    // A failed QVERIFY or QCOMPARE returns from the test at once, so the flag is lifted by a
    // destructor. undo is declared after dir and therefore goes first; QTemporaryDir could not
    // delete the entries of an append-only folder.
    struct Undo
    {
        std::function<bool(const char *)> run;
        ~Undo() { run("-a"); }
    } undo{chattr};

    for (int retry = 0; retry < 3; ++retry)
        QVERIFY(!file.write(sampleState(200)));
    QCOMPARE(readFile(folder + "/state.json"), old);
    const QStringList temps = QDir(folder).entryList({".state.json.tmp-*"}, QDir::Files | QDir::Hidden);
    // One temp file for each of the three failed writes, and the crashed one from before: 3 + 1 =
    // 4.
    QCOMPARE(temps.size(), 4); // the folder lets none go
    for (const QString &temp : temps) {
        // The crashed file still has its 9 bytes and is left out. Those of the failed writes must
        // be empty: the flag on the folder forbids removing a name but not cutting the file's
        // contents.
        if (temp != ".state.json.tmp-crash1")
            QCOMPARE(QFileInfo(folder + '/' + temp).size(), 0);
    }

    QVERIFY(chattr("-a"));
    QVERIFY(file.write(sampleState(3)));
    QCOMPARE(readFile(folder + "/state.json"), StateCodec::encode(sampleState(3)));
    // The write that succeeds clears all four temp files, the crashed one included, without a
    // read() in between.
    QCOMPARE(entries(folder), QStringList{"state.json"});
}

void TestStateFile::folderInTheWayFailsQuietly()
{
    QTemporaryDir dir;
    // "Oxlet" is a plain file, so the state folder cannot exist.
    writeFile(dir.filePath("Oxlet"), "not a folder");
    StateFile file(dir.path());
    QVERIFY(!file.read());
    // Neither call may delete or rename the plain file to make room for the folder.
    QVERIFY(!file.write(sampleState()));
    QCOMPARE(readFile(dir.filePath("Oxlet")), QByteArray("not a folder"));
}

void TestStateFile::peekChangesNothing_data()
{
    using Outcome = StateFile::Peek::Outcome;
    QTest::addColumn<Files>("files"); // "<folder>" makes a folder, "-> x" a link
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("records");
    const QByteArray one = StateCodec::encode(sampleState(1));
    const QByteArray three = StateCodec::encode(sampleState(3));

    // The path is expected even when there is no file: it then names the place where the state
    // would be.
    QTest::newRow("nothing") << Files{} << Outcome::Missing << "Oxlet/state.json" << 0;
    QTest::newRow("state file") << Files{{"Oxlet/state.json", three}} << Outcome::Read
                                << "Oxlet/state.json" << 3;
    QTest::newRow("legacy file only, not moved")
        << Files{{"Pondly/state.json", three}} << Outcome::Read << "Pondly/state.json" << 3;
    QTest::newRow("both, legacy ignored")
        << Files{{"Oxlet/state.json", one}, {"Pondly/state.json", three}} << Outcome::Read
        << "Oxlet/state.json" << 1;
    QTest::newRow("temp file of a write under way")
        << Files{{"Oxlet/state.json", one}, {"Oxlet/.state.json.tmp-abc123", "half a fi"}}
        << Outcome::Read << "Oxlet/state.json" << 1;
    // NotAState means that the bytes were read but did not decode. Here peek() only reports what
    // StateFile's first write would move aside.
    QTest::newRow("undecodable, not set aside")
        << Files{{"Oxlet/state.json", "{\"day\": "}} << Outcome::NotAState << "Oxlet/state.json" << 0;
    QTest::newRow("folder in its place")
        << Files{{"Oxlet/state.json", "<folder>"}} << Outcome::Unreadable << "Oxlet/state.json" << 0;
    // The name exists although nothing is behind it, so this is Unreadable and not Missing. A
    // caller that took it for Missing would believe there had never been a state.
    QTest::newRow("dangling link")
        << Files{{"Oxlet/state.json", "-> gone.json"}} << Outcome::Unreadable
        << "Oxlet/state.json" << 0;
    QTest::newRow("state folder a plain file")
        << Files{{"Oxlet", "not a folder"}} << Outcome::Missing << "Oxlet/state.json" << 0;
}

// pondlyctl reads beside a running app: a stray move, quarantine or temp-file clean-up there
// would take the app's file or its write under way.
void TestStateFile::peekChangesNothing()
{
    QFETCH(Files, files);
    QFETCH(StateFile::Peek::Outcome, outcome);
    QFETCH(QString, path);
    QFETCH(int, records);
    QTemporaryDir dir;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString target = dir.filePath(it.key());
        if (it.value() == "<folder>") {
            QVERIFY(QDir().mkpath(target));
        } else if (it.value().startsWith("-> ")) {
            // QFile::link() does not make folders, so the parent has to be there first. The mid(3)
            // below takes off the marker "-> ".
            QDir().mkpath(QFileInfo(target).absolutePath());
            QVERIFY(QFile::link(QString::fromUtf8(it.value().mid(3)), target));
        } else {
            QVERIFY(writeFile(target, it.value()));
        }
    }
    const auto before = tree(dir.path());

    const StateFile::Peek peek = StateFile::peek(dir.path());
    QCOMPARE(peek.outcome, outcome);
    QCOMPARE(peek.path, dir.filePath(path));
    QCOMPARE(peek.state.has_value(), outcome == StateFile::Peek::Outcome::Read);
    if (peek.state)
        QCOMPARE(peek.state->history.size(), records);
    // Both sides are true for Missing, Read and NotAState, and both false for Unreadable: a reason
    // is given for that one outcome and for no other.
    QCOMPARE(peek.reason.isEmpty(), outcome != StateFile::Peek::Outcome::Unreadable);
    QCOMPARE(tree(dir.path()), before);
}

void TestStateFile::peekUnreadableFile()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Oxlet/state.json"), StateCodec::encode(sampleState()));
    ::chmod(QFile::encodeName(dir.filePath("Oxlet/state.json")).constData(), 0);
    handOver(dir.path());
    const QString path = dir.path();
    QVERIFY(runUnprivileged([path] {
        const StateFile::Peek peek = StateFile::peek(path);
        // The reason is the system's own text for the refused open. The file must also still be
        // under its name, as peek() sets nothing aside.
        return peek.outcome == StateFile::Peek::Outcome::Unreadable && peek.reason == QLatin1String("Permission denied")
            && QFileInfo::exists(path + "/Oxlet/state.json");
    }));
}


void TestStateFile::writeTakesNothingFromTheFileOnDisk_data()
{
    // What another program does to the file between two writes; the second write must hold
    // exactly the state in memory, whatever is on disk.
    QTest::addColumn<QString>("between");
    QTest::newRow("nothing at all") << "";
    QTest::newRow("an answer added in memory") << "append";
    // The number after "verdict " is an index into the history: mid(8) leaves "2", so the third
    // record gets the verdict.
    QTest::newRow("a verdict in memory") << "verdict 2";
    QTest::newRow("the file edited in place") << "edit in place";
    QTest::newRow("the file broken in place") << "break in place";
    QTest::newRow("the file cut short") << "truncate";
    QTest::newRow("the file replaced") << "replace";
    QTest::newRow("the file removed") << "remove";
}

void TestStateFile::writeTakesNothingFromTheFileOnDisk()
{
    QFETCH(QString, between);
    QTemporaryDir dir;
    StateFile file(dir.path());
    State state = sampleState(5);
    // One record carries a verdict from the start, so the first file already holds records of both
    // kinds.
    state.history[1].verdict = Verdict::Partly;
    QVERIFY(file.write(state));
    const QString path = dir.filePath("Oxlet/state.json");
    // No descriptor of the file is kept between writes: a remount read-only is never blocked.
    QCOMPARE(openDescriptorsTo(path), 0);

    if (between == "append") {
        // The quotation marks have to be escaped and the accented letter takes more than one byte
        // in UTF-8, so a slip in either would show in the byte comparison.
        state.history.append({"physics:1", "physics", "Why is the sky blue?", "Scattering, \"Rayleigh\" \u00e9", 763050000.25});
    } else if (between.startsWith("verdict ")) {
        state.history[between.mid(8).toInt()].verdict = Verdict::Right;
    } else if (between == "edit in place") {
        QVERIFY(editFirstAnswerInPlace(path));
    } else if (between == "break in place") {
        QFile f(path);
        // Three bytes are written over the middle: the size stays the same while the JSON no
        // longer parses.
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(f.size() / 2) && f.write("\"{[") == 3);
    } else if (between == "truncate") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(f.size() / 2));
    } else if (between == "replace") {
        writeFile(path + ".other", StateCodec::encode(sampleState(7)));
        // The rename puts a different file under the same name, with seven records in place of
        // five. It also uses up the .other name, so the listing at the end still finds state.json
        // alone.
        QVERIFY(::rename(QFile::encodeName(path + ".other").constData(), QFile::encodeName(path).constData()) == 0);
    } else if (between == "remove") {
        QVERIFY(QFile::remove(path));
    }
    // Outside the chain of cases, so every row adds a record and the second write never repeats
    // the first, not even in the row where nothing else happens.
    state.history.append({"biology:3", "biology", "What does a ribosome do?", "Builds proteins", 763060000});

    QVERIFY(file.write(state));
    QCOMPARE(readFile(path), StateCodec::encode(state));
    QCOMPARE(entries(dir.filePath("Oxlet")), QStringList{"state.json"});
    QCOMPARE(openDescriptorsTo(path), 0);
}

void TestStateFile::readAheadTakenOnlyWhileCurrent_data()
{
    // What happens between the read ahead and the start's own reading; taken: whether the
    // start uses what was read ahead; records: what the start then holds (-1: nothing).
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("records");
    QTest::newRow("nothing") << "" << true << 3;
    QTest::newRow("another Pondly's last write") << "write" << false << 4;
    // The edit leaves three records, as many as were read ahead, so the count alone cannot show
    // which version the start used. The test looks at the first answer as well.
    QTest::newRow("an edit in place") << "edit" << false << 3;
    QTest::newRow("the file removed") << "remove" << false << -1;
    // Nothing was under the Oxlet name to read ahead, so the start finds the two records through
    // the legacy file.
    QTest::newRow("only a legacy file") << "legacy" << false << 2;
}

void TestStateFile::readAheadTakenOnlyWhileCurrent()
{
    QFETCH(QString, between);
    QFETCH(bool, taken);
    QFETCH(int, records);
    QTemporaryDir dir;
    if (between == "legacy") {
        writeFile(dir.filePath("Pondly/state.json"), StateCodec::encode(sampleState(2)));
        QDir().mkpath(dir.filePath("Oxlet"));
    } else {
        writeFile(dir.filePath("Oxlet/state.json"), StateCodec::encode(sampleState(3)));
    }
    // Another Pondly may be in the middle of a write: its temp file stays where it is.
    writeFile(dir.filePath("Oxlet/.state.json.tmp-AbCdEf"), "half a write");
    const Files before = tree(dir.path());
    StateFile::Ahead ahead = StateFile::readAhead(dir.path());
    // Reading ahead must leave everything as it is, the temp file included; clearing up is left to
    // readForStart().
    QCOMPARE(tree(dir.path()), before);

    const QString path = dir.filePath("Oxlet/state.json");
    // The edit keeps the file's size, so without the wait the file could show the same size and
    // the same times as before.
    waitForNextTick();
    if (between == "write") {
        QVERIFY(StateFile(dir.path()).write(sampleState(4)));
    } else if (between == "edit") {
        QVERIFY(editFirstAnswerInPlace(path));
    } else if (between == "remove") {
        QVERIFY(QFile::remove(path));
    }

    StateFile file(dir.path());
    // The order matters: the read-ahead is handed over first, readForStart() then decides whether
    // it still fits the disk, and only after that does tookAhead() have an answer.
    file.takeAhead(std::move(ahead));
    std::optional<StateFile::Start> start = file.readForStart();
    QCOMPARE(file.tookAhead(), taken);
    // The count comes from the head, without decoding the history. -1 stands for no start at all,
    // which 0 could not, as an empty history is a valid state.
    QCOMPARE(start ? int(start->head.historyCount) : -1, records);
    if (between == "edit")
        QCOMPARE(start->decodeHistory()->at(0).answer(), QStringLiteral("Many reasons X"));
    // The start's own reading clears what a killed write left, as always.
    QCOMPARE(QFileInfo::exists(dir.filePath("Oxlet/.state.json.tmp-AbCdEf")), false);
}

namespace {

// Records whose texts need escaping and are longer than a small block.
StoredState longTexts(int records, int length)
{
    // Only the day and its questions come from the sample; every record is made below. The number
    // at the end of each answer keeps the records apart, so blocks lost, doubled or swapped would
    // change the joined bytes.
    State s = sampleState(0);
    const QString piece = QStringLiteral("\"Quoted\", a\\b\ttab, line\nbreak, \u00e9t\u00e9 \U0001F600 ");
    QString text;
    while (text.size() < length)
        text += piece;
    for (int i = 0; i < records; ++i)
        s.history.append({"physics:" + QString::number(i), "physics", text.left(length / 2), text.left(length) + QString::number(i),
                          763043415.25 + i});
    return stored(s);
}

// What a newer version may write, members this one does not know at both levels, a device
// and a verdict's date: the records that take the slower path.
StoredState withUnknownMembers()
{
    // The second record has only the plain members, so one history holds both kinds and the
    // encoder has to change from one to the other.
    const std::optional<StoredState> state = StateCodec::decodeStored(R"({
  "aardvark": {"nested": [1, 2.50, "x"]},
  "answeredToday": ["history:12", "physics:1"],
  "day": "2025-03-07",
  "history": [
    {
      "answer": "Many reasons.",
      "date": 763043415.5,
      "device": "laptop",
      "id": "history:12",
      "mood": "calm",
      "question": "Why did Rome fall?",
      "subject": "history",
      "verdict": "partly",
      "verdictDate": 763043500.125,
      "zz": null
    },
    {
      "answer": "A.",
      "date": 763043416,
      "id": "history:13",
      "question": "Q?",
      "subject": "history"
    }
  ],
  "settings": {"theme": "dark"},
  "today": [{"id": "physics:1", "subject": "physics", "text": "Why is the sky blue?"}]
}
)");
    // If the text did not decode, the result would be an empty state and the row would test
    // nothing. The size check in streamedEncodingIsEncode_data() guards against that.
    return state ? *state : StoredState{};
}

// The blocks encodeStreamed() hands over for state.
QList<QByteArray> streamedBlocks(const StoredState &state, QByteArray &buffer, qsizetype block, bool *ok = nullptr)
{
    QList<QByteArray> blocks;
    const bool done = StateCodec::encodeStreamed(state, buffer, block, [&blocks](QByteArrayView bytes) {
        // A view owns no bytes, so each block is copied before encodeStreamed() goes on to fill
        // the buffer again.
        blocks.append(bytes.toByteArray());
        return true;
    });
    if (ok)
        *ok = done;
    return blocks;
}

} // namespace

void TestStateFile::streamedEncodingIsEncode_data()
{
    QTest::addColumn<StoredState>("state");
    QTest::addColumn<qsizetype>("block");
    const StoredState empty = stored(sampleState(0));
    const StoredState three = stored(sampleState(3));
    const qsizetype threeSize = StateCodec::encode(three).size();
    QTest::newRow("empty history") << empty << qsizetype(16);
    QTest::newRow("nothing at all") << StoredState{} << qsizetype(16);
    // This row and the next stand on either side of the edge: with block equal to the size, the
    // limit is reached just as the text ends; with one less, it is passed by a single byte.
    QTest::newRow("exactly one block") << three << threeSize;
    QTest::newRow("a byte more than one block") << three << threeSize - 1;
    QTest::newRow("the whole file in a block with room to spare") << three << qsizetype(1 << 20);
    QTest::newRow("a block at every chance") << three << qsizetype(1);
    QTest::newRow("texts across blocks") << longTexts(20, 700) << qsizetype(256);
    // One answer alone is about 200 times the block, so the encoder has to cope with a text that
    // its buffer was not sized for.
    QTest::newRow("a text longer than the buffer's room") << longTexts(3, 200000) << qsizetype(1024);
    const StoredState unknown = withUnknownMembers();
    QCOMPARE(unknown.history.size(), 2);
    QTest::newRow("unknown members") << unknown << qsizetype(64);
}

// The file's bytes are encode()'s, block by block, and the buffer kept between writes changes
// nothing in the next one.
void TestStateFile::streamedEncodingIsEncode()
{
    QFETCH(StoredState, state);
    QFETCH(qsizetype, block);
    const QByteArray whole = StateCodec::encode(state);
    // encode() answers with an empty array when it fails, and joining no blocks gives an empty
    // array too. Without this check two failures would count as a match.
    QVERIFY(!whole.isEmpty());
    QByteArray buffer;
    for (int round = 0; round < 2; ++round) {
        bool ok = false;
        const QList<QByteArray> blocks = streamedBlocks(state, buffer, block, &ok);
        QVERIFY(ok);
        QCOMPARE(blocks.join(), whole);
        // block is a least size and not a largest: a block may be longer, and only the last may be
        // shorter. The last must still hold something, so no empty block follows when the text
        // ends right at the limit.
        for (qsizetype i = 0; i + 1 < blocks.size(); ++i)
            QVERIFY2(blocks[i].size() >= block, qPrintable(QString::number(blocks[i].size())));
        QVERIFY(!blocks.isEmpty() && !blocks.last().isEmpty());
    }
}

void TestStateFile::streamedEncodingStops_data()
{
    QTest::addColumn<StoredState>("state");
    QTest::addColumn<int>("refuseAt"); // the put that fails, -1 for none
    QTest::addColumn<int>("puts");
    StoredState notANumber = longTexts(20, 700);
    StoredRecord odd = notANumber.history.at(10);
    // JSON cannot express a NaN, so this record cannot be encoded. It comes after 20 good ones,
    // which means that blocks have already gone out when the failure shows.
    notANumber.history.append(StoredRecord(odd.id(), odd.subject(), odd.questionJson(), odd.answerJson(), std::nan(""), Verdict::None));
    QTest::newRow("a date that is not a number") << notANumber << -1 << 21;
    QTest::newRow("the disk refuses the third block") << longTexts(20, 700) << 2 << 3;
}

// Nothing is put after the state turned out unencodable or a block could not be written.
void TestStateFile::streamedEncodingStops()
{
    QFETCH(StoredState, state);
    QFETCH(int, refuseAt);
    QFETCH(int, puts);
    QByteArray buffer;
    int calls = 0;
    // The count before the increment is compared: with refuseAt at 2, calls 0 and 1 succeed and
    // the third is refused, leaving calls at 3. With -1 no call is ever refused, so the failure
    // has to come from the encoder.
    const bool ok = StateCodec::encodeStreamed(state, buffer, 1, [&](QByteArrayView) { return calls++ != refuseAt; });
    QVERIFY(!ok);
    QCOMPARE(calls, puts);
    // Both ways of encoding must reject the same state: encode() with an empty result,
    // encodeStreamed() with false.
    if (refuseAt < 0)
        QVERIFY(StateCodec::encode(state).isEmpty());
}

// A state of several of the writer's blocks, written twice with the same file: exactly the
// encoding each time, private, and nothing left beside it.
void TestStateFile::writeOfManyBlocksIsTheEncoding()
{
    QTemporaryDir dir;
    StateFile file(dir.path());
    const QString path = dir.filePath("Oxlet/state.json");
    // The smaller state comes second, so anything kept from the larger one, in memory or on disk,
    // would spoil the comparison.
    for (const int records : {3000, 2000}) {
        const StoredState state = longTexts(records, 1000);
        const QByteArray expected = StateCodec::encode(state);
        // 1 << 20 is one block of the writer, so the text has to be longer than three. Should
        // longTexts() ever yield less, this fails instead of letting the test shrink unnoticed.
        QVERIFY(expected.size() > 3 * (1 << 20));
        const StateFile::WriteResult result = file.write(state);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(readFile(path) == expected);
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(entries(dir.filePath("Oxlet")), QStringList{"state.json"});
    }
}

void TestStateFile::writeFailingMidwayKeepsOldFile_data()
{
    QTest::addColumn<bool>("limitFileSize");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("error");
    QTest::newRow("the file may not grow past its first block") << true << EFBIG << qt_error_string(EFBIG);
    // No system call failed here, so the error number is 0 and the text is StateFile's own. In the
    // row above, qt_error_string() supplies the system's wording, whatever it is on this machine.
    QTest::newRow("a late record's date is not a number") << false << 0 << "the answers could not be encoded";
}

// Blocks already in the temp file do not make a state: the old file stays, the temp goes, and
// the reason is the system's where it gave one.
void TestStateFile::writeFailingMidwayKeepsOldFile()
{
    QFETCH(bool, limitFileSize);
    QFETCH(int, errorNumber);
    QFETCH(QString, error);
    QTemporaryDir dir;
    StateFile file(dir.path());
    QVERIFY(file.write(sampleState(2)));
    const QString path = dir.filePath("Oxlet/state.json");
    const QByteArray old = readFile(path);

    StoredState state = longTexts(3000, 1000);
    if (!limitFileSize) {
        StoredRecord odd = state.history.at(0);
        // The bad record goes to the very end, after 3000 good ones, so several blocks are in the
        // temp file before the encoder gives up.
        state.history.append(StoredRecord(odd.id(), odd.subject(), odd.questionJson(), odd.answerJson(), std::nan(""), Verdict::None));
    }
    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    // Passing the file size limit raises SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write returns EFBIG and the test can look at it.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (limitFileSize) {
        // Only the soft limit is lowered. The hard one stays as it was, so a process without
        // privileges may raise the soft limit again afterwards.
        rlimit limited = before;
        // 3 << 19 is 1572864 bytes, or 1.5 times 1048576: the first block fits whole and the
        // second does not.
        limited.rlim_cur = 3 << 19; // a block and a half
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
    }
    // No check may come between this call and the two restores below. A failing QVERIFY would
    // return and leave the limit on the whole process, and with it on the tests that follow.
    const StateFile::WriteResult result = file.write(state);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);

    QVERIFY(!result.ok);
    QCOMPARE(result.errorNumber, errorNumber);
    QCOMPARE(result.error, error);
    QCOMPARE(readFile(path), old);
    QCOMPARE(entries(dir.filePath("Oxlet")), QStringList{"state.json"});
}

// Makes a main() with a QCoreApplication, so no display is needed. The .moc file has to be
// included below because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestStateFile)
#include "tst_statefile.moc"
