// pondlyctl export end to end: the real binary on a temporary XDG_DATA_HOME, no app, no bus.

#include "model/HistoryExport.h"
#include "model/StateCodec.h"
#include "support/AppProcess.h"
#include "support/Files.h"
#include "support/Unprivileged.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Files = QMap<QString, QByteArray>;

// The child gets this zone through TZ and expectedExport converts with it, so both sides print the
// same local times whatever zone the test machine is set to.
const char zone[] = "Europe/Berlin";

// pondlyctl as the unprivileged user can start it; set up once.
std::unique_ptr<UnprivilegedProgram> unprivilegedCtl;

// The texts hold what an export format can trip on: commas, quotes, a line break inside an answer,
// non-ASCII letters, and answers that begin with = or -. The three records also differ in verdict,
// and one date has a fraction of a second. Keep these when editing, since the formats rows get
// their hard cases from here.
State fixtureState()
{
    State s;
    s.day = QStringLiteral("2026-12-21");
    s.today = {{"physics:1", "physics", "Why, then, is the sky blue?"}};
    s.answeredToday = {"physics:1"};
    s.history = {
        {"history:3", "history", "Why did Rome fall?", "Many reasons.\n\"Taxes\", plague", 788000000.25, Verdict::Right},
        {"physics:1", "physics", "Why, then, is the sky blue?", "=scattering", 788090000, Verdict::None},
        {"geography:7", "geography", "Où est Zürich?", "-40°, @home", 788090100, Verdict::Missed},
    };
    return s;
}

// The expectation comes from calling the HistoryExport code in this process. The tests therefore
// show that pondlyctl delivers those bytes, not that the format itself is right: a change in the
// writer moves both sides together.
QByteArray expectedExport(HistoryExport::Format format)
{
    const QTimeZone tz(zone);
    return HistoryExport::write(format, fixtureState().history,
                                [tz](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, tz); });
}

// Everything below folder, with bytes and permissions, to see that nothing at all changed.
Files tree(const QString &folder)
{
    Files out;
    // Hidden is needed to see dot files such as .state.json.tmp-Ab12Cd, and System to see FIFOs
    // and broken links; without them a stray file of that sort would go unnoticed.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Zeroed first, then filled by lstat rather than stat, so a link is recorded as a link and
        // its replacement by a regular file shows up as a change.
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        // st_mode carries the file type as well as the permissions: a regular file with mode 0600
        // gives "100600 ", a folder with 0755 gives "40755 ".
        const QByteArray mode = QByteArray::number(st.st_mode, 8) + ' ';
        // Only regular files are read: opening a FIFO here could block, and for folders and links
        // the type and permissions are enough. Keys are relative to the folder.
        out.insert(QDir(folder).relativeFilePath(path), mode + (S_ISREG(st.st_mode) ? readFile(path) : QByteArray()));
    }
    return out;
}

// Each test that runs an export makes its own fixture, so state files, outputs and permissions do
// not leak from one data row to the next. The folder is removed when the fixture goes out of
// scope.
struct ExportFixture
{
    QTemporaryDir dir;
    QString data() const { return dir.filePath(QStringLiteral("data")); }
    // Just a path: nothing is created until a test writes there, which is how the legacy and
    // missing-file cases start without an Oxlet folder.
    QString statePath() const { return data() + QLatin1String("/Oxlet/state.json"); }

    // HOME is moved into the fixture along with XDG_DATA_HOME, so that a lookup falling back to
    // the home folder cannot reach the real user's history.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("TZ"), QLatin1String(zone));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // export needs no bus
        return env;
    }

    // As an unprivileged user when the test runs as root, so that permissions bite.
    CtlRun run(const QStringList &arguments, bool unprivileged = false) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        QString program = pondlyctlPath();
        // Root passes permission checks that should fail, so only then is the user switched. An
        // ordinary user is already bound by them and runs the normal binary.
        if (unprivileged && ::geteuid() == 0) {
            program = unprivilegedCtl->path();
            process.setProcessEnvironment(unprivilegedCtl->environment(environment()));
            // Runs in the child before the program is started. The group must be changed first,
            // because after setuid the process no longer has the right to change it. Code 3 is
            // none of the exit codes the tests expect (0, 1 and 2), so a failed switch cannot pass
            // for a result.
            process.setChildProcessModifier([] {
                if (::setgid(unprivilegedId) != 0 || ::setuid(unprivilegedId) != 0)
                    ::_exit(3);
            });
        }
        process.start(program, arguments);
        CtlRun result;
        // False on a timeout as well as when the program could not be started. The second wait
        // reaps the killed process, and the caller gets a CtlRun with nothing filled in.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        // After a crash exitCode() means nothing, so the default of CtlRun is left in place.
        if (process.exitStatus() == QProcess::NormalExit)
            result.exitCode = process.exitCode();
        return result;
    }
};

