/*
 * Turns what stat says of an open descriptor or of a path into a FileIdentity to compare with one
 * taken at another time. Both lookups fill it through identityOf, so their results compare field
 * by field; a failed stat gives no identity.
 */
#include "FileIdentity.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>

namespace {
qint64 nanoseconds(const struct timespec &t)
{
    // Widened before multiplying, so the product is taken in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileIdentity identityOf(const struct stat &st)
{
#ifdef Q_OS_DARWIN
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), nanoseconds(st.st_mtimespec),
            nanoseconds(st.st_ctimespec)};
#else
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
#endif
}
} // namespace

std::optional<FileIdentity> FileIdentity::ofOpen(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

std::optional<FileIdentity> FileIdentity::at(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}
#else
// Nothing to tell files apart by: no file counts as the same.
std::optional<FileIdentity> FileIdentity::ofOpen(int) { return std::nullopt; }
std::optional<FileIdentity> FileIdentity::at(const QString &) { return std::nullopt; }
#endif
