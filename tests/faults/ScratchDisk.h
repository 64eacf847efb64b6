#pragma once

// A small tmpfs of its own, for faults a folder cannot fake: a disk that fills up, a file
// system that turns read-only (which binds root too). Mounting needs root; without it the
// disk is simply not there and the caller skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class ScratchDisk
{
public:
    explicit ScratchDisk(const QByteArray &size)
    {
        if (::geteuid() != 0 || !m_mountPoint.isValid())
            return;
        const QByteArray options = "size=" + size + ",mode=0755";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_mountPoint.path()).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~ScratchDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }
    ScratchDisk(const ScratchDisk &) = delete;
    ScratchDisk &operator=(const ScratchDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_mountPoint.path(); }
    QString filePath(const QString &name) const { return m_mountPoint.filePath(name); }

    // Takes every free block but `leave` bytes (rounded to whole pages by tmpfs).
    bool fill(qint64 leave = 0)
    {
        const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const QByteArray block(4096, 'x');
        qint64 written = 0;
        bool full = false;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n > 0) {
                written += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            full = n < 0 && errno == ENOSPC;
            break;
        }
        ::close(fd);
        if (full && leave > 0 && ::truncate(QFile::encodeName(fillerPath()).constData(), qMax<qint64>(0, written - leave)) != 0)
            return false;
        return full;
    }
    bool release() { return QFile::remove(fillerPath()); }

    bool setReadOnly(bool readOnly)
    {
        const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
        return ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", flags, nullptr) == 0;
    }

private:
    QString fillerPath() const { return m_mountPoint.filePath(QStringLiteral(".filler")); }

    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
};
