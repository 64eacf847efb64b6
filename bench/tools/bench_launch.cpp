// Starts a program and times how long it takes to get somewhere, from just before exec.
//
//   bench_launch paint LOG -- PROGRAM ARGS...
//       until the program prints "first-paint <ns>" (steady_clock) on stdout
//   bench_launch ready LOG NONCE -- PROGRAM ARGS...
//       until the automation hook answers "state" with a snapshot whose text holds NONCE;
//       "state" goes out on the session bus every millisecond until then
//
// Prints the time in nanoseconds, then ends the program (SIGTERM) and waits for it.
// The program's stderr (and, for ready, stdout) goes to LOG.

#include "shell/automation/AutomationProtocol.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QVariantMap>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int timeoutMs = 30000;

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Child
{
    pid_t pid = -1;
    int out = -1; // read end of its stdout, when captured

    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        if (out >= 0)
            ::close(out);
    }
};

bool spawn(Child &child, char **argv, const char *log, bool captureStdout)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (captureStdout) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int rc = ::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (captureStdout) {
        ::close(pipeFds[1]);
        child.out = pipeFds[0];
    }
    if (rc != 0)
        child.pid = -1;
    return rc == 0;
}

int timePaint(char **argv, const char *log)
{
    Child child;
    const long long t0 = nowNs();
    if (!spawn(child, argv, log, true))
        return 1;
    std::string buffer;
    const long long deadline = t0 + timeoutMs * 1000000LL;
    while (nowNs() < deadline) {
        pollfd p{child.out, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char chunk[512];
        const ssize_t n = ::read(child.out, chunk, sizeof chunk);
        if (n <= 0)
            return 1; // it ended without painting
        buffer.append(chunk, size_t(n));
        const auto at = buffer.find("first-paint ");
        if (at != std::string::npos && buffer.find('\n', at) != std::string::npos) {
            const long long painted = std::stoll(buffer.substr(at + 12));
            std::printf("%lld\n", painted - t0);
            return 0;
        }
    }
    return 1;
}

QDBusMessage stateSignal()
{
    return AutomationProtocol::commandSignal(QStringLiteral("state"));
}

int timeReady(char **argv, const char *log, const QByteArray &nonce)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 1;
    const QByteArray snapshot = AutomationProtocol::defaultSnapshotPath;
    const QByteArray folder = snapshot.left(snapshot.lastIndexOf('/'));
    const QByteArray name = snapshot.mid(snapshot.lastIndexOf('/') + 1);
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, folder.constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
        return 1;
    const QDBusMessage signal = stateSignal();

    Child child;
    const long long t0 = nowNs();
    if (!spawn(child, argv, log, false))
        return 1;
    const long long deadline = t0 + timeoutMs * 1000000LL;
    while (nowNs() < deadline) {
        bus.send(signal);
        pollfd p{watch, POLLIN, 0};
        if (::poll(&p, 1, 1) <= 0)
            continue;
        const long long seen = nowNs();
        alignas(inotify_event) char events[4096];
        bool ours = false;
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
            for (char *e = events; e < events + n;) {
                const auto *ev = reinterpret_cast<const inotify_event *>(e);
                if (ev->len && name == ev->name)
                    ours = true;
                e += sizeof(inotify_event) + ev->len;
            }
        }
        if (!ours)
            continue;
        // Anyone's Pondly may answer into the same file; ours holds the nonce.
        QFile file(QString::fromLatin1(snapshot));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(nonce)) {
            std::printf("%lld\n", seen - t0);
            return 0;
        }
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    int sep = 1;
    while (sep < argc && std::strcmp(argv[sep], "--") != 0)
        ++sep;
    if (sep + 1 >= argc || sep < 3) {
        std::fputs("usage: bench_launch paint LOG | ready LOG NONCE -- PROGRAM ARGS...\n", stderr);
        return 2;
    }
    const std::string mode = argv[1];
    const char *log = argv[2];
    char **program = argv + sep + 1;
    if (mode == "paint" && sep == 3)
        return timePaint(program, log);
    if (mode == "ready" && sep == 4) {
        QCoreApplication app(argc, argv);
        return timeReady(program, log, QByteArray(argv[3]));
    }
    std::fputs("bench_launch: unknown mode\n", stderr);
    return 2;
}
