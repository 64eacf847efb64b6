// How the session ends the real app: a signal, or the X server going away, while the write of
// an answer runs. Each time Pondly finishes the write, keeps the answer and leaves with 0, as
// Quit does. The end comes as soon as the write's temporary file appears; the state file holds
// 100,000 records, so that the write is still running then.
//
// The app answers through /tmp/pondly-debug-state.json, hence the pondly_snapshot lock.

#include "support/AppProcess.h"
#include "model/StateCodec.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// One fixed path for the whole machine, outside the private homes, so it is removed before and
// after each test: a snapshot left by an earlier run must not pass for this app's answer.
const QString snapshotPath = QStringLiteral("/tmp/pondly-debug-state.json");

constexpr int recordCount = 100000;

// Encodes with the app's own StateCodec, so the file has the form the app reads. Ids run from
// old-0 to old-99999 and dates rise by 60 a record, the last being 600000000 + 99999 * 60 =
// 605999940, so no two records are alike.
QByteArray largeState()
{
    State state;
    state.day = QStringLiteral("2020-01-01");
    state.history.reserve(recordCount);
    for (int i = 0; i < recordCount; ++i) {
        AnswerRecord r;
        r.id = QStringLiteral("old-%1").arg(i);
        r.subject = QStringLiteral("history");
        r.question = QStringLiteral("A question asked long ago, number %1?").arg(i);
        r.answer = QStringLiteral("An answer of a few words, with a little more to say about it, number %1.").arg(i);
        r.date = 600000000.0 + i * 60.0;
        state.history.append(r);
    }
    return StateCodec::encode(state);
}

// Sees a save start: the writer's temporary file appearing in the state folder.
class WriteWatch
{
public:
    // IN_NONBLOCK keeps read() from hanging when nothing is queued; IN_CLOEXEC keeps the
    // descriptor out of programs started while the watch lives, such as pondlyctl. The kernel
    // queues events from here on, so a file created before waitForWrite() is called still counts.
    explicit WriteWatch(const QString &folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE);
    }
    ~WriteWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Returns true at the first matching event and drops whatever else that read brought, so one
    // watch serves for one write. Without a descriptor it returns false at once.
    bool waitForWrite(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        // The bytes are read in place as inotify_event, hence the alignment. A single event takes
        // at most 16 + 256 bytes, so one always fits.
        alignas(inotify_event) char buffer[16 * 1024];
        while (m_fd >= 0 && !deadline.hasExpired()) {
            pollfd p{m_fd, POLLIN, 0};
            // Zero is a timeout and -1 may be an interrupted call; both go back to the loop
            // condition, which alone decides when to give up.
            if (::poll(&p, 1, int(deadline.remainingTime())) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // The prefix is 16 characters long and whatever follows it is ignored. An event
                // about the folder itself has len 0 and no name to compare.
                if (event->len > 0 && qstrncmp(event->name, ".state.json.tmp-", 16) == 0)
                    return true;
                // Events vary in size: len counts the name with its padding zeros. An 18-character
                // name is padded to 32, so the next event starts 16 + 32 = 48 bytes on.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int m_fd;
};

// A file that is missing or is not valid JSON gives an empty array, so the caller's size check
// fails before last() is asked for.
QJsonArray historyIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("history")).toArray();
}

} // namespace

class TestSessionEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void signalRightAfterAnswerKeepsIt_data();
    void signalRightAfterAnswerKeepsIt();
    void lostDisplayKeepsTheAnswer();

private:
    QProcessEnvironment environment(const QString &platform) const;
    bool startApp(const QProcessEnvironment &env);
    QString statePath() const { return m_home->filePath(QStringLiteral("data/Oxlet/state.json")); }
    // Sends the answer and returns as soon as its write has begun.
    bool answerUntilItsWriteRuns(const QProcessEnvironment &env, const QString &text);

    QProcess m_bus;
    QString m_busAddress;
    QTemporaryDir m_bundle;
    QString m_app;
    QByteArray m_state;
    // New for each test; statePath() and environment() dereference it, so they are valid only
    // between init() and cleanup().
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_process;
    // A member because pondlyctl is still waiting for its reply when answerUntilItsWriteRuns()
    // returns; destroying a running QProcess would kill it.
    std::unique_ptr<QProcess> m_ctl;
};

void TestSessionEnd::initTestCase()
{
    m_busAddress = startSessionBus(m_bus);
    QVERIFY2(!m_busAddress.isEmpty(), "dbus-daemon is needed");

    m_app = makeBundle(m_bundle.path(), threeSubjectBank());
    QVERIFY(!m_app.isEmpty());
    // Encoded once and written afresh by each init(), as building 100,000 records is slow.
    m_state = largeState();
}

