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
#include <fcntl.h>
#include <sys/stat.h>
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

bool writeBytes(const QString &path, QByteArrayView bytes, QString *error, int *errorNumber, int mode)
{
    const auto fail = [error, errorNumber] {
        const int number = errno;
        if (errorNumber)
            *errorNumber = number;
        if (error)
            *error = qt_error_string(number);
        return false;
    };
    const QFileInfo info(path);
    const QByteArray dir = QFile::encodeName(info.absolutePath());
    QByteArray tmpl = dir + '/' + '.' + QFile::encodeName(info.fileName()) + ".tmp-XXXXXX";

    // Mode 0600; never handed to a program started later.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return fail();
    bool ok = (mode == 0600 || ::fchmod(fd, mode_t(mode)) == 0) && writeAll(fd, bytes.data(), bytes.size())
        && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        // A folder that takes new names but lets none go (chattr +a) keeps the temp file:
        // then at least not its bytes, or every retry leaves another full copy behind.
        if (::unlink(tmpl.constData()) != 0) {
            const int leftover = ::open(tmpl.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
            if (leftover >= 0) {
                [[maybe_unused]] const int emptied = ::ftruncate(leftover, 0);
                ::close(leftover);
            }
        }
        errno = failure;
        return fail();
    }
    // Make the rename itself durable.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
} // namespace

bool write(const QString &path, QByteArrayView bytes, QString *error, int *errorNumber, int mode)
{
    return writeBytes(path, bytes, error, errorNumber, mode);
}
#else
bool write(const QString &path, QByteArrayView bytes, QString *error, int *errorNumber, int)
{
    if (errorNumber)
        *errorNumber = 0;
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

#endif

} // namespace AtomicFile
