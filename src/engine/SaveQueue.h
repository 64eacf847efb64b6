#pragma once

#include "StateWriter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

// The saves of one state: each change is handed to the writer at once when it is idle; the
// changes made while a write runs go to the disk together in the next one. A failed save keeps
// everything in memory and is retried with every further change and on a backoff timer;
// nothing is retried while saves succeed.
class SaveQueue : public QObject
{
    Q_OBJECT

public:
    // makeJob runs on this thread whenever a write is handed over, and takes the state as it is then.
    SaveQueue(std::shared_ptr<StateWriter> writer, std::function<StateWriter::Job()> makeJob,
              QObject *parent = nullptr);
    ~SaveQueue() override;

    // A change asks for a save.
    void save();
    // While held, changes are counted and nothing is handed over; releasing hands them over.
    void setHeld(bool held);

    bool failing() const { return m_failing; }
    // While saves fail: the system's reason.
    const QString &failureReason() const { return m_failureReason; }
    // Its errno, where the system gave one; 0 otherwise.
    int failureNumber() const { return m_failureNumber; }
    // The unreadable file a write set aside, as the last write that set one aside reported it.
    const QString &quarantinedPath() const { return m_quarantinedPath; }
    // A write has been on its way for slowAfterMs or more (a disk that hangs): said, so that a
    // person knows why the answer is not on disk yet.
    bool slow() const { return m_slow; }
    static constexpr int defaultSlowAfterMs = 5 * 1000;
    void setSlowAfter(int ms);
    // Some change is not on disk yet: its write failed or has not finished.
    bool hasUnsavedChanges() const { return m_savedSerial < m_changeSerial; }

    // Waits up to timeoutMs for the writes still to come, retrying a failed one once; true
    // when everything is on disk.
    bool flush(int timeoutMs);
    // Runs fn on this thread once every change made so far has been written, or its write
    // failed; at once when none is pending. Nothing runs once context is gone.
    void whenSaved(QObject *context, std::function<void()> fn);

    // While saves fail: tries again at once rather than when the backoff says (the user fixed
    // the disk). The backoff goes on from where it was should this one fail too.
    void retryNow();

    void setRetryBackoff(int firstMs, int maxMs);
    QTimer *retryTimer() const { return m_retry; }

Q_SIGNALS:
    // failing(), failureReason(), quarantinedPath() or slow() changed.
    void statusChanged();
    // The job made last is on disk, with everything it held.
    void written();

private:
    void submit();
    // Invoked by name from the writer's thread: nothing of ours is made there to be run here.
    Q_INVOKABLE void collect();
    void finish(const StateWriter::Result &result);
    void retry();

    std::shared_ptr<StateWriter> m_writer;
    std::function<StateWriter::Job()> m_makeJob;
    bool m_held = false;

    quint64 m_changeSerial = 0;   // one per change that asked for a save
    quint64 m_inFlightSerial = 0; // the newest change the running write holds; 0: none runs
    quint64 m_finishedSerial = 0; // the newest change whose write finished, well or not
    quint64 m_savedSerial = 0;    // the newest change on disk
    struct SavedCallback
    {
        quint64 serial;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    std::vector<SavedCallback> m_whenSaved;

    bool m_failing = false;
    QString m_failureReason;
    int m_failureNumber = 0;
    QString m_quarantinedPath;
    QTimer *m_retry = nullptr;
    QTimer *m_slowTimer = nullptr;
    bool m_slow = false;
    int m_firstRetryMs = 5 * 1000;
    int m_maxRetryMs = 5 * 60 * 1000;
};
