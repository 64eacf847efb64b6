#pragma once

#include "DeviceFile.h"
#include "FileIdentity.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// What one machine knows of the synced folder: what it last took in from each file there and
// what it last wrote of its own, so that a reading takes in only the files that changed since,
// and a publish writes only what differs from the folder. It notices its own files gone or not
// as it wrote them (a deletion a sync tool spread, an older copy put back) and writes them again.
// Another program's folder: nothing but the names DeviceFiles knows is read, no link is
// followed, and a file is never read past its limit. One thread at a time.
class FolderLedger
{
public:
    struct Head
    {
        QString path;
        DeviceFile file;   // its history left out
        double modified = 0; // the file's time, seconds since 2001
        // When the machine last wrote, as far as its files say: the head's time, else (the older
        // layout) its newest answer or verdict, else the file's time.
        double lastWrote() const { return file.written > 0 ? file.written : newest > 0 ? newest : modified; }
        double newest = 0;
    };
    // The records of a file new or changed since the last reading.
    struct Taken
    {
        QString path;
        QString device;         // whose file it is
        RecordList records;
        bool ownFile = false;   // this device's own head or part
        bool ownCopy = false;   // a sync tool's copy of one of them
    };
    struct Scan
    {
        bool missing = false;         // no folder there (unmounted, removed)
        std::optional<Head> own;      // this device's head
        QList<Head> others;           // other devices' heads, not their copies
        QList<Taken> taken;
        QStringList ownCopies;        // copies of this device's files read (their records in taken)
        QStringList unreadable;       // names of other devices' files that could not be read
        QStringList damaged;          // this device's files gone or changed; the next publish writes them
        QStringList ownFiles;         // this device's files as it wrote or read them
    };

    Scan read(const QString &folder, const QString &ownDevice);

    // Writes what of `whole` (its day, and every record this device holds in its history)
    // differs from what this device last wrote, or was damaged: the parts of the months whose
    // records changed and then the head. Each file atomically, as a temp file beside it
    // (".<name>.tmp", never through a link), mode 0600, fsynced, renamed into place.
    // Then removes the conflict copies of its files in `heldCopies` whose records are all in
    // `whole`. error: the reason when a file could not be written. written: the names written.
    bool publish(const QString &folder, const DeviceFile &whole, double now, const QStringList &heldCopies = {},
                 QString *error = nullptr, QStringList *written = nullptr);

    // Everything is read and written again (another folder, another id).
    void forget();
    // These files are read and taken in again at the next reading, changed or not: what was
    // taken from them was not kept (a merge given up).
    void takeAgain(const QStringList &paths);

private:
    struct Seen
    {
        FileIdentity identity;
        QByteArray digest;
        bool unreadable = false;
    };
    void takeOwn(const QString &name, const DeviceFiles::Name &kind, const QString &path, Scan &scan);
    void takeOther(const QString &name, const DeviceFiles::Name &kind, const QString &path, Scan &scan);

    QString m_folder;
    QString m_device;
    QHash<QString, Seen> m_read;             // other devices' files and copies, by name
    QHash<QString, Head> m_heads;            // their heads as last read, by name
    QHash<QString, Seen> m_written;          // this device's files as it last wrote or read them
    std::optional<Head> m_ownHead;
    QHash<QString, quint64> m_fingerprints;  // by month: the records its part on disk holds
    QHash<QString, QByteArray> m_digests;    // by month: that part's digest
    QByteArray m_headKey;                    // the head last written, but for its time
};

// Why a folder cannot be the sync folder, given the data folder (the state file's): another
// program would carry the state file and its lock between machines, and this device's files
// would lie beside them. Both are cleaned absolute paths; links are the caller's to resolve.
namespace SyncPlace {

enum class Refusal { None, IsDataFolder, InsideDataFolder, HoldsDataFolder, NotAbsolute };
Refusal refusal(const QString &syncFolder, const QString &dataFolder);
// The same for folders as the file system has them: each resolved through its links as far
// as it exists.
Refusal refusalOnDisk(const QString &syncFolder, const QString &dataFolder);

}

// The other machines as a person knows them: by name, with when each last wrote.
namespace SyncPeers {

struct Peer
{
    QString device;
    QString name;
    double lastWrote = 0; // seconds since 2001
    friend bool operator==(const Peer &, const Peer &) = default;
};
struct Summary
{
    QList<Peer> recent;      // newest first
    int silent = 0;          // machines that wrote nothing for silentAfter
    double silentSince = 0;  // the last time any of those wrote
    friend bool operator==(const Summary &, const Summary &) = default;
};
inline constexpr double silentAfter = 30 * 86400.0;

// From the other devices' heads. An id left behind by a renewal (in a head's replaces, or in
// ownReplaced, and under the same name) is counted once, with the machine that renewed it.
Summary summarize(const QList<FolderLedger::Head> &others, const QString &ownName, const QStringList &ownReplaced,
                  double now);

}

Q_DECLARE_METATYPE(FolderLedger::Scan)
