#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace AtomicFile {
// Writes bytes to a fresh temporary file beside path (mode 0600), fsyncs it, renames it over
// path and fsyncs the folder. On failure the old file is untouched and no temp file remains
// (in a folder that forbids removing one, an empty one does), and error, when given,
// receives the system's reason, errorNumber its errno (0 where there is none). The file gets
// mode (0600 unless told otherwise, whatever the umask).
bool write(const QString &path, QByteArrayView bytes, QString *error = nullptr, int *errorNumber = nullptr,
           int mode = 0600);

// Where a streamed write's bytes go: straight into the temporary file, block by block.
class Stream
{
public:
    // False when they could not be written; the write then fails with the system's reason.
    virtual bool put(QByteArrayView bytes) = 0;

protected:
    ~Stream() = default;
};

// The same, with the bytes handed over by produce as they are made, so that no buffer needs to
// hold the whole file. The write fails when produce returns false; when no put failed, error is
// left empty and errorNumber 0: the reason is the producer's to give.
bool write(const QString &path, const std::function<bool(Stream &)> &produce, QString *error = nullptr,
           int *errorNumber = nullptr, int mode = 0600);

}
