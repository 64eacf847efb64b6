#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What the file system says of a file, enough to tell whether it is still the same file with
// the same bytes: a write to it by anyone, in place or by cutting it short, moves its change
// time, which no tool sets back.
struct FileIdentity
{
    quint64 device = 0, inode = 0;
    qint64 size = 0, modified = 0, changed = 0; // the times in nanoseconds
    bool operator==(const FileIdentity &) const = default;

    static std::optional<FileIdentity> ofOpen(int fd);
    // Of the entry itself: a link is not followed.
    static std::optional<FileIdentity> at(const QString &path);
};