void TestSessionEnd::cleanupTestCase()
{
    QFile::remove(snapshotPath);
    m_bus.kill();
    m_bus.waitForFinished();
}

void TestSessionEnd::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(makeHomeFolders(*m_home, {"data/Oxlet", "config", "cache", "runtime", "home"}));
    QFile file(statePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(m_state), m_state.size());
    file.close();
    QFile::remove(snapshotPath);
}

// Runs after a failed test too. pondlyctl gets time to end while the app may still answer it, then
// the app is stopped, and only then does the home it writes to go.
void TestSessionEnd::cleanup()
{
    if (m_ctl) {
        m_ctl->waitForFinished(30000);
        m_ctl.reset();
    }
    stopProcess(m_process);
    QFile::remove(snapshotPath);
    m_home.reset();
}

QProcessEnvironment TestSessionEnd::environment(const QString &platform) const
{
    return privateEnvironment(*m_home, m_busAddress, platform);
}

bool TestSessionEnd::startApp(const QProcessEnvironment &env)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start(m_app, {});
    return m_process->waitForStarted() && waitUntilAnswers(*m_process, statePath(), env);
}

bool TestSessionEnd::answerUntilItsWriteRuns(const QProcessEnvironment &env, const QString &text)
{
    // The watch must exist before pondlyctl starts, or the temporary file could come and go
    // unseen. It is set on the folder, since the temporary file is a new name beside state.json.
    WriteWatch watch(QFileInfo(statePath()).path());
    // pondlyctl reports an answer once it is on disk: too late for an end while it is written.
    m_ctl = std::make_unique<QProcess>();
    m_ctl->setProcessEnvironment(env);
    m_ctl->start(pondlyctlPath(), {QStringLiteral("answer"), text});
    return m_ctl->waitForStarted() && watch.waitForWrite(30000);
}

void TestSessionEnd::signalRightAfterAnswerKeepsIt_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, as a logout or a shutdown sends it") << int(SIGTERM);
    QTest::newRow("SIGHUP, the terminal went") << int(SIGHUP);
    QTest::newRow("SIGINT, Ctrl+C") << int(SIGINT);
}

void TestSessionEnd::signalRightAfterAnswerKeepsIt()
{
    QFETCH(int, signal);
    const QProcessEnvironment env = environment(QStringLiteral("offscreen"));
    QVERIFY(startApp(env));
    const QString text = QStringLiteral("kept through signal %1").arg(signal);
    QVERIFY(answerUntilItsWriteRuns(env, text));
    // Zero means the process still existed to take the signal, so the app had not left by itself.
    QCOMPARE(::kill(pid_t(m_process->processId()), signal), 0);

    QVERIFY(m_process->waitForFinished(30000));
    const QJsonArray history = historyIn(statePath());
    // The 100,000 old records must be there as well as the new one, which comes last. The file is
    // read only after the app has gone, so nothing can still change it.
    QCOMPARE(history.size(), recordCount + 1);
    QCOMPARE(history.last()[QLatin1String("answer")].toString(), text);
    // A signal left to its default action would end the process as CrashExit; NormalExit shows
    // that the app handled it.
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), 0);
}

void TestSessionEnd::lostDisplayKeepsTheAnswer()
{
    // An X server of the test's own, to be taken away.
    QProcess server;
    // The display number comes on stdout, so stderr must not mix with it.
    server.setProcessChannelMode(QProcess::SeparateChannels);
    // With -displayfd 1 the server picks a free display number and writes it to stdout once it is
    // ready, so it cannot clash with a display already in use.
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                         QStringLiteral("1280x800x24")});
    if (!server.waitForStarted())
        QSKIP("Xvfb is needed");
    // The number may arrive in pieces; only a whole line is read. A line of 99 becomes the display
    // :99.
    while (!server.canReadLine())
        QVERIFY(server.waitForReadyRead(10000));
    const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());

    QProcessEnvironment env = environment(QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QVERIFY(startApp(env));
    const QString text = QStringLiteral("kept when the display went");
    QVERIFY(answerUntilItsWriteRuns(env, text));
    // SIGKILL gives the server no chance to take leave of its clients: the app just finds its
    // connection broken.
    server.kill();
    QVERIFY(server.waitForFinished());

    QVERIFY(m_process->waitForFinished(30000));
    const QJsonArray history = historyIn(statePath());
    QCOMPARE(history.size(), recordCount + 1);
    QCOMPARE(history.last()[QLatin1String("answer")].toString(), text);
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_process->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "tst_session_end_e2e.moc"
