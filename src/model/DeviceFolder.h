#pragma once

#include "DeviceFile.h"
#include "FileIdentity.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The synced folder as the file system has it: every device file and conflict copy in it read,
// this device's own file written. Another program's folder: nothing but the shapes of names
// DeviceFiles knows is read, no link is followed, and a file is never read past its limit.
namespace DeviceFolder {

struct Found
{
    QString path;
    DeviceFile file;
};

struct Scan
{
    bool missing = false;        // no folder there (unmounted, removed)
    std::optional<Found> own;    // this device's own file
    QList<Found> ownCopies;      // sync tools' conflict copies of it
    QList<Found> others;         // other devices' files and their copies
    QStringList unreadable;      // names of device files that could not be read or decoded
};

Scan read(const QString &folder, const QString &ownDevice);

// The bytes of a regular file (not a link) within DeviceFiles' limit; identity: the file's
// as it was read.
std::optional<QByteArray> readLimited(const QString &path, FileIdentity *identity = nullptr);
// `name` in folder, atomically: a temp file beside it (".<name>.tmp", never through a link),
// mode 0600, fsynced, renamed into place. identity: the file's once in place.
bool writeFile(const QString &folder, const QString &name, QByteArrayView bytes, QString *error = nullptr,
               std::optional<FileIdentity> *identity = nullptr);

// This device's file, atomically: a temp file beside it (".pondly-<device>.json.tmp", never
// through a link), mode 0600, fsynced, renamed into place. error: the reason, when it fails.
bool write(const QString &folder, const DeviceFile &file, QString *error = nullptr);

// Removes a sync tool's conflict copy of this device's file once `written`, the file now on
// disk, holds every answer in it (the same id and date); true when it was removed. A copy
// that cannot be read, or holds an answer the file lacks, stays.
bool removeCopyHeldBy(const QString &path, const DeviceFile &written);

}

Q_DECLARE_METATYPE(DeviceFolder::Scan)
