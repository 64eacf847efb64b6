/*
 * Replaces a file so that its name leads either to the old contents or to the complete new ones.
 * The caller's producer puts its bytes through a Stream into a temporary file, which takes the
 * target's name only once every earlier step has succeeded. On Unix this is done with system
 * calls, elsewhere with QSaveFile. The overload for ready bytes wraps them in a producer with a
 * single put, so both forms take the same path.
 */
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
// One write() may take fewer bytes than asked, so the loop goes on from where it stopped. On
// false, errno still holds the reason, which put() stores.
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

class FileStream final : public Stream
{
public:
    explicit FileStream(int fd) : m_fd(fd) {}
    bool put(QByteArrayView bytes) override
    {
        // After the first failure nothing more is written, even if the producer ignores the
        // result, and the first errno is kept.
        if (m_failure)
            return false;
        if (writeAll(m_fd, bytes.data(), bytes.size()))
            return true;
        m_failure = errno;
        return false;
    }
    int failure() const { return m_failure; }

private:
    int m_fd;
    int m_failure = 0;
};

bool writeStreamed(const QString &path, const std::function<bool(Stream &)> &produce, QString *error,
                   int *errorNumber, int mode)
{
    // Takes the reason from errno, so errno must be set before the call. Zero stands for no system
    // reason and leaves the text empty.
    const auto fail = [error, errorNumber] {
        const int number = errno;
        if (errorNumber)
            *errorNumber = number;
        if (error)
            *error = number ? qt_error_string(number) : QString();
        return false;
    };
    const QFileInfo info(path);
    const QByteArray dir = QFile::encodeName(info.absolutePath());
    // The temporary file lies in the target's folder because rename() cannot cross file systems.
    // mkostemp() fills in the X's in place, so tmpl holds the real name afterwards.
    QByteArray tmpl = dir + '/' + '.' + QFile::encodeName(info.fileName()) + ".tmp-XXXXXX";

    // Mode 0600; never handed to a program started later.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return fail();
    // The mode is set on the descriptor, which the umask does not affect, and before the rename,
    // so the file never shows under its final name with another mode.
    bool ok = mode == 0600 || ::fchmod(fd, mode_t(mode)) == 0;
    int failure = ok ? 0 : errno;
    if (ok) {
        FileStream stream(fd);
        ok = produce(stream);
        // A producer that gave up on its own has no errno to tell.
        failure = ok ? 0 : stream.failure();
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        failure = errno;
    }
    // A failing close counts only when nothing failed earlier, so that the first reason is the one
    // reported.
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
        // The cleanup above may have changed errno, so the saved reason is put back for fail() to
        // read.
        errno = failure;
        return fail();
    }
    // Make the rename itself durable.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so trouble with syncing the folder does not turn the
    // result into a failure.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
} // namespace

bool write(const QString &path, const std::function<bool(Stream &)> &produce, QString *error, int *errorNumber,
           int mode)
{
    return writeStreamed(path, produce, error, errorNumber, mode);
}
#else
namespace {
class SaveFileStream final : public Stream
{
public:
    explicit SaveFileStream(QSaveFile &file) : m_file(file) {}
    bool put(QByteArrayView bytes) override
    {
        m_failed = m_failed || m_file.write(bytes.data(), bytes.size()) != bytes.size();
        return !m_failed;
    }
    bool failed() const { return m_failed; }

private:
    QSaveFile &m_file;
    bool m_failed = false;
};
} // namespace

bool write(const QString &path, const std::function<bool(Stream &)> &produce, QString *error, int *errorNumber, int)
{
    if (errorNumber)
        *errorNumber = 0;
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    bool producerGaveUp = false;
    if (ok) {
        SaveFileStream stream(file);
        ok = produce(stream);
        // Settled while the stream still exists: a false from produce without a failed put is the
        // producer's own decision, for which QSaveFile has no reason to give.
        producerGaveUp = !ok && !stream.failed();
        if (!ok)
            file.cancelWriting();
    }
    ok = ok && file.commit();
    if (!ok && error)
        *error = producerGaveUp ? QString() : file.errorString();
    return ok;
}

#endif

bool write(const QString &path, QByteArrayView bytes, QString *error, int *errorNumber, int mode)
{
    // The lambda holds only a view; the caller's bytes have to last until write() returns, which
    // is after produce has run.
    return write(path, [bytes](Stream &stream) { return stream.put(bytes); }, error, errorNumber, mode);
}

} // namespace AtomicFile
