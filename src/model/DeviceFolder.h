#pragma once

#include "FileIdentity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The synced folder's files as the file system has them. Another program's folder: no link is
// followed, nothing but a regular file is read, and never past DeviceFiles' limit.
namespace DeviceFolder {

// The bytes of a regular file (not a link) within DeviceFiles' limit; identity: the file's
// as it was read.
std::optional<QByteArray> readLimited(const QString &path, FileIdentity *identity = nullptr);
// `name` in folder, atomically: a temp file beside it (".<name>.tmp", never through a link),
// mode 0600, fsynced, renamed into place. identity: the file's once in place.
bool writeFile(const QString &folder, const QString &name, QByteArrayView bytes, QString *error = nullptr,
               std::optional<FileIdentity> *identity = nullptr);

}
