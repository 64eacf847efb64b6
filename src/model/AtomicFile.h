#pragma once

#include "FileIdentity.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace AtomicFile {
// Writes bytes to a fresh temporary file beside path (mode 0600), fsyncs it, renames it over
// path and fsyncs the folder. On failure the old file is untouched and no temp file remains,
// and error, when given, receives the system's reason.
bool write(const QString &path, QByteArrayView bytes, QString *error = nullptr);

// The file the last write below left at its path, still open: its bytes can go into the next
// write without passing through memory. Only a file nothing has written to since counts.
class Kept
{
public:
    Kept() = default;
    ~Kept();
    Kept(Kept &&other) noexcept;
    Kept &operator=(Kept &&other) noexcept;
    Kept(const Kept &) = delete;
    Kept &operator=(const Kept &) = delete;

    // Open, and still exactly as written: same file, size and times.
    bool unchanged() const;
    // Whether the bytes at offset are these.
    bool holds(qint64 offset, QByteArrayView bytes) const;
    void close();

private:
    friend bool write(const QString &, QByteArrayView, qint64, qint64, QByteArrayView, Kept &, QString *);
    int m_fd = -1;
    FileIdentity m_identity; // once the file was in place
};

// As write() above, with the bytes before, then length bytes of kept from offset, then the
// bytes after. On success kept is the new file; on failure it is left as it was.
bool write(const QString &path, QByteArrayView before, qint64 offset, qint64 length, QByteArrayView after,
           Kept &kept, QString *error = nullptr);
}