// Counting the line breaks rules out a second line: "pondlyctl: a\n" passes, while "pondlyctl:
// a\nb\n" and a message without its final line break do not.
bool oneErrorLine(const CtlRun &run)
{
    return run.err.startsWith("pondlyctl: ") && run.err.endsWith('\n') && run.err.count('\n') == 1;
}

} // namespace

// QtTest runs a slot once for each row of its _data partner. What the slots share is
// unprivilegedCtl, set up before the first test and released after the last.
class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { unprivilegedCtl.reset(); }
    void formats_data();
    void formats();
    void legacyFileIsReadWhereItLies();
    void unreadableState_data();
    void unreadableState();
    void outputOfEveryKind_data();
    void outputOfEveryKind();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void usageErrors_data();
    void usageErrors();
    void sanitizerSuppressionsReachTheUnprivilegedRun();
};

// A failure here keeps the other tests from running. That no program could be prepared for the
// other user is not such a failure: the tests that need one check its path and skip with the
// reason.
void TestExport::initTestCase()
{
    QVERIFY2(QFileInfo(pondlyctlPath()).isExecutable(), "pondlyctl is not built");
    unprivilegedCtl = std::make_unique<UnprivilegedProgram>(pondlyctlPath());
    // Without time zone data for this name the expected local times could not be computed, and the
    // format comparisons would fail for a misleading reason.
    QVERIFY(QTimeZone(zone).isValid());
}

// OUT and OLD are placeholders, since the fixture's folder does not exist yet when rows are made;
// formats() turns them into full paths. OLD names a file that is already there, OUT one that is
// not.
void TestExport::formats_data()
{
    using HistoryExport::Format;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Format>("format");
    QTest::addColumn<bool>("toFile");

    QTest::newRow("default: markdown") << QStringList{"export"} << Format::Markdown << false;
    QTest::newRow("markdown") << QStringList{"export", "--format", "markdown"} << Format::Markdown << false;
    QTest::newRow("csv") << QStringList{"export", "--format", "csv"} << Format::Csv << false;
    QTest::newRow("json, with =") << QStringList{"export", "--format=json"} << Format::Json << false;
    QTest::newRow("markdown to a file") << QStringList{"export", "--output", "OUT"} << Format::Markdown << true;
    QTest::newRow("csv to a file, options swapped")
        << QStringList{"export", "--output", "OUT", "--format", "csv"} << Format::Csv << true;
    QTest::newRow("json over an older file") << QStringList{"export", "--format", "json", "--output", "OLD"}
                                             << Format::Json << true;
}

