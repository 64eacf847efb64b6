#pragma once

#include <QByteArray>
#include <QString>

// An flock on a file inside a folder, held while this object lives: the one writer of a data
// folder, whatever the environment says (another runtime folder, none at all, the folder
// reached through a link or spelled otherwise). The file is opened through the folder's
// resolved path, is never a link, and is not inherited by the programs Pondly starts. What
// stands at its name and is no regular file (a folder, a link, a pipe) is replaced by one;
// only a folder with something in it is left, and the lock then fails.
//
// The holder leaves a note in the file (where it listens), which the next process reads.
class FolderLock
{
public:
    enum class Result {
        Held,    // this process holds the folder
        Busy,    // another process holds it
        Failed   // no lock file could be made or locked: see errorString(); never a reason to go on
    };

    // The folder is made (0700, with its parents) when it is missing.
    explicit FolderLock(QString folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    Result tryLock();
    bool isHeld() const { return m_held; }
    QString errorString() const { return m_error; }
    // The lock file's path once tried, through the resolved folder.
    QString lockPath() const { return m_lockPath; }

    // While held: replaces the note.
    bool setNote(const QByteArray &note);
    // What the holder left, read after a Busy.
    QByteArray note() const;

    static constexpr char fileName[] = ".lock";

private:
    bool open();

    QString m_folder;
    QString m_lockPath;
    QString m_error;
    int m_fd = -1;
    bool m_held = false;
};
