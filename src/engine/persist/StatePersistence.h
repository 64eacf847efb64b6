#pragma once

// persist/: the state file and the draft file on disk: the saves, their queue and their writer.

#include "engine/Environment.h"
#include "engine/persist/SaveGate.h"
#include "engine/persist/SaveQueue.h"
#include "model/StateCodec.h"
#include "model/StateFile.h"

#include <QObject>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class AnswerDraft;

// The one place that saves. The parts say that what the state file holds changed (their
// modified(), through gate()); each such change is encoded from the parts' values as they are
// then and written on the writer's side. saved() says which state is on disk, once it is: what
// may be shown to anyone else (the sync folder) follows it, never the state still in memory.
class StatePersistence : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString dataFolder; // where "Oxlet/state.json" lives
        std::shared_ptr<Clock> clock;
        std::shared_ptr<StateWriter> writer;      // none: at once on this thread
        std::shared_ptr<StateWriter> draftWriter; // none: at once on this thread
        std::shared_future<StateFile::Ahead> readAhead; // the state file as read ahead, if it was
    };
    // What a save writes, but for the members this version does not know, which are kept here.
    using Source = std::function<StoredState()>;

    explicit StatePersistence(Options options, QObject *parent = nullptr);
    ~StatePersistence() override;

    // The start's read of the state file (the read-ahead when it is still the file's); nothing
    // when there is none to read. Once only.
    std::optional<StateFile::Start> readForStart();
    // The start found no state file: Pondly's very first start for this user.
    bool startedWithoutState() const { return m_startedWithoutState; }
    void setSource(Source source) { m_source = std::move(source); }

    // Where the parts' modified() go.
    SaveGate &gate() { return m_gate; }
    // While the history's records are still being decoded nothing is written.
    void setHeld(bool held) { m_saves->setHeld(held); }
    // The records of the start's file did not decode after all: the next write moves the file
    // aside first, as one unreadable at start, and follows at once.
    void setUnreadable();

    // The saves and how they go (failing, slow, the reason; retryNow while failing).
    SaveQueue &saves() { return *m_saves; }
    const SaveQueue &saves() const { return *m_saves; }
    // While saves fail: the state file's path and the system's reason.
    QString saveError() const;
    // The folder the answers are saved to.
    QString stateFolder() const;

    // The half-typed answer's file beside the state file.
    AnswerDraft &draftFile() { return *m_draft; }

    // Says saved() for the state on disk once every change made so far is written, should
    // nothing newer be waiting then; a write that follows says it anyway.
    void announceSaved();

Q_SIGNALS:
    // This state is on disk now, as the write that just finished wrote it.
    void saved(const StoredState &state);
    // The saves' status changed (SaveQueue::statusChanged).
    void statusChanged();

private:
    friend struct StatePersistenceProbe; // tests ask whether the start took the read-ahead

    void save();
    StateWriter::Job makeJob();
    StoredState state() const;

    Options m_options;
    // Shared with the writer's jobs, which may outlive a session cut short at quit.
    std::shared_ptr<StateFile> m_stateFile;
    SaveGate m_gate;
    SaveQueue *m_saves;
    AnswerDraft *m_draft;
    Source m_source;
    // The file's members this version does not know, written back as they were read.
    UnknownMembers m_unknownMembers;
    // The state the running write holds, said by saved() once it is on disk.
    std::optional<StoredState> m_writing;
    bool m_startedWithoutState = false;
};
