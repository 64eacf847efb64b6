#pragma once

#include <QByteArrayView>
#include <QString>

namespace SnapshotFile {

// Replaces path with a new file holding bytes: a fresh mkstemp file (mode 0600) in the
// same folder, renamed onto path. Whatever stood at path, a link included, is replaced
// and never written through. False on any failure; no temporary file is left behind.
// Not made durable: a reply is for a reader that waits now, not for after a crash.
bool replace(const QString &path, QByteArrayView bytes);

}
