#include "FolderLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype longestNote = 4096;

QString reason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
}

FolderLock::FolderLock(QString folder)
    : m_folder(std::move(folder))
{
}

// The file stays behind: removing it could let two processes lock two different files of the same
// name.
FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets go of the lock
}

namespace {

enum class Opened { File, InTheWay, Error };

// The lock file, made when missing; InTheWay when something else stands at its name (a
// folder, a link, a pipe, a socket, a device), which is never opened and never followed.
Opened openLockFile(int folder, int &fd)
{
    struct stat st {};
    if (::fstatat(folder, FolderLock::fileName, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return Opened::InTheWay;
    // Read-only: a lock needs no writing, and a file kept open for writing would stop the file
    // system from being remounted read-only.
    fd = ::openat(folder, FolderLock::fileName, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return errno == ELOOP || errno == EISDIR || errno == ENXIO ? Opened::InTheWay : Opened::Error;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        return Opened::InTheWay;
    }
    return Opened::File;
}

// Takes away what stands at the lock file's name, so that a regular one can be made there: a
// link goes, never what it leads to; an empty folder goes; a folder with something in it stays
// (false, errno ENOTEMPTY). Two starts may meet here: the folder's own flock lets one do it at
// a time, and the other then finds a regular file, which nothing here ever removes.
bool clearTheWay(int folder)
{
    const QDeadlineTimer deadline(2000);
    while (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    bool cleared = true;
    struct stat st {};
    if (::fstatat(folder, FolderLock::fileName, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        cleared = ::unlinkat(folder, FolderLock::fileName, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT;
    const int saved = errno;
    ::flock(folder, LOCK_UN);
    errno = saved;
    return cleared;
}

}

bool FolderLock::open()
{
    if (m_fd >= 0)
        return true;
    QDir().mkpath(QFileInfo(m_folder).absolutePath());
    const QByteArray native = QFile::encodeName(m_folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        m_error = m_folder + QLatin1String(": ") + reason();
        return false;
    }
    // Two spellings of one folder, or a link to it, end at the same file.
    char resolved[PATH_MAX];
    if (!::realpath(native.constData(), resolved)) {
        m_error = m_folder + QLatin1String(": ") + reason();
        return false;
    }
    m_lockPath = QFile::decodeName(QByteArray(resolved) + '/' + fileName);
    const int folder = ::open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        m_error = QFile::decodeName(resolved) + QLatin1String(": ") + reason();
        return false;
    }
    // Whatever else stands at the name is replaced by a fresh file: a lock that cannot be
    // taken would let a second Pondly write the folder beside this one.
    for (int attempt = 0; attempt < 3 && m_fd < 0; ++attempt) {
        int fd = -1;
        switch (openLockFile(folder, fd)) {
        case Opened::File:
            m_fd = fd;
            break;
        case Opened::InTheWay:
            if (!clearTheWay(folder)) {
                m_error = m_lockPath + QLatin1String(": ") + reason();
                ::close(folder);
                return false;
            }
            break;
        case Opened::Error:
            m_error = m_lockPath + QLatin1String(": ") + reason();
            ::close(folder);
            return false;
        }
    }
    ::close(folder);
    if (m_fd < 0) {
        m_error = m_lockPath + QLatin1String(": not a regular file");
        return false;
    }
    return true;
}

FolderLock::Result FolderLock::tryLock()
{
    if (m_held)
        return Result::Held;
    if (!open())
        return Result::Failed;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_held = true;
        return Result::Held;
    }
    if (errno == EWOULDBLOCK)
        return Result::Busy;
    m_error = m_lockPath + QLatin1String(": ") + reason();
    return Result::Failed;
}

bool FolderLock::setNote(const QByteArray &note)
{
    if (!m_held)
        return false;
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Only the file this lock holds: anything put at its name meanwhile is left as it is.
    struct stat held {}, opened {};
    if (::fstat(m_fd, &held) != 0 || ::fstat(fd, &opened) != 0 || held.st_dev != opened.st_dev
        || held.st_ino != opened.st_ino || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    const bool written = ::write(fd, note.constData(), size_t(note.size())) == note.size();
    return ::close(fd) == 0 && written;
}

QByteArray FolderLock::note() const
{
    if (m_fd < 0)
        return {};
    QByteArray note(longestNote, Qt::Uninitialized);
    // Reads from offset 0 on each call, at most 4096 bytes; an empty file or an error gives an
    // empty note.
    const ssize_t got = ::pread(m_fd, note.data(), size_t(note.size()), 0);
    note.truncate(got > 0 ? qsizetype(got) : 0);
    return note;
}
