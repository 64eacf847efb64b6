#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace AtomicFile {
// Writes bytes to a fresh temporary file beside path (mode 0600), fsyncs it, renames it over
// path and fsyncs the folder. On failure the old file is untouched and no temp file remains
// (in a folder that forbids removing one, an empty one does), and error, when given,
// receives the system's reason, errorNumber its errno (0 where there is none). The file gets
// mode (0600 unless told otherwise, whatever the umask).
bool write(const QString &path, QByteArrayView bytes, QString *error = nullptr, int *errorNumber = nullptr,
           int mode = 0600);

}
