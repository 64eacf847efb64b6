/*
 * Tells a fresh reply from an old file by device, inode and change time. markCurrent stores the
 * identity of what stands at the path, and readIfNew later accepts only a file that differs from
 * it, passes the ownership, mode and size checks, and parses as the expected JSON object.
 * waitForNew repeats that look until it succeeds or time runs out.
 */
#include "SnapshotReader.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 changeTime(const struct stat &info)
{
    // Nanoseconds in one number: 2 s and 5 ns give 2000000005. An inode number can be reused after
    // a rename, so the time has to tell such files apart.
    return qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

} // namespace

SnapshotReader::SnapshotReader(QString path, QString requiredMember)
    : m_path(std::move(path))
    , m_requiredMember(std::move(requiredMember))
{
}

SnapshotReader::Identity SnapshotReader::identityAtPath() const
{
    struct stat info {};
    // With nothing there, exists stays false, so the first file to appear counts as new.
    if (::lstat(QFile::encodeName(m_path).constData(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino, changeTime(info)};
}

void SnapshotReader::markCurrent()
{
    m_before = identityAtPath();
}

std::optional<QByteArray> SnapshotReader::readIfNew()
{
    // The app only ever renames regular files here: a link was planted, and a planted
    // FIFO must not hang us.
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;

    std::optional<QByteArray> result;
    struct stat info {};
    // Checked on the open descriptor, so a rename meanwhile cannot swap the file between check and
    // read.
    const bool acceptable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0
        && info.st_size <= maxBytes;
    const Identity identity{true, info.st_dev, info.st_ino, changeTime(info)};
    if (acceptable && !(identity == m_before)) {
        QByteArray bytes;
        bytes.resize(qsizetype(info.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        bytes.truncate(done);

        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error == QJsonParseError::NoError && document.isObject()
            && (m_requiredMember.isEmpty() || document.object().contains(m_requiredMember)))
            result = bytes;
        else
            m_before = identity; // another command's snapshot: wait for the next one
    }
    ::close(fd);
    return result;
}

std::optional<QByteArray> SnapshotReader::waitForNew(QDeadlineTimer deadline)
{
    for (;;) {
        if (auto bytes = readIfNew())
            return bytes;
        // Tested after the look, so even an expired deadline gets one try.
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(20);
    }
}
