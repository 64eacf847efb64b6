/*
 * Moves whole files in and out of a folder that other programs also write to, through plain POSIX
 * calls. Reading opens first and checks the open descriptor, so the file checked is the file read.
 * Writing fills a temp file, syncs it and renames it over the target, so a reader finds the old
 * bytes or the new ones, not a half-written file.
 */
#include "DeviceFolder.h"
#include "DeviceFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DeviceFolder {

namespace {

// One write may take fewer bytes than asked, so this goes on from where it stopped; on false,
// errno still holds the reason for the caller.
bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

std::optional<QByteArray> readLimited(const QString &path, FileIdentity *identity)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before fstat could turn it down.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > DeviceFiles::largestFile) {
        ::close(fd);
        return std::nullopt;
    }
    // Taken before the first read: a write during the reading then leaves an identity that no
    // longer matches the file.
    if (identity)
        *identity = FileIdentity::ofOpen(fd).value_or(FileIdentity{});
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        // The file can grow after fstat, so the limit is checked again per block; exactly 64 MiB
        // still passes.
        if (bytes.size() > DeviceFiles::largestFile) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

bool writeFile(const QString &folder, const QString &name, QByteArrayView bytes, QString *error,
               std::optional<FileIdentity> *identity)
{
    const auto fail = [error](int code) {
        if (error)
            *error = qt_error_string(code);
        return false;
    };
    if (bytes.isEmpty())
        return fail(EINVAL);
    const QByteArray dir = QFile::encodeName(folder);
    const QByteArray target = dir + '/' + QFile::encodeName(name);
    // The leading dot keeps parseName from taking a leftover for a device's file.
    const QByteArray temp = dir + "/." + QFile::encodeName(name) + ".tmp";
    // Whatever a crash left under the temp name is ours to replace; a link there is not followed.
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(errno);
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved at once, since the calls below may overwrite errno.
    int failure = ok ? 0 : errno;
    const std::optional<FileIdentity> before = FileIdentity::ofOpen(fd);
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return fail(failure);
    }
    // The rename itself lasts through a crash only once the folder is synced; a failure here is
    // not reported, as the new file is already in place.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    if (identity) {
        // The rename moved its change time; it is still the file written while it is that inode.
        const std::optional<FileIdentity> after = FileIdentity::at(QFile::decodeName(target));
        *identity = after && before && after->inode == before->inode && after->device == before->device ? after
                                                                                                        : std::nullopt;
    }
    return true;
}

}
