#pragma once

#include <QFile>
#include <QString>

namespace RegularFile {
// Opens path for reading only when it is a regular file: a named pipe in its place would wait
// for a writer for ever, and a device may never end. O_NONBLOCK keeps even the open from waiting.
bool openForReading(QFile &file, const QString &path);
}
