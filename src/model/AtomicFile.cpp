#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace AtomicFile {

#ifdef Q_OS_UNIX
namespace {
bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Copies length bytes of from, starting at offset, to where to stands.
bool copyRange(int from, qint64 offset, qint64 length, int to)
{
    off_t at = off_t(offset);
#ifdef Q_OS_LINUX
    while (length > 0) {
        const ssize_t n = ::copy_file_range(from, &at, to, nullptr, size_t(length), 0);
        if (n > 0) {
            length -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            errno = EIO; // the file ended early: it is not what was written
            return false;
        }
        if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
            return false;
        break; // no copy in the kernel for these two: through a small buffer instead
    }
#endif
    char buffer[64 * 1024];
    while (length > 0) {
        const ssize_t got = ::pread(from, buffer, size_t(std::min<qint64>(length, qint64(sizeof buffer))), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;
            return false;
        }
        if (!writeAll(to, buffer, got))
            return false;
        at += got;
        length -= got;
    }
    return true;
}

// The common part of both writes; fill writes the new file's contents to fd. On success, when
// keptFd is given, it holds the new file open for reading, or -1.
template <typename Fill>
bool writeWith(const QString &path, Fill fill, int *keptFd, QString *error)
{
    const auto fail = [error] {
        if (error)
            *error = qt_error_string(errno);
        return false;
    };
    const QFileInfo info(path);
    const QByteArray dir = QFile::encodeName(info.absolutePath());
    QByteArray tmpl = dir + '/' + '.' + QFile::encodeName(info.fileName()) + ".tmp-XXXXXX";

    // Mode 0600; never handed to a program started later.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return fail();
    bool ok = fill(fd) && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    // What is kept is opened for reading only: a file held open for writing would stop the
    // folder's file system from being remounted read-only, and closing it later would look
    // like a write in place to anyone watching.
    const int readFd = ok && keptFd ? ::open(tmpl.constData(), O_RDONLY | O_CLOEXEC) : -1;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        if (readFd >= 0)
            ::close(readFd);
        ::unlink(tmpl.constData());
        errno = failure;
        return fail();
    }
    // Make the rename itself durable.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    if (keptFd)
        *keptFd = readFd;
    return true;
}
} // namespace

bool write(const QString &path, QByteArrayView bytes, QString *error)
{
    return writeWith(path, [bytes](int fd) { return writeAll(fd, bytes.data(), bytes.size()); }, nullptr, error);
}

bool write(const QString &path, QByteArrayView before, qint64 offset, qint64 length, QByteArrayView after,
           Kept &kept, QString *error)
{
    if (length > 0 && kept.m_fd < 0) {
        if (error)
            *error = qt_error_string(EBADF);
        return false;
    }
    int fd = -1;
    const bool ok = writeWith(path, [&](int to) {
        return writeAll(to, before.data(), before.size()) && (length <= 0 || copyRange(kept.m_fd, offset, length, to))
            && writeAll(to, after.data(), after.size());
    }, &fd, error);
    if (!ok)
        return false;
    kept.close();
    // The rename has changed its times already; from here on anything else would.
    const std::optional<FileIdentity> identity = FileIdentity::ofOpen(fd);
    if (!identity) {
        if (fd >= 0)
            ::close(fd);
        return true; // written, but not kept: the next write is a whole one
    }
    kept.m_fd = fd;
    kept.m_identity = *identity;
    return true;
}

Kept::~Kept()
{
    close();
}

Kept::Kept(Kept &&other) noexcept
{
    *this = std::move(other);
}

Kept &Kept::operator=(Kept &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_identity = other.m_identity;
    }
    return *this;
}

void Kept::close()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

bool Kept::unchanged() const
{
    return m_fd >= 0 && FileIdentity::ofOpen(m_fd) == m_identity;
}

bool Kept::holds(qint64 offset, QByteArrayView bytes) const
{
    if (m_fd < 0 || bytes.size() > 256)
        return false;
    char got[256];
    ssize_t n = -1;
    do {
        n = ::pread(m_fd, got, size_t(bytes.size()), off_t(offset));
    } while (n < 0 && errno == EINTR);
    return n == bytes.size() && std::memcmp(got, bytes.data(), size_t(n)) == 0;
}
#else
bool write(const QString &path, QByteArrayView bytes, QString *error)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok && file.write(bytes.data(), bytes.size()) != bytes.size()) {
        file.cancelWriting();
        ok = false;
    }
    ok = ok && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

// Nothing is kept open here: every write is a whole one.
Kept::~Kept() = default;
Kept::Kept(Kept &&) noexcept {}
Kept &Kept::operator=(Kept &&) noexcept { return *this; }
void Kept::close() {}
bool Kept::unchanged() const { return false; }
bool Kept::holds(qint64, QByteArrayView) const { return false; }

bool write(const QString &path, QByteArrayView before, qint64, qint64 length, QByteArrayView after, Kept &,
           QString *error)
{
    if (length > 0)
        return false;
    QByteArray bytes = before.toByteArray();
    bytes.append(after);
    return write(path, bytes, error);
}
#endif

} // namespace AtomicFile