// The bytes HistoryExport makes, in the local time of the process (TZ), and the data folder as
// it was: a write of the app under way (its temp file) included.
void TestExport::formats()
{
    QFETCH(QStringList, arguments);
    QFETCH(HistoryExport::Format, format);
    QFETCH(bool, toFile);
    ExportFixture f;
    QVERIFY(writeFile(f.statePath(), StateCodec::encode(fixtureState())));
    QVERIFY(writeFile(f.data() + "/Oxlet/.state.json.tmp-Ab12Cd", "{\"day\": \"half"));
    const QString outFolder = f.dir.filePath("exports");
    // Far longer than the export, so an implementation that wrote over it without truncating would
    // leave a tail of x and fail the comparison.
    QVERIFY(writeFile(outFolder + "/OLD", QByteArray(100000, 'x')));
    for (QString &a : arguments) {
        if (a == "OUT" || a == "OLD")
            a = outFolder + '/' + a;
    }
    // Taken once the fixture is complete and before the run, so that any difference found later
    // comes from pondlyctl.
    const Files before = tree(f.data());

    const CtlRun run = f.run(arguments);
    // Checked before the exit code so that a failing run shows its message in the test log.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QByteArray expected = expectedExport(format);
    if (toFile) {
        QCOMPARE(run.out, QByteArray());
        // The path is looked up behind --output rather than at a fixed place: with the options
        // swapped, --output is at index 1 and the path at 2; in the OLD row they are at 3 and 4.
        QCOMPARE(readFile(arguments.at(arguments.indexOf("--output") + 1)), expected);
        // Nothing but the export (and the older file it did not name) stands beside it.
        QStringList names = QDir(outFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // entryList sorts by name, hence OLD before OUT. The older file is there in every row, so
        // a row writing to OUT expects two names.
        QCOMPARE(names, arguments.contains(outFolder + "/OUT") ? (QStringList{"OLD", "OUT"}) : QStringList{"OLD"});
    } else {
        QCOMPARE(run.out, expected);
    }
    QCOMPARE(tree(f.data()), before);
}

// The state lies under the Pondly folder alone, with no Oxlet beside it. Export has to find it
// there and, being a reader, must leave the move to the new place undone.
void TestExport::legacyFileIsReadWhereItLies()
{
    ExportFixture f;
    QVERIFY(writeFile(f.data() + "/Pondly/state.json", StateCodec::encode(fixtureState())));
    const Files before = tree(f.data());
    const CtlRun run = f.run({"export", "--format", "csv"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expectedExport(HistoryExport::Format::Csv));
    QCOMPARE(tree(f.data()), before); // not moved, and no Oxlet made
}

void TestExport::unreadableState_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<int>("mode");
    // A fragment that the single error line has to contain, next to the path of the state file.
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << QByteArray() << 0 << "no Pondly history at ";
    QTest::newRow("not JSON") << QByteArray("{\"day\": ") << 0600 << "not a Pondly state file";
    // Well-formed JSON whose one history record lacks its date: the whole file is refused, rather
    // than the record being dropped or exported without a time.
    QTest::newRow("a record without date")
        << QByteArray(R"({"day":"x","today":[],"answeredToday":[],"history":[{"id":"a","subject":"a","question":"q","answer":"a"}]})")
        << 0600 << "not a Pondly state file";
    // The content is valid, so the mode is the one thing that can make this run fail.
    QTest::newRow("no permission") << StateCodec::encode(fixtureState()) << 0 << "Permission denied";
}

void TestExport::unreadableState()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    QFETCH(QString, reason);
    ExportFixture f;
    if (!bytes.isEmpty()) {
        QVERIFY(writeFile(f.statePath(), bytes));
        ::chmod(QFile::encodeName(f.statePath()).constData(), mode_t(mode));
    } else {
        // The data folder exists but is empty, so the snapshot is empty too and an Oxlet folder
        // made by the run would show.
        QVERIFY(QDir().mkpath(f.data()));
    }
    // QTemporaryDir makes its folder with mode 0700, which shuts other users out, so this comes
    // before the run; it also comes before the snapshot, so that its own changes are not taken for
    // the program's.
    handOver(f.dir.path());
    const Files before = tree(f.data());
    if (unprivilegedCtl->path().isEmpty())
        QSKIP(qPrintable(unprivilegedCtl->reason()));

    const CtlRun run = f.run({"export", "--format", "csv"}, true);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(oneErrorLine(run), run.err.constData());
    QVERIFY2(run.err.contains(reason.toUtf8()), run.err.constData());
    // With no file anywhere the message still has to name the Oxlet path, not the legacy one.
    QVERIFY2(run.err.contains(f.statePath().toUtf8()), run.err.constData());
    // Not set aside, not replaced, no folder made.
    QCOMPARE(tree(f.data()), before);
}

void TestExport::outputOfEveryKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("a regular file, replaced") << "regular" << 0;
    QTest::newRow("no file yet") << "missing" << 0;
    QTest::newRow("a character device (/dev/null)") << "device" << 0;
    QTest::newRow("a FIFO with a reader") << "fifo" << 0;
    QTest::newRow("a pipe by its /dev/fd name, as >(cmd) gives it") << "pipe" << 0;
    QTest::newRow("a folder: refused") << "folder" << 1;
}

