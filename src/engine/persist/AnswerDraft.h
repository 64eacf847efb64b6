#pragma once

#include "engine/persist/StateWriter.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QTimer;
class SaveQueue;

// The half-typed answer on disk, beside the state file, so that a quit, a logout or a crash
// does not take it: written a moment after the last keystroke (atomically, mode 0600) on the
// writer's side, removed once it has no question to go back to. Its file is its own; the
// state file never holds it.
class AnswerDraft : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        QString questionId;
        QString day; // the Store's day key it was typed on
        QString text;
        bool operator==(const Entry &) const = default;
    };

    static constexpr int defaultDelayMs = 1000;

    // Reads the draft left at path, if any; writes go through writer (none: at once).
    AnswerDraft(QString path, std::shared_ptr<StateWriter> writer, QObject *parent = nullptr);
    ~AnswerDraft() override;

    // The draft as it stands: what was read at start, or typed since. Nothing once discarded.
    const std::optional<Entry> &entry() const { return m_entry; }
    // The text kept for this question on this day; empty for any other.
    QString textFor(const QString &questionId, const QString &day) const;

    // The text typed under a question, on disk after the delay; blank text removes the draft at once.
    void keep(const Entry &entry);
    // The draft's question is gone for good (answered, skipped, a new day): its file goes now.
    void discard();
    // Writes what waits for the delay now, and waits up to timeoutMs for it; true when on disk.
    bool flush(int timeoutMs);

    const QString &path() const { return m_path; }
    QTimer *delayTimer() const { return m_delay; }

    static std::optional<Entry> read(const QString &path);
    static QByteArray encode(const Entry &entry);

private:
    StateWriter::Job job() const;

    QString m_path;
    std::optional<Entry> m_entry;
    QTimer *m_delay;
    SaveQueue *m_saves;
};
