/*
 * Remembers, by file name, the identity and digest of files in a synced folder, so that a reading
 * opens those whose identity changed and a publish writes the months whose records changed. read()
 * sends each recognised file to takeOwn() or takeOther(), which fill the Scan and update the maps;
 * publish() compares its records with those same maps. Dropping an entry during a reading is
 * therefore what makes the next publish write a file again. The functions after the class share no
 * state with it: they turn heads into a list of machines and judge whether a folder may be the
 * sync folder.
 */
#include "FolderLedger.h"
#include "DeviceFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <unistd.h>

namespace {
// The integer division drops what is below a millisecond: 1999999 ns counts as 1 ms.
double secondsSince2001(qint64 nanoseconds)
{
    return ReferenceDate::fromUnixMSecs(nanoseconds / 1000000);
}

// Whether every record of the copy is among `held` (the same id and date).
bool allHeld(const RecordList &copy, const RecordList &held)
{
    // Duplicates in the copy collapse into one entry, and an empty copy wants nothing, so it
    // counts as held. Dates must be equal as doubles: the same id with another date stays wanted.
    QSet<QPair<QString, double>> wanted;
    copy.forEach([&wanted](const StoredRecord &r) { wanted.insert({r.id(), r.date()}); });
    held.forEach([&wanted](const StoredRecord &r) {
        if (!wanted.isEmpty())
            wanted.remove({r.id(), r.date()});
    });
    return wanted.isEmpty();
}

// Nothing means the bytes did not decode; an empty list means they did and hold no record. Callers
// treat the two differently: the first marks a file unreadable or keeps a copy from being removed.
std::optional<RecordList> recordsOf(QByteArrayView bytes, const DeviceFiles::Name &kind)
{
    if (kind.isPart()) {
        std::optional<DeviceFiles::Part> part = DeviceFiles::decodePart(bytes, kind.device, kind.month);
        return part ? std::optional<RecordList>(std::move(part->records)) : std::nullopt;
    }
    std::optional<DeviceFile> head = DeviceFiles::decode(bytes, kind.device);
    return head ? std::optional<RecordList>(std::move(head->state.history)) : std::nullopt;
}
} // namespace

void FolderLedger::forget()
{
    *this = FolderLedger();
}

void FolderLedger::takeAgain(const QStringList &paths)
{
    // Without an entry the next reading finds no identity to match and opens the file. An own file
    // is then taken in as one not known before, so if it decodes it is not listed as damaged.
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        m_read.remove(name);
        m_written.remove(name);
    }
}

FolderLedger::Scan FolderLedger::read(const QString &folder, const QString &ownDevice)
{
    // The maps are keyed by bare file name, so entries from another folder or device would be
    // mistaken for this one's.
    if (folder != m_folder || ownDevice != m_device) {
        forget();
        m_folder = folder;
        m_device = ownDevice;
    }
    Scan scan;
    const QDir dir(folder);
    if (!dir.exists()) {
        // Returning before the sweeps below leaves the maps as they were: an unmounted folder is
        // not taken for the deletion of each file in it.
        scan.missing = true;
        return scan;
    }
    const QStringList names = dir.entryList({QStringLiteral("pondly-*.json")}, QDir::Files | QDir::System, QDir::Name);
    QSet<QString> present;
    for (const QString &name : names) {
        const std::optional<DeviceFiles::Name> kind = DeviceFiles::parseName(name);
        if (!kind)
            continue;
        present.insert(name);
        // A conflict copy of an own file goes to takeOther() and so never enters m_written, which
        // holds what publish() relies on.
        if (kind->device == ownDevice && !kind->conflictCopy)
            takeOwn(name, *kind, dir.filePath(name), scan);
        else
            takeOther(name, *kind, dir.filePath(name), scan);
    }
    // This device's files that are gone: a deletion a sync tool spread, or a hand.
    for (auto it = m_written.begin(); it != m_written.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        const std::optional<DeviceFiles::Name> kind = DeviceFiles::parseName(it.key());
        if (kind && kind->isPart())
            m_fingerprints.remove(kind->month);
        else
            m_headKey.clear();
        // The name is copied out first, since erase() ends the life of the entry that holds it.
        scan.damaged.append(it.key());
        it = m_written.erase(it);
    }
    for (auto it = m_read.begin(); it != m_read.end();) {
        if (present.contains(it.key())) {
            ++it;
        } else {
            m_heads.remove(it.key());
            it = m_read.erase(it);
        }
    }
    if (!present.contains(DeviceFiles::fileName(ownDevice)))
        m_ownHead.reset();
    scan.own = m_ownHead;
    scan.ownFiles = m_written.keys();
    scan.ownFiles.sort();
    return scan;
}