// Whatever the name leads to keeps its kind: only a regular file (or none) is written beside
// and renamed; a device, a FIFO or a pipe gets the bytes as they are.
void TestExport::outputOfEveryKind()
{
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    ExportFixture f;
    QVERIFY(writeFile(f.statePath(), StateCodec::encode(fixtureState())));
    const QString folder = f.dir.filePath("out");
    QVERIFY(QDir().mkpath(folder));
    QString output = folder + "/export.md";
    // Keeps the path of export.md even where output is pointed elsewhere below; the FIFO and
    // regular file checks use it.
    const QByteArray encoded = QFile::encodeName(output);
    int pipeEnds[2] = {-1, -1};
    QProcess reader; // the FIFO's
    QProcess process;
    process.setProcessEnvironment(f.environment());

    if (kind == "regular") {
        QVERIFY(writeFile(output, QByteArray(100000, 'x')));
    } else if (kind == "device") {
        output = "/dev/null";
    } else if (kind == "fifo") {
        QVERIFY(::mkfifo(encoded.constData(), 0600) == 0);
        // Opening a FIFO for writing blocks until someone opens it for reading, so cat has to be
        // under way before pondlyctl starts.
        reader.start("cat", {output});
        QVERIFY(reader.waitForStarted());
    } else if (kind == "pipe") {
        // Close-on-exec keeps the two original descriptors out of the started program; the copy
        // that dup2 makes does not inherit the flag and stays open there.
        QVERIFY(::pipe2(pipeEnds, O_CLOEXEC) == 0);
        // The write end as fd 5 of pondlyctl, as a shell hands >(cmd) over.
        const int writeEnd = pipeEnds[1];
        process.setChildProcessModifier([writeEnd] {
            if (::dup2(writeEnd, 5) != 5)
                ::_exit(3);
        });
        output = "/dev/fd/5";
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(output));
    }

    process.start(pondlyctlPath(), {"export", "--output", output});
    // The test's own copy of the write end has to go, after the child has been started with its
    // copy. While it stayed open, the read loop below would not see the end of the data.
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    QByteArray received;
    // Drained before waiting for the exit: a program whose output overfills the pipe blocks until
    // someone reads, and both sides would wait for each other.
    if (kind == "pipe") {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            received.append(buffer, n);
        ::close(pipeEnds[0]);
    }
    QVERIFY(process.waitForFinished(30000));
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(process.exitCode(), exitCode);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    const QByteArray expected = expectedExport(HistoryExport::Format::Markdown);

    struct stat st {};
    if (kind == "device") {
        // Run as root, a rename onto this name could succeed and leave a regular file in place of
        // the device, so its type is checked afterwards.
        QVERIFY(::stat("/dev/null", &st) == 0);
        QVERIFY(S_ISCHR(st.st_mode));
    } else if (kind == "fifo") {
        // cat ends when the last writer closes the FIFO, so its finishing also shows that
        // pondlyctl let go of it.
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.readAllStandardOutput(), expected);
        QVERIFY(::lstat(encoded.constData(), &st) == 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    } else if (kind == "pipe") {
        QCOMPARE(received, expected);
    } else if (kind == "folder") {
        QVERIFY(err.contains("it is a folder"));
        QVERIFY(QFileInfo(output).isDir());
    } else {
        QCOMPARE(readFile(output), expected);
        QVERIFY(::lstat(encoded.constData(), &st) == 0);
        QVERIFY(S_ISREG(st.st_mode));
    }
    if (exitCode == 0)
        QCOMPARE(err, QByteArray());
    else
        QVERIFY2(err.startsWith("pondlyctl: ") && err.count('\n') == 1, err.constData());
    // No temporary file beside any of them.
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // The device and the pipe lie outside the folder, which therefore stays empty; in the other
    // cases export.md is the sole entry.
    QCOMPARE(left, kind == "device" || kind == "pipe" ? QStringList() : QStringList{"export.md"});
}

void TestExport::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("output"); // below the fixture's folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("read-only folder") << "locked/history.md" << "Permission denied";
    // Writing beside and renaming needs write permission on the folder, so the older file's own
    // permissions do not help.
    QTest::newRow("read-only folder, over an older export") << "locked/old.md" << "Permission denied";
    QTest::newRow("no such folder") << "missing/history.md" << "No such file";
    QTest::newRow("a file where the folder should be") << "plain/history.md" << "";
    QTest::newRow("a folder where the file should be") << "locked" << "it is a folder";
    QTest::newRow("the state file itself") << "data/Oxlet/state.json" << "state file";
    // The name differs from the state file's, so comparing paths as text would miss it; the link
    // has to be followed to see that the target is the history being exported.
    QTest::newRow("the state file by a link") << "link.json" << "state file";
}

