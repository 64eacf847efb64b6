/*
 * Takes an exclusive flock on a file in the folder, creating both when needed. tryLock() opens the
 * file once through open() and keeps the descriptor, so it can be called again after Busy, and
 * note() can read what the holder wrote. The lock belongs to that one opening of the file, so a
 * second object in the same process also gets Busy.
 */
#include "FolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

bool FolderLock::open()
{
    if (m_fd >= 0)
        return true;
    QDir().mkpath(QFileInfo(m_folder).absolutePath());
    const QByteArray native = QFile::encodeName(m_folder);
    // A folder that already exists is fine and keeps its mode.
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
    const QByteArray path = QByteArray(resolved) + '/' + fileName;
    m_lockPath = QFile::decodeName(path);
    // Read-only: a lock needs no writing, and a file kept open for writing would stop the file
    // system from being remounted read-only.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        m_error = m_lockPath + QLatin1String(": ") + reason();
        return false;
    }
    // O_NONBLOCK keeps the open from waiting on a named pipe; this check then turns away anything
    // but a regular file.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_error = m_lockPath + QLatin1String(": not a regular file");
        return false;
    }
    m_fd = fd;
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
    // m_fd is read-only, so writing needs a second descriptor; closing that one leaves the flock
    // on m_fd in place.
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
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