// The same identity ends the work without opening the file, and the same digest only refreshes the
// identity. A file not known before that decodes is adopted as it stands, so a restart does not by
// itself cause a rewrite of current parts.
void FolderLedger::takeOwn(const QString &name, const DeviceFiles::Name &kind, const QString &path, Scan &scan)
{
    const auto seen = m_written.constFind(name);
    const bool known = seen != m_written.cend();
    // Compared as optionals: an empty result never equals the stored identity, so such a file goes
    // on to be read.
    if (known && FileIdentity::at(path) == std::optional<FileIdentity>(seen->identity))
        return;
    FileIdentity identity;
    const std::optional<QByteArray> bytes = DeviceFolder::readLimited(path, &identity);
    const QByteArray digest = bytes ? DeviceFiles::digest(*bytes) : QByteArray();
    if (known && bytes && digest == seen->digest) {
        m_written[name].identity = identity; // touched, not changed
        return;
    }
    // Not what this device wrote: taken in (it never loses a record) and written again.
    const auto rewrite = [&] {
        if (kind.isPart()) {
            m_fingerprints.remove(kind.month);
            m_digests.remove(kind.month);
        } else {
            m_headKey.clear();
        }
        // A known file that no longer decodes gets here twice, and its name must be listed once.
        if (!scan.damaged.contains(name))
            scan.damaged.append(name);
    };
    // For a part that still decodes, the fingerprint and digest are set again below from the bytes
    // on disk, so publish() writes it only if the records then differ. For a head the key stays
    // empty, and the next publish writes it.
    if (known)
        rewrite();
    std::optional<DeviceFile> head;
    std::optional<RecordList> records;
    if (bytes && !kind.isPart()) {
        head = DeviceFiles::decode(*bytes, kind.device);
        if (head)
            records = head->state.history;
    } else if (bytes) {
        records = recordsOf(*bytes, kind);
    }
    if (!records) {
        // With no entry, the next reading opens the file again and reports it again for as long as
        // it does not decode.
        m_written.remove(name);
        rewrite();
        return;
    }
    m_written[name] = Seen{identity, digest, false};
    if (kind.isPart()) {
        // The part on disk holds these: a publish of the same records writes nothing.
        m_fingerprints[kind.month] = DeviceFiles::fingerprint(*records);
        m_digests[kind.month] = digest;
    } else {
        head->state.history = {};
        const bool olderLayout = !records->isEmpty();
        DeviceFile key = *head;
        // publish() also encodes its key with a time of 0, so two heads that differ in nothing but
        // their time have equal keys.
        key.written = 0;
        // A head of the older layout is replaced by this one's at the next publish.
        if (!olderLayout && !known)
            m_headKey = DeviceFiles::encode(key);
        m_ownHead = Head{path, std::move(*head), secondsSince2001(identity.modified), 0};
    }
    if (!records->isEmpty())
        scan.taken.append(Taken{path, kind.device, std::move(*records), true, false});
}

// Unchanged files are reported from memory, so `others` and `unreadable` cover the whole folder at
// each reading, while `taken` gets the records of files that were decoded this time.
void FolderLedger::takeOther(const QString &name, const DeviceFiles::Name &kind, const QString &path, Scan &scan)
{
    const bool ownCopy = kind.device == m_device;
    // Listed ahead of the early returns, so a copy left in place appears in each Scan, read again
    // or not.
    if (ownCopy)
        scan.ownCopies.append(path);
    const auto report = [&](const Seen &seen) {
        if (seen.unreadable)
            scan.unreadable.append(name);
        else if (const auto head = m_heads.constFind(name); head != m_heads.cend())
            scan.others.append(*head);
    };
    const auto seen = m_read.constFind(name);
    if (seen != m_read.cend() && FileIdentity::at(path) == std::optional<FileIdentity>(seen->identity)) {
        report(*seen);
        return;
    }
    FileIdentity identity;
    const std::optional<QByteArray> bytes = DeviceFolder::readLimited(path, &identity);
    // Only to tell the same bytes put there again: a fast hash, not the digest a head lists.
    const QByteArray digest = bytes ? QByteArray::number(qHash(QByteArrayView(*bytes), 0), 16) : QByteArray();
    // A file marked unreadable is left out of this shortcut: once its identity changes it is
    // decoded again, even if its bytes hash the same.
    if (seen != m_read.cend() && bytes && !seen->unreadable && digest == seen->digest) {
        m_read[name].identity = identity;
        report(m_read[name]);
        return;
    }
    std::optional<RecordList> records;
    // A conflict copy gives its records but no head; otherwise its device would appear twice in
    // `others`.
    if (bytes && !kind.isPart() && !kind.conflictCopy) {
        std::optional<DeviceFile> head = DeviceFiles::decode(*bytes, kind.device);
        if (head) {
            records = std::move(head->state.history);
            head->state.history = {};
            // Stands in for the head's time when that is 0. A record dated 100 with a verdict at
            // 250 gives 250; with no records it stays 0 and lastWrote() falls back to the file's
            // time.
            double newest = 0;
            records->forEach([&newest](const StoredRecord &r) {
                newest = std::max({newest, r.date(), r.verdictDate().value_or(0)});
            });
            m_heads[name] = Head{path, std::move(*head), secondsSince2001(identity.modified), newest};
        }
    } else if (bytes) {
        records = recordsOf(*bytes, kind);
    }
    if (!records) {
        // A head read earlier under this name is dropped, so that later readings do not report it
        // for a file that no longer decodes.
        m_heads.remove(name);
        m_read[name] = Seen{identity, digest, true};
        scan.unreadable.append(name);
        return;
    }
    m_read[name] = Seen{identity, digest, false};
    report(m_read[name]);
    if (!records->isEmpty())
        scan.taken.append(Taken{path, kind.device, std::move(*records), false, ownCopy});
}

