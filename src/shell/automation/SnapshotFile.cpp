#include "SnapshotFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace SnapshotFile {

bool replace(const QString &path, QByteArrayView bytes)
{
    const QByteArray target = QFile::encodeName(path);
    if (target.isEmpty() || target.endsWith('/'))
        return false;
    const QFileInfo info(path);
    QByteArray temp = QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()) + ".tmp-XXXXXX";
    // Mode 0600; never handed to a program started later.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        data += n;
        left -= n;
    }
    // No fsync: a reply is read within seconds or never, and renaming alone makes it appear
    // whole. Waiting for the disk here would hold the main thread up behind every other write
    // the file system has queued (a stall of seconds while another disk flushes).
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) == 0)
        return true;
    ::unlink(temp.constData());
    return false;
}

}
