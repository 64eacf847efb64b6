#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;
class FolderLock;
class QLockFile;

// One running Pondly per user data folder. The first start holds a lock and listens on a local
// socket in a folder only the user can enter; a later start asks it to show its panel and leaves.
// That lock, in the runtime folder and keyed by the data folder's path, is the fast path; the
// one that decides is an flock inside the state folder itself, held for the process's life, whose
// note says where its holder listens.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        Primary,    // this process is the one instance
        Secondary,  // another instance runs and has shown its panel
        Unavailable // another instance holds the folder but did not answer, or no private folder
    };

    // dataFolder as the session is given it; the lock is in its state folder.


    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Waits at most waitMs for a running instance to answer.
    Role start(int waitMs = 1500);
    QString errorString() const { return m_error; }

    // $XDG_RUNTIME_DIR/pondly when the runtime folder is private, else /tmp/pondly-<uid>.
    static QString socketFolder();
    // The socket's path for a data folder; the name is a hash of the folder's absolute path.
    static QString socketPath(const QString &dataFolder);

Q_SIGNALS:
    void showRequested();

private:
    bool listen();
    void serve(QLocalSocket *socket);
    bool askPrimary(const QString &socketPath, int waitMs);
    // Holding the runtime lock: takes the folder's; false while another process holds it.
    bool lockFolder();

    QString m_socketPath;
    QString m_lockPath;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<FolderLock> m_folderLock;
    QLocalServer *m_server = nullptr;
};