bool FolderLedger::publish(const QString &folder, const DeviceFile &whole, double now, const QStringList &heldCopies,
                           QString *error, QStringList *written)
{
    // With no reading before it the maps are empty, so each month in `whole` is written, and then
    // the head.
    if (folder != m_folder || whole.device != m_device) {
        forget();
        m_folder = folder;
        m_device = whole.device;
    }
    const auto put = [&](const QString &name, const QByteArray &bytes) {
        std::optional<FileIdentity> identity;
        if (!DeviceFolder::writeFile(folder, name, bytes, error, &identity))
            return false;
        // Keeping the identity of the file just written lets the next reading pass over it without
        // opening it.
        if (identity)
            m_written[name] = Seen{*identity, DeviceFiles::digest(bytes), false};
        else
            m_written.remove(name); // replaced at once by someone: the next reading looks at it
        if (written)
            written->append(name);
        return true;
    };
    const QMap<QString, RecordList> months = DeviceFiles::byMonth(whole.state.history);
    DeviceFile head = whole;
    head.state.history = {};
    head.written = 0;
    // QMap walks the months in key order, so the parts are appended in the same order each time
    // and the encoded heads can be compared.
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        const quint64 fingerprint = DeviceFiles::fingerprint(it.value());
        const auto held = m_fingerprints.constFind(it.key());
        if (held == m_fingerprints.cend() || *held != fingerprint || !m_digests.contains(it.key())) {
            const QByteArray bytes = DeviceFiles::encodePart({whole.device, it.key(), it.value()});
            // The head waits for its parts: it never names a part that is not on disk.
            if (!put(DeviceFiles::partName(whole.device, it.key()), bytes))
                return false;
            // Stored after the write succeeded: if a later part fails, the next call skips this
            // one and goes on with the rest.
            m_fingerprints[it.key()] = fingerprint;
            m_digests[it.key()] = DeviceFiles::digest(bytes);
        }
        head.parts.append({it.key(), m_digests.value(it.key())});
    }
    const QByteArray key = DeviceFiles::encode(head);
    // The key was encoded before the time is set. Publishing the same content at 100 and again at
    // 200 writes the head once, and its time stays 100: it tells when the content last changed,
    // not when publish() last ran.
    if (key != m_headKey) {
        head.written = now;
        if (!put(DeviceFiles::fileName(whole.device), DeviceFiles::encode(head)))
            return false;
        m_headKey = key;
        m_ownHead = Head{QDir(folder).filePath(DeviceFiles::fileName(whole.device)), head,
                         secondsSince2001(m_written.value(DeviceFiles::fileName(whole.device)).identity.modified), 0};
    }
    // A failed write returns before this loop, so no copy is removed while its records may still
    // be missing from the own files.
    for (const QString &path : heldCopies) {
        const std::optional<DeviceFiles::Name> kind = DeviceFiles::parseName(QFileInfo(path).fileName());
        if (!kind || !kind->conflictCopy || kind->device != whole.device)
            continue;
        // Read anew, so the removal rests on what the copy holds now and not on what an earlier
        // Scan found.
        const std::optional<QByteArray> bytes = DeviceFolder::readLimited(path);
        const std::optional<RecordList> records = bytes ? recordsOf(*bytes, *kind) : std::nullopt;
        // A copy that cannot be read, or holds a record not held, stays.
        if (records && allHeld(*records, whole.state.history))
            ::unlink(QFile::encodeName(path).constData());
    }
    return true;
}

