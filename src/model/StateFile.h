#pragma once

#include "AtomicFile.h"
#include "FileIdentity.h"
#include "State.h"
#include "StateCodec.h"

#include <QByteArray>

#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// The state file below the user's data folder: "Oxlet/state.json", moved once from the
// legacy "Pondly/state.json". Writes are atomic and durable.
//
// A file that exists but cannot be read or decoded is never silently replaced: before the
// first write it is renamed aside to "state.json.corrupt-YYYYMMDD-HHMMSS[-N]". If that rename
// fails, writes are refused and the caller keeps running on what it holds in memory.
class StateFile
{
public:
    using Clock = std::function<qint64()>; // Unix milliseconds, for the quarantine name

    explicit StateFile(QString dataFolder, Clock clock = {});

    // Makes sure the state folder exists and moves a legacy file; returns the file's path. Only a
    // reading moves it: a write sets aside a legacy file it finds instead (see write()).
    QString stateFilePath() const;
    QString dataFolder() const { return m_dataFolder; }

    // The file's path, without touching the disk.
    QString path() const;

    std::optional<State> read();
    // The same, with the records as memory keeps them (their texts as the file holds them).
    std::optional<StoredState> readStored();

    // The same file, read once, with the history's texts still in the bytes read: a start
    // decodes them after its first screen. All but those texts is checked as read() checks it.
    struct Start
    {
        StateCodec::StateHead head;
        QByteArray bytes; // as read: followed by the parser's padding when padded
        bool padded = false;
        // The whole history, from those bytes (at once when the head holds it already);
        // nothing when a record's text does not decode after all.
        std::optional<RecordList> decodeHistory() const;
    };
    std::optional<Start> readForStart();

    // The file read ahead, on any thread, before this process may change anything in its
    // folder (another Pondly may still be writing there): nothing is created, moved or
    // removed. readForStart() takes it only when the file at its path is still the one read.
    struct Ahead
    {
        QString path;
        std::optional<Start> start; // nothing when there was nothing to take
        FileIdentity identity;
    };
    static Ahead readAhead(const QString &dataFolder);
    void takeAhead(Ahead ahead) { m_ahead = std::move(ahead); }
    // Whether the last readForStart() used what was read ahead.
    bool tookAhead() const { return m_tookAhead; }
    // The history of what readForStart() gave turned out unreadable: the file is set aside
    // before the next write, as one unreadable at start is. Safe from any thread.
    void setUnreadable() { m_mustQuarantine = true; }

    // Encodes the whole state from memory and writes it atomically and durably; the file is
    // never read back, so nothing another program does to it meanwhile goes into the new one.
    struct WriteResult
    {
        bool ok = false;
        QString error;          // the reason of a failure, in a few words
        int errorNumber = 0;    // its errno, where the system gave one
        QString quarantinedPath; // where an unreadable file was moved aside by this write
    };
    WriteResult write(const StoredState &state);
    bool write(const State &state, QString *error = nullptr);

    // The file as it is, for a reader beside the app (pondlyctl export): nothing is created,
    // moved, removed or set aside. Before the first move, the legacy file is read where it lies.
    struct Peek
    {
        enum class Outcome { Read, Missing, Unreadable, NotAState };
        Outcome outcome = Outcome::Missing;
        QString path;   // the file read, or the state file's path when there is none
        QString reason; // the system's reason, when Unreadable
        std::optional<State> state;
    };
    static Peek peek(const QString &dataFolder);

private:
    bool quarantine(const QString &path, QString &movedTo);
    // The state file's path with its folder made, moving nothing.
    QString writablePath() const;

    QString m_dataFolder;
    Clock m_clock;
    std::atomic<bool> m_mustQuarantine = false;
    std::optional<Ahead> m_ahead;
    bool m_tookAhead = false;
    bool m_lastWriteFailed = false; // only writes touch it, one at a time
    // Where a write encodes its next block; its room is kept from one write to the next.
    static constexpr qsizetype writeBlockSize = 1 << 20;
    QByteArray m_block;
};