// One line, exit 1, and nothing partial anywhere: no export, no temporary file, the older
// export and the state file as they were.
void TestExport::outputThatCannotBeWritten()
{
    QFETCH(QString, output);
    QFETCH(QString, reason);
    ExportFixture f;
    QVERIFY(writeFile(f.statePath(), StateCodec::encode(fixtureState())));
    QVERIFY(writeFile(f.dir.filePath("locked/old.md"), "an older export"));
    QVERIFY(writeFile(f.dir.filePath("plain"), "a file"));
    QVERIFY(QFile::link(f.statePath(), f.dir.filePath("link.json")));
    handOver(f.dir.path());
    ::chmod(QFile::encodeName(f.dir.filePath("locked")).constData(), 0555);
    // Covers the whole fixture, not just the data folder, and comes after the chmod so that the
    // locked mode is part of the picture.
    const Files before = tree(f.dir.path());
    if (unprivilegedCtl->path().isEmpty())
        QSKIP(qPrintable(unprivilegedCtl->reason()));

    const CtlRun run = f.run({"export", "--output", f.dir.filePath(output)}, true);
    // Taken before the chmod below, which would otherwise count as a change. The folder is
    // unlocked before the first check because a failing check returns at once, and old.md could
    // then not be removed by an ordinary user.
    const Files after = tree(f.dir.path());
    ::chmod(QFile::encodeName(f.dir.filePath("locked")).constData(), 0755);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(oneErrorLine(run), run.err.constData());
    QVERIFY2(run.err.contains(reason.toUtf8()), run.err.constData());
    QCOMPARE(after, before);
}

// Mistakes on the command line exit with 2, apart from the 1 of an export that was understood but
// failed. Format names are matched by case, and a bare file name is not taken as the output.
void TestExport::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown format") << QStringList{"export", "--format", "xml"};
    QTest::newRow("format in another case") << QStringList{"export", "--format", "CSV"};
    QTest::newRow("format without a value") << QStringList{"export", "--format"};
    QTest::newRow("empty output") << QStringList{"export", "--output", ""};
    QTest::newRow("unknown option") << QStringList{"export", "--pretty"};
    QTest::newRow("an argument") << QStringList{"export", "history.md"};
}

void TestExport::usageErrors()
{
    QFETCH(QStringList, arguments);
    ExportFixture f;
    // A readable history is in place, so the arguments alone can be the cause of the failure.
    QVERIFY(writeFile(f.statePath(), StateCodec::encode(fixtureState())));
    const CtlRun run = f.run(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(oneErrorLine(run), run.err.constData());
}

// A clone in root's home (0700) holds the suppressions file that TSAN_OPTIONS names; the
// sanitizer of a run as another user that cannot read it ends that run at once.
void TestExport::sanitizerSuppressionsReachTheUnprivilegedRun()
{
    if (::geteuid() != 0)
        QSKIP("only root runs pondlyctl as another user");
    QTemporaryDir home; // 0700, as /root is
    QVERIFY(home.isValid());
    const QString supp = home.filePath(QStringLiteral("tsan.supp"));
    QVERIFY(writeFile(supp, "race:nothing_of_ours\n"));
    // The path sits between two other options, so the checks below can tell whether replacing it
    // leaves its neighbours on both sides intact.
    const QByteArray options = "halt_on_error=1:suppressions=" + QFile::encodeName(supp) + ":second_deadlock_stack=1";
    const QByteArray before = qgetenv("TSAN_OPTIONS");
    qputenv("TSAN_OPTIONS", options);
    // Constructed while the variable is set, since the process's own value is put back right
    // after.
    const UnprivilegedProgram ctl(pondlyctlPath());
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing, so the former state is restored exactly. This is done before the next check, which
    // may return early.
    if (before.isNull())
        qunsetenv("TSAN_OPTIONS");
    else
        qputenv("TSAN_OPTIONS", before);
    QVERIFY2(!ctl.path().isEmpty(), qPrintable(ctl.reason()));

    QProcessEnvironment env;
    env.insert(QStringLiteral("TSAN_OPTIONS"), QString::fromLocal8Bit(options));
    const QString given = ctl.environment(env).value(QStringLiteral("TSAN_OPTIONS"));
    // Options are separated by colons, so the capture stops at the next one: from
    // "suppressions=/a/b.supp:x=1" it takes "/a/b.supp".
    static const QRegularExpression named(QStringLiteral("suppressions=([^:]+)"));
    const QString copy = named.match(given).captured(1);
    QVERIFY2(copy != supp, qPrintable(given));
    QVERIFY(given.startsWith(QLatin1String("halt_on_error=1:")) && given.endsWith(QLatin1String(":second_deadlock_stack=1")));
    QCOMPARE(readFile(copy), readFile(supp));
    const QByteArray name = QFile::encodeName(copy);
    // Reading as root proves nothing about the other user, so the access check itself is made
    // under that user's rights.
    QVERIFY(runUnprivileged([&name] { return ::access(name.constData(), R_OK) == 0; }));
}

// Sets up a QCoreApplication without a GUI, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