namespace SyncPeers {

Summary summarize(const QList<FolderLedger::Head> &others, const QString &ownName, const QStringList &ownReplaced,
                  double now)
{
    QList<Peer> peers;
    QHash<QString, QStringList> replaces;
    for (const FolderLedger::Head &h : others) {
        peers.append({h.file.device, h.file.name.isEmpty() ? h.file.device.left(7) : h.file.name, h.lastWrote()});
        replaces[h.file.device] = h.file.replaces;
    }
    // An id left behind by a renewal, still under the name of the machine that took a new one,
    // is that machine.
    const auto foldInto = [&peers](qsizetype into, const QString &old) {
        // Returns whether the removed entry stood before `into`, whose index then drops by one.
        // With the old id at 0 and the new one at 1, the new one moves to 0 and the caller steps
        // back.
        for (qsizetype i = 0; i < peers.size(); ++i) {
            if (i == into || peers[i].device != old || peers[i].name != peers[into].name)
                continue;
            peers[into].lastWrote = std::max(peers[into].lastWrote, peers[i].lastWrote);
            peers.removeAt(i);
            return i < into;
        }
        return false;
    };
    for (qsizetype i = 0; i < peers.size(); ++i) {
        for (const QString &old : replaces.value(peers[i].device)) {
            if (foldInto(i, old))
                --i;
        }
    }
    // The name must match too: another machine found under one of the replaced ids stays in the
    // list.
    peers.removeIf([&](const Peer &p) { return ownReplaced.contains(p.device) && p.name == ownName; });
    std::stable_sort(peers.begin(), peers.end(), [](const Peer &a, const Peer &b) { return a.lastWrote > b.lastWrote; });
    Summary summary;
    for (const Peer &p : std::as_const(peers)) {
        // Exactly 30 days (2592000 seconds) still counts as recent, and so does a time later than
        // `now`.
        if (now - p.lastWrote > silentAfter) {
            ++summary.silent;
            summary.silentSince = std::max(summary.silentSince, p.lastWrote);
        } else {
            summary.recent.append(p);
        }
    }
    return summary;
}

} // namespace SyncPeers

namespace SyncPlace {

namespace {
// Both paths must be cleaned, without a trailing slash. "/a/bc" starts with "/a/b" but has 'c'
// where a slash is needed, so it is not within it; equal paths are not within each other either.
bool isWithin(const QString &inner, const QString &outer)
{
    // The root already ends in its slash, so the test below would look one character too far.
    if (outer == QLatin1String("/"))
        return inner.startsWith(QLatin1Char('/'));
    return inner.startsWith(outer) && inner.size() > outer.size() && inner.at(outer.size()) == QLatin1Char('/');
}

// As far as the path exists, through its links; the rest as it is written.
QString resolved(const QString &path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    // Moves missing components from the end into `rest`. For "/mnt/link/new/sub" where "/mnt/link"
    // leads to "/data" and "new" is missing, `rest` becomes "/new/sub" and the result is
    // "/data/new/sub".
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QDir::cleanPath(path);
        rest = existing.mid(slash) + rest;
        // left(0) would be empty and lose the root. The doubled slash this gives when joined is
        // removed by cleanPath().
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}
} // namespace

Refusal refusal(const QString &syncFolder, const QString &dataFolder)
{
    const QString sync = QDir::cleanPath(syncFolder);
    const QString data = QDir::cleanPath(dataFolder);
    if (!QDir::isAbsolutePath(sync))
        return Refusal::NotAbsolute;
    // Without a usable data folder there is nothing to compare with, so an absolute sync folder is
    // accepted.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        return Refusal::None;
    if (sync == data)
        return Refusal::IsDataFolder;
    if (isWithin(sync, data))
        return Refusal::InsideDataFolder;
    if (isWithin(data, sync))
        return Refusal::HoldsDataFolder;
    return Refusal::None;
}

Refusal refusalOnDisk(const QString &syncFolder, const QString &dataFolder)
{
    const Refusal asWritten = refusal(syncFolder, dataFolder);
    if (asWritten != Refusal::None || !QDir::isAbsolutePath(syncFolder) || dataFolder.isEmpty())
        return asWritten;
    // A link "/sync" to "/data/x" passes as written; resolved, it lies inside the data folder
    // "/data".
    return refusal(resolved(syncFolder), resolved(dataFolder));
}

} // namespace SyncPlace
