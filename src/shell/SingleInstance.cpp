/*
 * Lets one process per data folder run as primary and has later starts hand over to it. start()
 * first takes a lock file in a private per-user folder, then the lock in the state folder; holding
 * both, it opens a local socket and returns Primary. A start that cannot get them sends "show\n"
 * to the holder's socket through askPrimary(), and serve() on the other side emits showRequested
 * and answers "ok\n". Tries repeat until the deadline, which covers a holder that is still
 * starting or just leaving.
 */
#include "SingleInstance.h"

#include "FolderLock.h"
#include "model/StateFile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QByteArrayView showRequest = "show\n";
constexpr QByteArrayView showReply = "ok\n";

// A folder that exists, is no link, belongs to us and that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    // lstat looks at the path itself, so a symbolic link to a good folder fails the S_ISDIR test.
    // Mode 0700 passes the mask, while 0750 leaves 050 and is refused.
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool makePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing path is accepted here whatever it is, because the check below judges it. Just
    // the last path component is created; a missing parent makes this fail.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

bool peerIsUs(QLocalSocket *socket)
{
    // The kernel fills in these credentials for the connected process, so they do not depend on
    // anything the peer sends.
    struct ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == ::getuid();
}

QString keyFor(const QString &dataFolder)
{
    QFileInfo info(dataFolder);
    // Resolving links gives one key to an existing folder however it is reached. A folder not yet
    // created has no canonical path, so its cleaned absolute path is hashed instead.
    const QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

}

// The lock path swaps the five characters of ".sock" for ".lock", so both files share one key. It
// reads m_socketPath, which must therefore stay declared before m_lockPath.
SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPath(dataFolder))
    , m_lockPath(m_socketPath.chopped(5) + QStringLiteral(".lock"))
    , m_folderLock(std::make_unique<FolderLock>(QFileInfo(StateFile(dataFolder).path()).path()))
{
}

SingleInstance::~SingleInstance()
{
    // The server is a QObject child, deleted in the base destructor after the unique_ptr members
    // have let go of their locks. Closing it there could remove the socket file of a successor
    // that has already started.
    if (m_server)
        m_server->close(); // removes the socket file before the lock goes
}

QString SingleInstance::socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return runtime + QStringLiteral("/pondly");
    // The temporary folder is shared between users, so the user id in the name keeps their folders
    // apart.
    return QDir::tempPath() + QStringLiteral("/pondly-%1").arg(::getuid());
}

QString SingleInstance::socketPath(const QString &dataFolder)
{
    return socketFolder() + u'/' + keyFor(dataFolder) + QStringLiteral(".sock");
}

SingleInstance::Role SingleInstance::start(int waitMs)
{
    const QString folder = QFileInfo(m_socketPath).path();
    if (!makePrivateFolder(folder)) {
        m_error = tr("Pondly cannot use its private folder %1.").arg(folder);
        return Role::Unavailable;
    }

    m_lock = std::make_unique<QLockFile>(m_lockPath);
    m_lock->setStaleLockTime(0); // only a lock whose process is gone is stale
    const QDeadlineTimer deadline(waitMs);
    bool folderHeldElsewhere = false;
    for (;;) {
        // Caps one question at 500 ms so that the locks are tried again between questions. With
        // the default 1500 ms, a silent holder is asked about three times.
        const int askMs = int(qMin<qint64>(deadline.remainingTime(), 500));
        // The runtime lock may be held since an earlier pass that failed on the folder's lock; it
        // is then kept and not locked a second time.
        if (m_lock->isLocked() || m_lock->tryLock(0)) {
            const FolderLock::Result folderLock = m_folderLock->tryLock();
            if (folderLock == FolderLock::Result::Held) {
                m_folderLock->setNote(m_socketPath.toUtf8() + '\n');
                listen();
                return Role::Primary;
            }
            // Without the folder's lock nothing says that no other Pondly writes there.
            if (folderLock == FolderLock::Result::Failed) {
                m_error = tr("Pondly cannot lock its data folder, so it does not start: %1").arg(m_folderLock->errorString());
                return Role::Unavailable;
            }
            // Another Pondly holds the folder from another runtime folder, or none: ask where
            // its note says it listens.
            folderHeldElsewhere = true;
            const QString elsewhere = QString::fromUtf8(m_folderLock->note()).trimmed();
            if (QDir::isAbsolutePath(elsewhere) && askPrimary(elsewhere, askMs))
                return Role::Secondary;
        } else if (m_lock->error() != QLockFile::LockFailedError) {
            m_error = tr("Pondly cannot lock %1.").arg(m_lockPath);
            return Role::Unavailable;
        } else if (askPrimary(m_socketPath, askMs)) {
            // The holder may still be starting, or may have just quit: ask, else try the lock again.
            return Role::Secondary;
        }
        // Checked after the attempt, so even a waitMs of 0 tries the locks once.
        if (deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    m_error = folderHeldElsewhere
        ? tr("Another Pondly holds the folder %1.").arg(QFileInfo(m_folderLock->lockPath()).path())
        : tr("Pondly is already running but did not answer.");
    return Role::Unavailable;
}

bool SingleInstance::listen()
{
    // We hold the lock, so a socket file left here is from a run that crashed.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting clients, hence the loop.
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    return m_server->listen(m_socketPath);
}

void SingleInstance::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsUs(socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setReadBufferSize(64);
    // Drops a client that connects and sends too little. The socket is the timer's context, so the
    // timer does nothing once the socket is deleted.
    QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
    auto readRequest = [this, socket] {
        // A request may arrive in pieces: with "sh" buffered this returns, and the next readyRead
        // tries again.
        if (socket->bytesAvailable() < showRequest.size())
            return;
        const QByteArray request = socket->read(showRequest.size());
        if (request == showRequest) {
            Q_EMIT showRequested();
            socket->write(showReply.data(), showReply.size());
            socket->flush();
        }
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, this, readRequest);
    // Bytes that came before readyRead was connected would raise no new signal, so look once now.
    readRequest();
}

bool SingleInstance::askPrimary(const QString &socketPath, int waitMs)
{
    // One deadline spans connecting, writing and reading. Each wait gets at least 1 ms, since Qt
    // takes a negative timeout as no limit.
    const QDeadlineTimer deadline(qMax(waitMs, 1));
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 1))))
        return false;
    socket.write(showRequest.data(), showRequest.size());
    if (!socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1))))
        return false;
    QByteArray reply;
    while (reply.size() < showReply.size() && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1))))
            break;
        reply += socket.read(showReply.size() - reply.size());
    }
    // A timeout or a closed connection leaves a short reply, which fails this comparison and
    // counts as no answer.
    return reply == showReply;
}
