#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <optional>
#include <sys/types.h>

// Waits for the app to replace the snapshot file and reads the new one.
//
// The app never rewrites the file in place: it renames a fresh file onto the path, so a
// new snapshot is a new file. What was there before (possibly planted by someone else) is
// remembered by identity and never taken for an answer.
class SnapshotReader
{
public:
    // Which snapshot the caller waits for: one that holds this member ("" for any).
    SnapshotReader(QString path, QString requiredMember);

    // Remembers what stands at the path now; call before sending the command.
    void markCurrent();

    // Polls (every 20 ms) until a new snapshot holding the required member appears or
    // the deadline passes. Returns its bytes as written.
    std::optional<QByteArray> waitForNew(QDeadlineTimer deadline);

    // One look: the bytes of a new, acceptable snapshot, if one stands at the path now.
    std::optional<QByteArray> readIfNew();

    // Snapshots hold a question and an answer or two, the longest answer the hook takes
    // percent-encoded in an address (up to nine bytes a UTF-16 unit); anything bigger is not ours.
    static constexpr qint64 maxBytes = 64 * 1024 * 1024;

private:
    struct Identity
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        qint64 changeNSecs = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };
    Identity identityAtPath() const;

    QString m_path;
    QString m_requiredMember;
    Identity m_before;
};
