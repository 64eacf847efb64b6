#pragma once

#include "model/OwnQuestions.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

template <typename T>
class QFutureWatcher;

// Reads the folder of the user's own questions: what its files look like (names, sizes, times),
// on this thread, and, when that changed since the last reading, their questions on a worker. A
// folder of large files takes longer than a frame to read and to work out the questions' ids of.
class OwnFolderReader : public QObject
{
    Q_OBJECT

public:
    explicit OwnFolderReader(QString folder, QObject *parent = nullptr);
    ~OwnFolderReader() override;

    const QString &folder() const { return m_folder; }
    // Starts a reading unless one is on its way; changed() follows when the files changed.
    void refresh();
    // Whether a reading is on its way.
    bool isReading() const { return m_reading != nullptr; }
    // Waits up to timeoutMs on this thread for the reading on its way and takes it now; true
    // when none is left.
    bool waitForReading(int timeoutMs);
    // Reads on this thread, now (after an import or a removal, whose result is wanted at once);
    // the reading on its way, if any, is dropped.
    void readNow();

    // What a reading of folder gives: the look of its files, and their questions when the look
    // differs from `lastLook`.
    struct Reading
    {
        QByteArray look;
        std::optional<OwnQuestions::Folder> folder;
    };
    static Reading read(const QString &folder, const QByteArray &lastLook);
    // The names, sizes and times of its files.
    static QByteArray look(const QString &folder);

Q_SIGNALS:
    // The files changed: what they hold now.
    void changed(const OwnQuestions::Folder &folder);

private:
    void take(Reading reading);

    QString m_folder;
    QByteArray m_look;
    std::unique_ptr<QFutureWatcher<std::shared_ptr<Reading>>> m_reading;
};
