#include "SnapshotFile.h"

#include "model/AtomicFile.h"

#include <QFile>

namespace SnapshotFile {

bool replace(const QString &path, QByteArrayView bytes)
{
    const QByteArray target = QFile::encodeName(path);
    if (target.isEmpty() || target.endsWith('/'))
        return false;
    // The state file's writer: a fresh 0600 file beside the path, renamed onto it.
    return AtomicFile::write(path, bytes);
}

}
